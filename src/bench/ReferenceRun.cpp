/*
 * Draws the validation's frames under a reference driver in a child process and hands them back.
 * drawReferenceFrames makes a temporary directory and reruns this executable with --validate and
 * --frames-out; there writeReferenceFrames writes raw RGBA frames named by referenceFrameFileName,
 * an index.txt whose first line is the renderer, and driver-faults.txt for combinations a present
 * driver fault spoils. The parent reads both tab-separated lists into maps keyed "test N NAME" and
 * collects the child's MISMATCH lines from its output.
 */
#include "bench/ReferenceRun.h"

#include "bench/BenchCommands.h"
#include "bench/KnownDriverFaults.h"
#include "bench/RestartingChildren.h"
#include "platform/ChildProcess.h"

#include <GL/glew.h>

#include <fstream>
#include <iostream>
#include <stdlib.h>

namespace {

// Comma-separated with no spaces, as --test takes them: {1, 4, 7} gives "1,4,7", and an empty list
// an empty string.
std::string joined(const std::vector<int>& numbers)
{
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

} // namespace

int writeReferenceFrames(SceneHost& host, const BenchOptions& options, int width, int height)
{
    const std::string directory = options.framesOutputDirectory;
    std::ofstream index(directory + "/index.txt");
    // The combinations a fault of this driver spoils, by name: their
    // frames may differ from run to run (llvmpipe's lines after a geometry
    // stage do), so two runs' frames agree only elsewhere.
    std::ofstream spoiled(directory + "/driver-faults.txt");
    ValidationContext context;
    // The detectors run once before the validation, so the spoiled-frame list and the exclusion
    // from the method comparison use the same present faults.
    context.namedFaults = presentFaults(checkKnownDriverFaults());
    // What its own faults spoil is not judged among its methods either.
    context.driverFaults = context.namedFaults;
    index << glText(GL_RENDERER) << " (" << glText(GL_VERSION) << ")\n";
    BenchHooks hooks;
    // Cleared by any frame whose write fails and never set again, so one lost frame fails the
    // whole run through the check below.
    bool written = true;
    hooks.validationFrame = [&](const BenchCombination& c, const std::vector<std::uint8_t>& rgba) {
        const std::string file = referenceFrameFileName(c);
        std::ofstream out(directory + "/" + file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        written = written && static_cast<bool>(out);
        index << c.test << "\t" << c.name << "\t" << file << "\n";
    };
    hooks.spoiledFrame = [&](const BenchCombination& c, const KnownDriverFault& fault) {
        spoiled << c.test << "\t" << c.name << "\t" << fault.name << "\n";
    };
    SceneOutput sceneOutput;
    runValidation(host, options, width, height, std::cout, std::cerr, sceneOutput, hooks, context);
    index.flush();
    spoiled.flush();
    // Checked after the flushes, so lines that fail to reach a file also give exit status 1, which
    // the parent treats as no frames.
    if (!written || !index || !spoiled) {
        std::cerr << "velmora-bench: cannot write the frames into " << directory << "\n";
        return 1;
    }
    return 0;
}

std::optional<ReferenceFrames> drawReferenceFrames(const BenchOptions& options, int width, int height,
                                                   std::string& directory, std::string& runText, double& seconds)
{
    std::string error;
    const auto environment = referenceDriverEnvironment(options.reference, error);
    // mkdtemp replaces the X's in place, so pattern then holds the directory's name; it is only
    // tried once the environment is known.
    char pattern[] = "/tmp/velmora-reference-XXXXXX";
    if (!environment || mkdtemp(pattern) == nullptr) {
        runText = environment ? "cannot make a directory for its frames" : error;
        return std::nullopt;
    }
    directory = pattern;
    std::vector<std::string> arguments{currentExecutablePath(),
                                       "--validate",
                                       "--frames-out",
                                       directory,
                                       "--size",
                                       std::to_string(width) + "x" + std::to_string(height),
                                       "--test",
                                       joined(options.tests),
                                       "--output-dir",
                                       directory};
    appendCombinationArguments(options, arguments);
    std::cerr << "Drawing every combination under " << options.reference << " in a child process" << std::endl;
    // A software reference draws the whole validation in minutes; an hour
    // means it hangs.
    const ChildOutcome outcome = runChildProcess(arguments, *environment, directory + "/output.txt", 3600.0);
    runText = describeChildOutcome(outcome);
    seconds = outcome.seconds;
    std::ifstream index(directory + "/index.txt");
    ReferenceFrames frames;
    frames.driver = options.reference;
    // A missing or empty index fails like a bad exit: its first line must be the renderer, written
    // before any frame.
    if (!outcome.exited || outcome.exitStatus != 0 || !std::getline(index, frames.renderer)) {
        runText += "; its output is in " + directory + "/output.txt";
        return std::nullopt;
    }
    // "N\tNAME\tVALUE" lines: "test N NAME" -> VALUE.
    const auto readListed = [](std::istream& in, std::map<std::string, std::string>& into) {
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find('\t');
            const std::size_t last = line.rfind('\t');
            if (first != std::string::npos && last != first)
                into["test " + line.substr(0, first) + " " + line.substr(first + 1, last - first - 1)]
                    = line.substr(last + 1);
        }
    };
    readListed(index, frames.files);
    for (auto& [name, file] : frames.files)
        file = directory + "/" + file;
    // A missing fault file leaves spoiled empty rather than failing the run.
    std::ifstream spoiled(directory + "/driver-faults.txt");
    readListed(spoiled, frames.spoiled);
    // The reference judged its own methods too: where it draws what this
    // driver cannot, a fault of ours in one method shows there.
    std::ifstream output(directory + "/output.txt");
    for (std::string line; std::getline(output, line);)
        if (line.rfind("MISMATCH ", 0) == 0)
            frames.mismatches.push_back(line);
    return frames;
}

std::string referenceFrameFileName(const BenchCombination& c)
{
    return "test" + std::to_string(c.test) + "-" + fileNamePart(c.name) + ".rgba";
}
