#pragma once
// The command line of velmora-bench: conventional long options, parsed
// without a window so that every rule tests on its own.

#include "platform/DefaultFileNames.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class BenchMode { Sweep, Validate, Compare, Help, ListKeys };

// Where the frames are drawn: an X server's window (the current display,
// or a private Xvfb), or an EGL surface with no window system at all.
enum class BenchPlatform { Auto, X11, Xvfb, Egl };

// "x11", "xvfb", "egl" ("auto" for Auto).
const char* benchPlatformName(BenchPlatform platform);

// The validation's window without --size: a quarter of the program's own
// 1536 x 864 each way. It draws every combination and key step under every
// method, each combination in a fresh scene, and judges pictures, not
// speed; at full size a software driver took it past a quarter of an hour.
constexpr int validationWidth = 384;
constexpr int validationHeight = 216;

struct BenchOptions {
    BenchMode mode = BenchMode::Sweep;
    // --test 1,2,3: the scenes to run, in the order given, no repeats.
    std::vector<int> tests{1, 2, 3};
    // --filter TEXT: only combinations whose name contains TEXT (case-insensitive).
    std::string filter;
    // --skip TEXT, repeatable: leave out combinations whose name contains
    // TEXT (case-insensitive), e.g. a driver fault already reported.
    std::vector<std::string> skips;
    // --warmup N (N >= 0) and --frames N (N >= 1) per combination and repeat.
    int warmupFrames = 1;
    int measuredFrames = 3;
    // --repeats R (R >= 1): the whole sweep R times, interleaved.
    int repeats = 3;
    // --duration S (> 0): measure each combination for S seconds instead
    // of measuredFrames frames; 0: count frames.
    double durationSeconds = 0.0;
    // --max-frame-seconds S (> 0): a frame after a combination's first that
    // takes longer ends it as too slow.
    double maxFrameSeconds = 2.0;
    // --scaling: also measure every combination at a quarter and half the
    // window's width and height, and fit frame time to pixels.
    bool scaling = false;
    // --hang-seconds S (> 0): a sweep child that finishes no frame for this
    // long is killed and its combination recorded as timed out; 0: the
    // larger of 10 s and five frame limits.
    double hangSeconds = 0.0;
    // --lod: also the combinations with LOD (tessellation) on. Off by
    // default: a software driver takes seconds to a minute per such frame.
    bool lod = false;
    // --tessellation-level N (1..64): the level LOD combinations use, set
    // through the scene's own keys; 0 keeps the scene's own (32).
    int tessellationLevel = 0;
    // --slices N (3..50): the superquadrics' slices and segments in test 2,
    // set through the scene's own keys; 0 keeps the scene's own (38).
    int slices = 0;
    // --model FILE: the model of test 3, inside Models/ as for the program's
    // -model; empty: the program's default.
    std::string modelFileName;
    // Where the scenes read Textures/ and Models/ from: no option, the
    // program sets them from the same lookup as velmora's.
    std::string texturesDirectory = texturesDirectoryName;
    std::string modelsDirectory = modelsDirectoryName;
    // --size WxH; 0 x 0 means the program's own window (80 % of the screen),
    // or with --validate validationWidth x validationHeight.
    int width = 0;
    int height = 0;
    std::string jsonFile;
    std::string csvFile;
    std::string plotFile;
    // --junit FILE: a JUnit XML file of the sweep's, validation's or
    // comparison's combinations, for CI.
    std::string junitFile;
    // --trace FILE (sweep): the measured frames and their passes as a
    // Chrome trace-event JSON.
    std::string traceFile;
    // --seed N (0 .. 2147483647): the seed of --validate's random walk over
    // the keys; unset, the validation takes one from the clock and prints it.
    std::optional<int> seed;
    // --walk N (N >= 0): the keys of that walk in each scene.
    int walkLength = 24;
    // --output-dir DIR: where --validate writes the images of a mismatch.
    std::string outputDirectory = ".";
    // --reference DRIVER (with --validate): the driver whose pictures every
    // combination is also compared with, drawn in a child process.
    std::string reference;
    // --frames-out DIR (with --validate): write each combination's frame as
    // raw RGBA into DIR, with an index; what a reference run does.
    std::string framesOutputDirectory;
    // --platform: how the driver is reached. Auto: x11 when a display
    // answers, otherwise egl.
    BenchPlatform platform = BenchPlatform::Auto;
    // --device N (egl): the EGL device to draw on, from 0 as --device list
    // numbers them; unset: the surfaceless platform. --device list sets
    // listDevices instead.
    std::optional<int> device;
    bool listDevices = false;
    // --screenshots DIR: the last measured frame of each combination as
    // PNG, and a contact sheet per test.
    std::string screenshotsDirectory;
    // --html DIR: DIR/index.html, a page of the sweep, validation or
    // comparison, with the pictures it shows inside DIR.
    std::string htmlDirectory;
    // The command line as given, for the pages: no option, the program
    // sets it.
    std::string commandLine;
    // --compare OLD.json NEW.json
    std::string compareOld;
    std::string compareNew;
    // --threshold PERCENT (with --compare): the smallest change of the median
    // frame time that is called one; unset, BenchCompare's default (5).
    std::optional<double> thresholdPercent;
};

struct BenchOptionsOutcome {
    BenchOptions options;
    // Set on a usage error: the one-line reason (the program adds the usage
    // text and exits with status 2).
    std::optional<std::string> error;
};

// args excludes the program name. Accepts "--name value" and "--name=value".
BenchOptionsOutcome parseBenchOptions(const std::vector<std::string>& args);

std::string benchUsageText(const std::string& programName);

// The environment that selects a --reference driver: softpipe, llvmpipe
// and zink are Mesa's software drivers (LIBGL_ALWAYS_SOFTWARE=1 with
// GALLIUM_DRIVER); anything else must be assignments NAME=VALUE separated
// by commas, for other drivers. Nothing on an error, which error says.
std::optional<std::vector<std::pair<std::string, std::string>>> referenceDriverEnvironment(const std::string& driver,
                                                                                           std::string& error);

// The --filter rule: true when name contains filter, ignoring the case of
// ASCII letters; an empty filter keeps every name.
bool matchesFilter(const std::string& name, const std::string& filter);
