// Malformed texture files end in the usual failure, quickly and without
// eating memory. Each decode runs in a forked child whose address space may
// grow by at most 200 MB (DevIL's gigabyte allocations then fail there
// instead of on the machine), whose processor time is limited to a second,
// and which an alarm ends should it hang; the parent reads what the child
// printed and how it ended.

#include "assets/TextureHeaderProbe.h"
#include "assets/TexturePreparation.h"

#include "assets/AssetFixtures.h"
#include "MalformedImages.h"
#include "PngEncoder.h"
#include "platform/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#if defined(VELMORA_ADDRESS_SANITIZER) || defined(VELMORA_THREAD_SANITIZER)
#define VELMORA_SANITIZED 1
#endif

using asset_fixtures::TemporaryDirectory;
using namespace malformed_images;

namespace {

constexpr rlim_t addressSpaceGrowth = rlim_t(200) << 20;
// A refusal and the decode of a small file take milliseconds.
constexpr rlim_t processorSeconds = 1;
// Only a hang that spends no processor time (a blocked read) reaches this.
constexpr unsigned hangGuardSeconds = 30;
constexpr int exitNoTexture = 0;
constexpr int exitTexture = 3;

std::size_t addressSpaceBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct ChildRun {
    std::string output;
    int status = 0;
};

// How the child ended, in words, for failure messages.
std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM   ? std::string("killed by the hang guard")
               : WTERMSIG(status) == SIGXCPU ? std::string("killed by the processor-time limit")
                                             : "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Runs decode in a child with its standard output on a pipe; decode says
// whether it produced a texture.
ChildRun runBounded(const std::function<bool()>& decode)
{
    std::cout.flush();
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0)
        return {"pipe failed", -1};
    const rlim_t limit = static_cast<rlim_t>(addressSpaceBytes()) + addressSpaceGrowth;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
#ifndef VELMORA_SANITIZED
        // The sanitizers' shadow memory needs address space of its own; the
        // plain build is where the limit is checked.
        const rlimit addressSpace{limit, limit};
        setrlimit(RLIMIT_AS, &addressSpace);
#else
        static_cast<void>(limit);
#endif
        const rlimit processorTime{processorSeconds, processorSeconds + 1};
        setrlimit(RLIMIT_CPU, &processorTime);
        alarm(hangGuardSeconds);
        ilInit();
        const bool decoded = decode();
        std::cout.flush();
        std::fflush(stdout);
        _exit(decoded ? exitTexture : exitNoTexture);
    }
    close(fds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (pid < 0 || waitpid(pid, &run.status, 0) != pid)
        run.status = -1;
    return run;
}

std::string loadFailure(const std::string& call, const std::string& path)
{
    return "Error occurred with " + call + "('" + path + "') in prepareTexture().\nNow aborting loading texture '"
           + path + "'.\n";
}

std::string overBudget(const std::string& sides, const std::string& mebibytes)
{
    return "its header says " + sides + " pixels, " + mebibytes
           + " MiB decoded, more than the 1024 MiB a decoded texture may take";
}

TEST(HostileTexture, MalformedFilesAreRefusedBeforeDevILWithinTheLimits)
{
    TemporaryDirectory directory;
    std::string longLine = "P2\n64 48\n255\n";
    for (int value = 0; value < 64 * 48; ++value)
        longLine += "200 ";
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"a 118-byte TGA claiming 65535 x 65535", "big.tga", tgaClaiming65535Square(),
         overBudget("65535 x 65535", "16384")},
        {"a 34-byte TGA with a colour map of 65535 entries", "palette.tga", tgaWithColourMapOf65535(),
         "its header declares a colour map of 65535 entries, more than the 32767 DevIL reads safely"},
        {"an RGB PNG header of 30000 x 30000", "big.png", pngDeclaring(30000, 30000, 2),
         overBudget("30000 x 30000", "3434")},
        {"a JPEG frame header claiming 65000 x 65000", "big.jpg", jpegClaiming(65000, 65000),
         overBudget("65000 x 65000", "16118")},
        {"a BMP of height INT_MIN", "intmin.bmp", bmpDeclaring(2, INT_MIN), overBudget("2 x 2147483648", "16384")},
        {"an RLE8 BMP header of 60000 x 60000", "rle.bmp", rleBmp(60000, 60000, 8, std::string(8, '\0'), ""),
         overBudget("60000 x 60000", "13733")},
        {"a BMP declaring 2^32 - 16 colours", "colours.bmp", bmpDeclaringColours(0xfffffff0),
         "its header declares a colour map of 4294967280 entries, more than the 32767 DevIL reads safely"},
        {"a TIFF claiming 65535 x 65535", "big.tif", tiff({{65535, 65535, std::string(100, '\x5a')}}),
         overBudget("65535 x 65535", "16384")},
        {"a TIFF whose second page claims 30000 x 30000", "pages.tiff",
         tiff({{8, 8, rgbHalves(8, 8)}, {30000, 30000, std::string(100, '\x5a')}}),
         "its header says 8 x 8 pixels for the first of 2 images, 3434 MiB decoded, more than the 1024 MiB a "
         "decoded texture may take"},
        {"a big-endian TIFF claiming 4294967295 x 1", "wide.tif", tiff({{0xffffffff, 1, "\x5a"}}, true),
         overBudget("4294967295 x 1", "16384")},
        {"a DXT1 DDS claiming 65535 x 65535", "big.dds", dds({65535, 65535, 0, 0, false, "DXT1", 8}, ""),
         overBudget("65535 x 65535", "16384")},
        {"a DXT1 DDS announcing a block of 2^32 - 16 bytes", "block.dds",
         dds({4, 4, 0, 0, false, "DXT1", 0xfffffff0}, ""), overBudget("4 x 4", "4097")},
        {"a volume DDS of 256 x 256 x 65535", "volume.dds", dds({256, 256, 65535}, ""),
         overBudget("256 x 256", "16384")},
        {"a PCX claiming 65534 x 65534", "big.pcx", pcx(0, 0, 65533, 65533, "", ""),
         overBudget("65534 x 65534", "16384")},
        {"an SGI header of 65535 x 65535 x 4", "big.sgi", sgi(65535, 65535, 4, std::string(100, '\x5a')),
         overBudget("65535 x 65535", "16384")},
        {"an ICO whose bitmap claims 60000 x 60000", "big.ico", ico(1, {iconBitmap(60000, 60000, "")}),
         overBudget("60000 x 60000", "13733")},
        {"an ICO whose PNG claims 60000 x 60000", "png.ico", ico(1, {pngDeclaring(60000, 60000, 6)}),
         overBudget("60000 x 60000", "13733")},
        {"a plain PGM claiming 60000 x 60000", "big.pgm", "P2\n60000 60000\n255\n1 2 3\n",
         overBudget("60000 x 60000", "13733")},
        // DevIL corrupts its heap on this one and aborts.
        {"a plain PGM of one 12288-character line", "line.pgm", longLine,
         "a line of its pixel values runs to 12288 characters, more than the 70 a plain PNM line may have"},
        // DevIL's WAL loader reads 220 x 1480946691 from a PNG's bytes.
        {"a PNG named as a WAL", "picture.wal", pngDeclaring(8, 8, 2),
         "DevIL reads .wal files with a loader whose header the probe does not read (it reads PNG, JPEG, TGA, BMP, "
         "GIF, PSD, HDR, PIC, PNM, TIFF, DDS, PCX, SGI, ICO or CUR files)"},
    };
    for (const auto& c : cases) {
        const std::string path = directory.write(c.file, c.bytes);
        const ChildRun run
            = runBounded([&] { return decodeSceneTexture(path, 16384, 16384, maxDecodedTextureBytes).has_value(); });
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == exitNoTexture)
            << c.name << ": " << describe(run.status);
        // The refusal comes first, so DevIL's load never ran.
        EXPECT_EQ("Texture '" + path + "' refused: " + c.reason + ".\n" + loadFailure("ilLoadImage", path), run.output)
            << c.name;
    }
}

TEST(HostileTexture, AnOrdinaryFileDecodesWithinTheSameLimit)
{
    TemporaryDirectory directory;
    PngImage image;
    image.width = 300;
    image.height = 200;
    image.pixels.assign(300 * 200 * 3, 200);
    const std::vector<std::uint8_t> bytes = encodePng(image);
    const std::string path = directory.write("ordinary.png", std::string(bytes.begin(), bytes.end()));
    const ChildRun run
        = runBounded([&] { return decodeSceneTexture(path, 16384, 16384, maxDecodedTextureBytes).has_value(); });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == exitTexture) << describe(run.status);
    EXPECT_EQ("", run.output);
}

TEST(HostileTexture, TheBytesProbedAreTheBytesDecoded)
{
    // A named pipe gives its bytes once: the texture decodes only when
    // DevIL is handed the bytes the probe read. Opening the path again
    // would wait for a writer that never comes, until the hang guard.
    TemporaryDirectory directory;
    const std::string path = directory.path("pipe.png");
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    PngImage image;
    image.width = 30;
    image.height = 20;
    image.pixels.assign(30 * 20 * 3, 200);
    const std::vector<std::uint8_t> bytes = encodePng(image);
    const ChildRun run = runBounded([&] {
        std::thread writer([&] {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
        const bool decoded = decodeSceneTexture(path, 16384, 16384, maxDecodedTextureBytes).has_value();
        writer.join();
        return decoded;
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == exitTexture) << describe(run.status);
    EXPECT_EQ("", run.output);
}

TEST(HostileTexture, AFileLongerThanTheMemoryBudgetIsNotReadIntoMemory)
{
    // A small picture followed by a long sparse tail: the whole file would
    // be read before its header is looked at, so its length alone decides.
    TemporaryDirectory directory;
    PngImage image;
    image.width = 30;
    image.height = 20;
    image.pixels.assign(30 * 20 * 3, 200);
    const std::vector<std::uint8_t> bytes = encodePng(image);
    const std::string path = directory.write("long.png", std::string(bytes.begin(), bytes.end()));
    constexpr std::uint64_t budget = std::uint64_t(16) << 20;
    std::filesystem::resize_file(path, budget + 1);
    const ChildRun run = runBounded([&] { return decodeSceneTexture(path, 16384, 16384, budget).has_value(); });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == exitNoTexture) << describe(run.status);
    EXPECT_EQ(loadFailure("ilLoadImage", path), run.output);
    // Within the budget, the same file decodes.
    std::filesystem::resize_file(path, budget);
    const ChildRun within = runBounded([&] { return decodeSceneTexture(path, 16384, 16384, budget).has_value(); });
    EXPECT_TRUE(WIFEXITED(within.status) && WEXITSTATUS(within.status) == exitTexture) << describe(within.status);
}

TEST(HostileTexture, ADirectoryInPlaceOfTheFileIsRefusedForItsMissingHeader)
{
    // A texture name left empty leaves the directory as the path: it opens
    // and reads as empty.
    TemporaryDirectory directory;
    const std::string path = directory.root.string() + "/";
    const ChildRun run
        = runBounded([&] { return decodeSceneTexture(path, 16384, 16384, maxDecodedTextureBytes).has_value(); });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == exitNoTexture) << describe(run.status);
    EXPECT_EQ("Texture '" + path
                  + "' refused: its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC, PNM, TIFF, "
                    "DDS, PCX, SGI, ICO or CUR image.\n"
                  + loadFailure("ilLoadImage", path),
              run.output);
}

TEST(HostileTexture, DevILsConversionFailureIsReported)
{
    // DevIL loads a 2-pixel-wide BMP of height INT_MIN (its byte count
    // wraps to 0) and then fails to convert it. The probe refuses the file
    // first, so DevIL is asked directly.
    TemporaryDirectory directory;
    const std::string path = directory.write("intmin.bmp", bmpDeclaring(2, INT_MIN));
    const ChildRun run = runBounded([&] { return decodeTextureFile(path, 16384, 16384).has_value(); });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == exitNoTexture) << describe(run.status);
    EXPECT_EQ(loadFailure("ilConvertImage", path), run.output);
}

} // namespace
