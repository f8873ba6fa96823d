// Runs the velmora-modelinfo program itself over model files the test
// writes; in the sanitizer build this puts the whole import under ASan and
// UBSan.

#include "AssetFixtures.h"
#include "ModelFixtures.h"

#include <gmock/gmock.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using asset_fixtures::TemporaryDirectory;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace model_fixtures;

namespace {

// Result of one run: status is the program's exit code, or -1 when the pipe could not be opened or
// the program did not end through exit, so a crash never passes as a code.
struct CommandRun {
    int status;
    std::string output; // standard output and standard error together
};

// Runs the program named by VELMORA_MODELINFO through the shell with each path in single quotes,
// so a path with blanks stays one argument; an empty list runs it with no arguments.
CommandRun runModelInfo(const std::vector<std::string>& files)
{
    std::string command = VELMORA_MODELINFO;
    for (const std::string& file : files)
        command += " '" + file + "'";
    // Sending standard error into the same pipe lets the tests find usage and error lines in the
    // one captured output.
    command += " 2>&1";
    CommandRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    // Everything is read until fread returns 0 before pclose waits, so a program writing more than
    // the pipe holds is not left blocked.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status; WEXITSTATUS is read only when WIFEXITED holds, so a run ended
    // by a signal keeps status -1 rather than a made-up code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ModelInfoCommand, WithoutFilesPrintsUsage)
{
    const CommandRun run = runModelInfo({});
    // Status 2 marks a usage error, distinct from the 1 that a failed load gives in the tests
    // below.
    EXPECT_EQ(2, run.status);
    EXPECT_THAT(run.output, HasSubstr("Usage: velmora-modelinfo FILE..."));
}

TEST(ModelInfoCommand, LoadsEveryFileLikeTheSceneAndSumsUp)
{
    TemporaryDirectory directory;
    const std::vector<std::string> files = {
        directory.write("square.obj", twoTrianglesObj),
        directory.write("wire.obj", pointsAndLinesObj),
        directory.write("cube.obj", cubeObj({-0.25f, -0.25f, -0.25f}, 0.5f)),
        directory.write("hierarchy.dae", hierarchyDae),
    };
    const CommandRun run = runModelInfo(files);

    EXPECT_EQ(0, run.status) << run.output;
    for (const std::string& file : files) {
        EXPECT_THAT(run.output, HasSubstr("Now loading file: " + file + "\n\n"));
        EXPECT_THAT(run.output, HasSubstr("\nloadModel('" + file + "') initialized ok.\n\n"));
        // Each load leaves a log beside the model, named after its full path plus _log.txt.
        EXPECT_TRUE(std::filesystem::exists(file + "_log.txt")) << file;
    }
    // 2 + 6 + 6 + 2 faces; the last fit covers the cube and the hierarchy.
    EXPECT_THAT(run.output, HasSubstr("\n===== MODEL SUMMARY =====\n"
                                      "Files loaded: 4, failed: 0\n"
                                      "Total faces: 16\n"
                                      "Total vertices: 45\n"
                                      "Primitive size 1: 3 corners, normals not drawn, colors not drawn\n"
                                      "Primitive size 2: 6 corners, normals not drawn, colors not drawn\n"
                                      "Primitive size 3: 12 corners, normals drawn, colors not drawn\n"
                                      "Primitive size 4: 24 corners, normals drawn, colors not drawn\n"
                                      "Bounding box of the last model: (0, 0, -3) to (12, 12, 0)\n"
                                      "Center: (5.875, 5.875, -1.375)\n"
                                      "Scale: 0.816327\n"));
}

TEST(ModelInfoCommand, BadFilesFailCleanlyAndTheRestStillLoads)
{
    TemporaryDirectory directory;
    const std::vector<std::string> files = {
        directory.write("empty.obj", ""),
        directory.write("truncated.ply", truncatedPly()),
        directory.write("garbage.ply", binaryGarbage()),
        directory.path("missing.obj"),
        directory.write("colored.ply", coloredPly),
    };
    const CommandRun run = runModelInfo(files);

    EXPECT_EQ(1, run.status);
    // The loop stops one short of the end because the last path, colored.ply, is the only one that
    // loads; the missing file, though never written, still gets a log.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        EXPECT_THAT(run.output,
                    HasSubstr("Error occurred with loadModel().\nNow aborting loading model '" + files[i] + "'.\n"));
        EXPECT_TRUE(std::filesystem::exists(files[i] + "_log.txt")) << files[i];
    }
    EXPECT_THAT(run.output, HasSubstr("Files loaded: 1, failed: 4\nTotal faces: 2\n"));
    // For the count below: four model files were written (missing.obj never was) and each of the
    // five paths got a log, so 4 + 5 = 9 entries.
    EXPECT_THAT(run.output, HasSubstr("Primitive size 3: 6 corners, normals drawn, colors drawn\n"));
    // Nothing but the log files was written.
    EXPECT_EQ(files.size() - 1 + files.size(),
              std::size_t(std::distance(std::filesystem::directory_iterator(directory.root),
                                        std::filesystem::directory_iterator())));
}

TEST(ModelInfoCommand, NoBoxIsShownWhenNothingLoaded)
{
    TemporaryDirectory directory;
    const CommandRun run = runModelInfo({directory.write("empty.obj", "")});
    // A lone failure still gives status 1 and a summary of zeros; with no model loaded there is no
    // box to show.
    EXPECT_EQ(1, run.status);
    EXPECT_THAT(run.output, HasSubstr("Files loaded: 0, failed: 1\nTotal faces: 0\nTotal vertices: 0\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("Bounding box")));
}

} // namespace
