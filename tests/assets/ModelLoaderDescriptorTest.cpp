/*
 * Checks how a model list file is read into paths and how models are then loaded from it.
 * readModelLoaderDescriptor turns each line that is neither empty nor starting with # into the
 * given prefix plus the line as it stands, and in every readable case prints nothing. loadModels
 * either hands the single -model file to its callback unannounced, or reads the named descriptor
 * under the models directory and announces and loads each listed path in order. Both tests run
 * tables of cases and compare the captured standard output as well as the paths.
 */
#include "assets/ModelLoaderDescriptor.h"

#include "AssetFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using asset_fixtures::captureStdout;
using asset_fixtures::TemporaryDirectory;
using Paths = std::vector<std::string>;

namespace {

// The cases put the line limit between 1023 and 1024 characters, counted without the line end: a
// line at the limit ends the list there, keeping the names before it and dropping every later one,
// instead of being split or cut.
TEST(ModelLoaderDescriptor, LineRules)
{
    const std::string name1023(1023, 'n');
    const std::string name1024(1024, 'n');
    const struct {
        const char* name;
        std::string content;
        Paths expected;
    } cases[] = {
        {"comments and empty lines are skipped",
         "# models\n\ndragon.ply\nother.obj\n",
         {"Models/dragon.ply", "Models/other.obj"}},
        {"a space before # makes a name", " #x.obj\n", {"Models/ #x.obj"}},
        {"leading and trailing blanks belong to the name",
         "  a.obj \nb.obj\t\n",
         {"Models/  a.obj ", "Models/b.obj\t"}},
        {"CR LF ends a line without its CR", "#c\r\n\r\na.obj\r\nb.obj\r\n", {"Models/a.obj", "Models/b.obj"}},
        {"the last line needs no line end", "a.obj\nb.obj", {"Models/a.obj", "Models/b.obj"}},
        {"a listed file is loaded as often as listed", "a.obj\na.obj\n", {"Models/a.obj", "Models/a.obj"}},
        {"sub-directories are kept", "sub/a.obj\n", {"Models/sub/a.obj"}},
        {"a 1023-character line is a name",
         "a.obj\n" + name1023 + "\nb.obj\n",
         {"Models/a.obj", "Models/" + name1023, "Models/b.obj"}},
        {"a 1023-character line may end in CR LF", name1023 + "\r\nb.obj\r\n", {"Models/" + name1023, "Models/b.obj"}},
        {"a 1024-character line ends the list", "a.obj\n" + name1024 + "\nb.obj\n", {"Models/a.obj"}},
        {"a 1024-character last line without line end is dropped", "a.obj\n" + name1024, {"Models/a.obj"}},
        {"a 2000-character second line leaves the first",
         "a.obj\n" + std::string(2000, 'x') + "\nb.obj\n",
         {"Models/a.obj"}},
        {"only comments", "# one\n#two\n", {}},
        {"an empty file", "", {}},
    };
    TemporaryDirectory directory;
    for (const auto& c : cases) {
        // Every case writes the same file name and replaces the previous content, so each case
        // reads only its own lines.
        const std::string path = directory.write("ModelLoaderDescriptor.tsr", c.content);
        Paths paths;
        // captureStdout returns what the call printed; no readable list may print anything,
        // whether it holds comments, over-long lines or nothing at all.
        const std::string out = captureStdout([&] { paths = readModelLoaderDescriptor(path, "Models/"); });
        EXPECT_EQ(c.expected, paths) << c.name;
        EXPECT_EQ("", out) << c.name;
    }
}

TEST(ModelLoaderDescriptor, AnUnopenablePathIsReportedAndListsNothing)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"a missing file", "absent.tsr"},
        // A directory may open as a stream that reads nothing; it is no list.
        {"a directory", "Models"},
    };
    TemporaryDirectory directory;
    std::filesystem::create_directories(directory.path("Models"));
    for (const auto& c : cases) {
        const std::string path = directory.path(c.path);
        // Filled beforehand so that an empty result proves the returned list replaced it, not that
        // the vector was left alone.
        Paths paths = {"untouched"};
        const std::string out = captureStdout([&] { paths = readModelLoaderDescriptor(path, "Models/"); });
        EXPECT_TRUE(paths.empty()) << c.name;
        // The message gives the full path on a line of its own after the heading.
        EXPECT_EQ("Could not open file:\n" + path + "\n", out) << c.name;
    }
}

// One loadModels case: an empty descriptorFileName asks for the single -model file, and the output
// text uses @ and <load> as placeholders that the loop below expands.
struct LoadModelsCase {
    const char* name;
    const char* descriptorFileName;
    const char* descriptor; // null: no file written
    Paths loaded; // relative to the temporary directory
    std::string output; // @ is the temporary directory, <load> a load
};

TEST(LoadModels, SingleModelOrTheListedOnesAnnounced)
{
    // In the first case a descriptor is written but not named, so it is never read and dragon.ply
    // is loaded instead.
    const LoadModelsCase cases[] = {
        {"without a descriptor the -model file is loaded unannounced",
         "",
         "a.obj\n",
         {"Models/dragon.ply"},
         "<load>\n"},
        {"every listed model is announced and loaded in order",
         "ModelLoaderDescriptor.tsr",
         "# list\n\na.obj\nb.obj\n",
         {"Models/a.obj", "Models/b.obj"},
         "Now loading file: @Models/a.obj\n\n<load>\nNow loading file: @Models/b.obj\n\n<load>\n"},
        {"a descriptor of comments loads nothing and prints nothing", "ModelLoaderDescriptor.tsr", "#a\n#b\n", {}, ""},
        {"a missing descriptor loads nothing",
         "ModelLoaderDescriptor.tsr",
         nullptr,
         {},
         "Could not open file:\n@Models/ModelLoaderDescriptor.tsr\n"},
        {"a descriptor path that is a directory loads nothing",
         "sub",
         nullptr,
         {},
         "Could not open file:\n@Models/sub\n"},
    };
    for (const LoadModelsCase& c : cases) {
        // A fresh directory for each case keeps one case's descriptor from being read by the next.
        TemporaryDirectory directory;
        const std::string models = directory.path("Models/");
        if (c.descriptor != nullptr)
            directory.write("Models/ModelLoaderDescriptor.tsr", c.descriptor);
        // Models/sub exists in every case; the last case names it as the descriptor so that a
        // directory path is tried.
        std::filesystem::create_directories(directory.path("Models/sub"));
        Paths loaded;
        const std::string out = captureStdout([&] {
            loadModels(models, "dragon.ply", c.descriptorFileName, [&](const std::string& path) {
                // Cutting the root and the slash after it makes each loaded path relative: with
                // root /tmp/x, /tmp/x/Models/a.obj becomes Models/a.obj.
                loaded.push_back(path.substr(directory.root.string().size() + 1));
                std::cout << "<load>\n";
            });
        });
        EXPECT_EQ(c.loaded, loaded) << c.name;
        std::string expected = c.output;
        // Each @ becomes the root with a trailing slash, because the printed paths are absolute.
        for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
            expected.replace(at, 1, directory.root.string() + "/");
        EXPECT_EQ(expected, out) << c.name;
    }
}

} // namespace
