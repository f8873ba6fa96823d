// What refusing each hostile texture costs: the files of the hostile-texture
// test, each decoded in a forked child through the scene's path (header
// probe first) and through DevIL alone. Prints a Markdown table: per file
// its size, the outcome, the wall and processor time of the call and how
// much the child's peak resident memory and peak address space grew during
// it, and for DevIL alone the error it gave. Each child may grow its
// address space by 200 MB and use 10 s of processor time, so DevIL's
// gigabyte allocations fail ("out of memory" below), or it is stopped,
// instead of the machine suffering.
//   build/bench/texture_probe_bench

#include "assets/TextureHeaderProbe.h"
#include "assets/TexturePreparation.h"

#include "MalformedImages.h"

#include <IL/il.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace malformed_images;

namespace {

// A field of /proc/self/status in KiB ("VmHWM", "VmPeak").
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Measure {
    int outcome; // 0 refused or failed, 1 decoded
    double wallMs;
    double processorMs;
    long residentKiB;
    long addressKiB;
    ILenum errors[4]; // DevIL's errors as ilGetError gives them, up to 4
};

// The call in a child; its figures come back through a pipe. Nothing when
// the child did not end normally; how it ended goes to ending.
std::optional<Measure> inChild(const std::function<bool()>& call, std::string& ending)
{
    std::cout.flush();
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The program's messages would only clutter the table.
        std::cout.rdbuf(nullptr);
        ilInit();
        const rlim_t space = rlim_t(statusKiB("VmSize")) * 1024 + (rlim_t(200) << 20);
        const rlimit addressSpace{space, space};
        setrlimit(RLIMIT_AS, &addressSpace);
        const rlimit processor{10, 11};
        setrlimit(RLIMIT_CPU, &processor);
        const long residentBefore = statusKiB("VmHWM");
        const long addressBefore = statusKiB("VmPeak");
        const double processorBefore = processorSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        const bool decoded = call();
        const auto wallAfter = std::chrono::steady_clock::now();
        Measure measure{decoded ? 1 : 0,
                        std::chrono::duration<double, std::milli>(wallAfter - wallBefore).count(),
                        (processorSeconds() - processorBefore) * 1000,
                        statusKiB("VmHWM") - residentBefore,
                        statusKiB("VmPeak") - addressBefore,
                        ilGetError()};
        const ssize_t written = write(fds[1], &measure, sizeof measure);
        _exit(written == ssize_t(sizeof measure) ? 0 : 1);
    }
    close(fds[1]);
    Measure measure{};
    const ssize_t got = read(fds[0], &measure, sizeof measure);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        ending = signal == SIGXCPU   ? "stopped at 10 s of processor time"
                 : signal == SIGABRT ? "aborted (SIGABRT)"
                 : signal == SIGSEGV ? "crashed (SIGSEGV)"
                                     : "killed by signal " + std::to_string(signal);
        return std::nullopt;
    }
    if (got != ssize_t(sizeof measure))
        return std::nullopt;
    return measure;
}

// DevIL's errors in words.
std::string devilErrors(const ILenum (&errors)[4])
{
    std::string words;
    for (const ILenum error : errors) {
        if (error == IL_NO_ERROR)
            break;
        const char* name = error == IL_OUT_OF_MEMORY         ? "out of memory"
                           : error == IL_ILLEGAL_OPERATION   ? "illegal operation"
                           : error == IL_ILLEGAL_FILE_VALUE  ? "illegal file value"
                           : error == IL_INVALID_FILE_HEADER ? "invalid header"
                           : error == IL_INVALID_PARAM       ? "invalid parameter"
                           : error == IL_FILE_READ_ERROR     ? "read error"
                           : error == IL_LIB_JPEG_ERROR      ? "libjpeg error"
                           : error == IL_LIB_PNG_ERROR       ? "libpng error"
                           : error == IL_LIB_TIFF_ERROR      ? "libtiff error"
                                                             : "another error";
        words += (words.empty() ? " (" : ", ") + std::string(name);
    }
    return words.empty() ? words : words + ")";
}

std::string cell(const std::optional<Measure>& measure, const std::string& ending, const char* success,
                 const char* failure)
{
    if (!measure)
        return ending + " | | | | |";
    char line[200];
    std::snprintf(line, sizeof line, "%.2f ms | %.2f ms | %ld KiB | %ld KiB |", measure->wallMs, measure->processorMs,
                  measure->residentKiB, measure->addressKiB);
    return (measure->outcome == 1 ? std::string(success) : failure + devilErrors(measure->errors)) + " | " + line;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/velmora-probe-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path directory = pattern;
    std::string longLine = "P2\n64 48\n255\n";
    for (int value = 0; value < 64 * 48; ++value)
        longLine += "200 ";
    const struct {
        const char* file;
        std::string bytes;
    } files[] = {
        {"big.tga", tgaClaiming65535Square()},
        {"palette.tga", tgaWithColourMapOf65535()},
        {"big.png", pngDeclaring(30000, 30000, 2)},
        {"big.jpg", jpegClaiming(65000, 65000)},
        {"intmin.bmp", bmpDeclaring(2, INT_MIN)},
        {"rle.bmp", rleBmp(60000, 60000, 8, std::string(8, '\0'), "")},
        {"colours.bmp", bmpDeclaringColours(0xfffffff0)},
        {"big.tif", tiff({{65535, 65535, std::string(100, '\x5a')}})},
        {"pages.tiff", tiff({{8, 8, rgbHalves(8, 8)}, {30000, 30000, std::string(100, '\x5a')}})},
        {"wide.tif", tiff({{0xffffffff, 1, "\x5a"}}, true)},
        {"big.dds", dds({65535, 65535, 0, 0, false, "DXT1", 8}, "")},
        {"block.dds", dds({4, 4, 0, 0, false, "DXT1", 0xfffffff0}, "")},
        {"volume.dds", dds({256, 256, 65535}, "")},
        {"big.pcx", pcx(0, 0, 65533, 65533, "", "")},
        {"big.sgi", sgi(65535, 65535, 4, std::string(100, '\x5a'))},
        {"big.ico", ico(1, {iconBitmap(60000, 60000, "")})},
        {"png.ico", ico(1, {pngDeclaring(60000, 60000, 6)})},
        {"big.pgm", "P2\n60000 60000\n255\n1 2 3\n"},
        {"line.pgm", longLine},
        {"picture.wal", pngDeclaring(8, 8, 2)},
    };
    std::cout << "| file | bytes | probe first | wall | processor | peak resident growth | peak address space growth "
                 "| DevIL alone | wall | processor | peak resident growth | peak address space growth |\n"
              << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& f : files) {
        const std::string path = (directory / f.file).string();
        std::ofstream(path, std::ios::binary) << f.bytes;
        std::string probedEnding;
        const std::optional<Measure> probed = inChild(
            [&] { return decodeSceneTexture(path, 16384, 16384, maxDecodedTextureBytes).has_value(); }, probedEnding);
        std::string aloneEnding;
        const std::optional<Measure> alone
            = inChild([&] { return decodeTextureFile(path, 16384, 16384).has_value(); }, aloneEnding);
        std::cout << "| " << f.file << " | " << f.bytes.size() << " | "
                  << cell(probed, probedEnding, "decoded", "refused") << " "
                  << cell(alone, aloneEnding, "decoded", "failed") << "\n";
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return 0;
}
