// The Debian package from `cpack -G DEB`, unpacked with dpkg-deb into a
// temporary root: its Depends line, and its programs run from an empty
// working directory, where they must find the installed data.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// One package for the whole suite: building it takes a while.
class InstalledPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-package-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        top = pattern;
        fs::create_directories(top / "build");
        fs::create_directories(top / "root");
        int status = -1;
        log = runCommand("'" VELMORA_CPACK "' -G DEB --config '" VELMORA_CPACK_CONFIG "' -B " + quoted(top / "build")
                             + " 2>&1",
                         &status);
        if (status != 0)
            return;
        for (const fs::directory_entry& entry : fs::directory_iterator(top / "build"))
            if (entry.path().extension() == ".deb")
                package = entry.path();
        if (package.empty())
            return;
        log += "\n" + runCommand("dpkg-deb -x " + quoted(package) + " " + quoted(top / "root") + " 2>&1", &status);
        unpacked = status == 0;
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!top.empty())
            fs::remove_all(top, ignored);
    }

    void SetUp() override
    {
        ASSERT_TRUE(unpacked) << "package not built or not unpacked:\n" << log;
        // A working directory with nothing in it, as a user's would be.
        empty = top / ("empty-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(empty);
        ASSERT_TRUE(fs::is_empty(empty));
    }

    static fs::path top;
    static fs::path package;
    static bool unpacked;
    static std::string log;
    fs::path empty;
};

fs::path InstalledPackage::top;
fs::path InstalledPackage::package;
bool InstalledPackage::unpacked = false;
std::string InstalledPackage::log;

} // namespace

TEST_F(InstalledPackage, DependsOnTheDebianLibrariesTheProgramsLink)
{
    const std::string depends = runCommand("dpkg-deb -f " + quoted(package) + " Depends");
    // Debian's runtime packages of GLEW, freeglut, Assimp, DevIL (with ILU),
    // libtiff (the texture probe's), Boost.Thread, zlib and the C++ library.
    for (const char* name :
         {"libglew", "glut", "libassimp", "libdevil", "libtiff", "libboost-thread", "zlib1g", "libstdc++"})
        EXPECT_NE(std::string::npos, depends.find(name)) << name << " missing from: " << depends;
    EXPECT_EQ("velmora", runCommand("dpkg-deb -f " + quoted(package) + " Package"));
}

TEST_F(InstalledPackage, ModelInfoReadsTheInstalledDragon)
{
    const fs::path root = top / "root";
    ProgramRun run((root / "usr/bin/velmora-modelinfo").string(),
                   {(root / "usr/share/velmora/Models/dragon.ply").string()}, empty.string());
    EXPECT_EQ(0, run.waitForExit(120s)) << run.errors();
    // The generated dragon: a tube of 30 sides along 4104 rings, two
    // triangles per side between neighbouring rings and a fan of 30 at
    // either end: 4103 * 60 + 60 triangles.
    EXPECT_NE(std::string::npos, run.output().find("Files loaded: 1, failed: 0\nTotal faces: 246240\n"))
        << run.output();
}

TEST_F(InstalledPackage, BenchRunsTest1FromAnEmptyDirectory)
{
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << server.failure();
    const fs::path data = top / "root/usr/share/velmora/";
    ProgramRun run((top / "root/usr/bin/velmora-bench").string(),
                   {"--test", "1", "--warmup", "1", "--frames", "3", "--repeats", "1"}, empty.string());
    EXPECT_EQ(0, run.waitForExit(300s)) << run.errors() << run.output();
    EXPECT_NE(std::string::npos, run.errors().find("Using Textures/ and Models/ from " + data.string() + "\n"))
        << run.errors();
    // A row per draw path of the cube, each timed over frames it drew; exit
    // status 0 says none of them met an OpenGL error.
    for (const char* path : {"\nDRAW_ARRAYS ", "\nDRAW_ELEMENTS ", "\nDRAW_RANGE_ELEMENTS "})
        EXPECT_NE(std::string::npos, run.output().find(path)) << run.output();
}

TEST_F(InstalledPackage, VelmoraFindsTheInstalledTextureAndDragonFromAnEmptyDirectory)
{
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << server.failure();
    const std::string data = (top / "root/usr/share/velmora/").string();
    ProgramRun run((top / "root/usr/bin/velmora").string(), {"-test", "3"}, empty.string());
    const unsigned long window = findWindowByTitle("Velmora Version 7.0.0.0: Model Loader Tests", 60s);
    ASSERT_NE(0ul, window) << run.errors();
    ASSERT_TRUE(run.waitForOutput("Current framerate: ", 2, 180s)) << run.output();
    pressKeys(window, {"Escape"});
    EXPECT_EQ(0, run.waitForExit(60s)) << run.errors();

    const std::string all = run.output();
    // The one new line comes right after the option report.
    EXPECT_EQ(0u, all.find("\nStarting now with options:\nfullscreen:\t\t\tno\ncurrentTest:\t\t\t3\n\n"
                           "Using Textures/ and Models/ from "
                           + data + "\n"))
        << all;
    EXPECT_EQ(1u, occurrences(all, "Using "));
    EXPECT_NE(std::string::npos, all.find("\nprepareTexture('" + data + "Textures/texture.png') initialized ok.\n"))
        << all;
    EXPECT_NE(std::string::npos, all.find("\nloadModel('" + data
                                          + "Models/dragon.ply') initialized ok.\n\n"
                                            "Model has primitives of type GL_TRIANGLES with 738720 vertices.\n"))
        << all;
    EXPECT_EQ(std::string::npos, all.find("failed")) << all;
    EXPECT_TRUE(fs::is_empty(empty)) << "nothing written to the working directory";
}
