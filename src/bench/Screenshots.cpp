/*
 * Names a sweep's screenshot and contact-sheet files and builds the sheets. writeContactSheets
 * loads a bitmap font once, then for each test gathers that test's combinations in report order
 * into tiles: a combination with an empty status gets its screenshot, read by freshScreenshot only
 * if written since the run began, and any other carries only its status. Pictures are turned top
 * row first after reading and back before writing, because the PNG helpers keep rows bottom first
 * while composeContactSheet works top first. A missing screenshot still leaves a tile without its
 * picture, and the result is reported as incomplete.
 */
#include "bench/Screenshots.h"

#include "app/BitmapFont.h"
#include "bench/BenchRunner.h"
#include "bench/ContactSheet.h"
#include "bench/PngWriter.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <system_error>

namespace {

// PNG rows come bottom first from readPng and go so to writePng; a sheet's
// rows are top first.
void flipRows(std::vector<std::uint8_t>& rgba, int width, int height)
{
    // Rows are width times 4 bytes of RGBA; swapping each of the first height/2 rows with its
    // mirror leaves the middle row of an odd height in place. Example: height 5 swaps rows 0 and
    // 4, then 1 and 3.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    for (int row = 0; row < height / 2; ++row)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(row)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(row + 1)),
                         rgba.begin()
                             + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(height - 1 - row)));
}

std::optional<RgbaImage> freshScreenshot(const std::string& path, std::filesystem::file_time_type since,
                                         std::string& error)
{
    std::error_code failure;
    // A missing or unreadable file fails here with the filesystem's message, before any decoding.
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, failure);
    if (failure) {
        error = "cannot read " + path + ": " + failure.message();
        return std::nullopt;
    }
    // since is the sweep's start less a second; a file written earlier is another run's.
    if (written < since) {
        error = path + " is older than this run";
        return std::nullopt;
    }
    RgbaImage image;
    if (!readPng(path, image.width, image.height, image.pixels, error))
        return std::nullopt;
    flipRows(image.pixels, image.width, image.height);
    return image;
}

} // namespace

std::string screenshotPath(const std::string& directory, int test, const std::string& combinationName)
{
    // Example: directory out, test 2 gives out/test2-NAME.png, NAME being fileNamePart of the
    // combination's name.
    return directory + "/test" + std::to_string(test) + "-" + fileNamePart(combinationName) + ".png";
}

std::string contactSheetPath(const std::string& directory, int test)
{
    return directory + "/test" + std::to_string(test) + "-contact-sheet.png";
}

bool makeScreenshotDirectory(const std::string& directory, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(directory, failure);
    // When create_directories reports nothing but the path is no directory, the reason given is a
    // file in the way.
    if (!failure && std::filesystem::is_directory(directory, failure))
        return true;
    error = "cannot create the screenshot directory " + directory + ": "
            + (failure ? failure.message() : std::string("a file of that name is in the way"));
    return false;
}

bool writeContactSheets(const BenchReport& report, const std::vector<int>& tests, const std::string& directory,
                        std::filesystem::file_time_type since, std::ostream& errors)
{
    std::string error;
    const std::optional<BitmapFont> font = loadBitmapFont(fixed9x15FontPath, error);
    // Without the font no tile can be labelled, so no sheet is drawn for any test.
    if (!font) {
        errors << "velmora-bench: no contact sheets: " << error << "\n";
        return false;
    }
    // A file system stamps files with a clock that may lag the system's by
    // a tick.
    since -= std::chrono::seconds(1);
    // Stays true only when every expected screenshot was found and every sheet written; a failure
    // does not stop the other tests.
    bool complete = true;
    for (int test : tests) {
        std::vector<ContactSheetTile> tiles;
        for (const CombinationResult& result : report.combinations) {
            if (result.test != test)
                continue;
            ContactSheetTile tile;
            tile.name = result.name;
            tile.status = result.status;
            if (result.status.empty()) {
                if (std::optional<RgbaImage> shot
                    = freshScreenshot(screenshotPath(directory, test, result.name), since, error)) {
                    tile.screenshot = std::move(*shot);
                } else {
                    errors << "velmora-bench: no screenshot of test " << test << " " << result.name << ": " << error
                           << "\n";
                    complete = false;
                }
            }
            tiles.push_back(std::move(tile));
        }
        // A test with no combinations in the report gets no sheet.
        if (tiles.empty())
            continue;
        RgbaImage sheet = composeContactSheet(tiles, *font);
        // Back to bottom first for writePng.
        flipRows(sheet.pixels, sheet.width, sheet.height);
        if (!writePng(contactSheetPath(directory, test), sheet.width, sheet.height, sheet.pixels, error)) {
            errors << "velmora-bench: no contact sheet of test " << test << ": " << error << "\n";
            complete = false;
        }
    }
    return complete;
}
