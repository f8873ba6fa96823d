/*
 * Tests for chooseDataDirectories, which picks Textures/ and Models/ separately for a given
 * working directory and installed data directory. When the name is a directory under the working
 * directory, the relative name is kept; otherwise the installed copy is used, and a notice names
 * the directories taken from there. If the installed data is absent as well, the relative names
 * stay and there is no notice. installedDataDirectoryFor derives share/velmora from the prefix of
 * a program's path. TemporaryDirectory makes a fresh directory for each case and removes it
 * afterwards.
 */
#include "platform/DataDirectories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        // mkdtemp fills in the XXXXXX in place. If it fails, path stays empty, and the tests
        // assert against that.
        std::string pattern = (fs::temp_directory_path() / "velmora-data-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        fs::remove_all(path, ignored);
    }
    // Without copying, only one object owns each directory and removes it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    fs::path path;
};

struct LookupCase {
    const char* name;
    // What the working directory holds: "d" a directory, "f" a plain file,
    // "" nothing, for Textures and Models.
    const char* workingTextures;
    const char* workingModels;
    bool installedHasBoth;
    // Expected, with @ standing for the installed data directory.
    const char* textures;
    const char* models;
    const char* notice;
};

// Any kind other than "d" or "f", including "", creates nothing.
void make(const fs::path& path, const std::string& kind)
{
    if (kind == "d")
        fs::create_directories(path);
    else if (kind == "f")
        std::ofstream(path) << "not a directory\n";
}

// For example, "@/Models/" with installed "/tmp/p/share/velmora" becomes
// "/tmp/p/share/velmora/Models/".
std::string expand(const std::string& text, const std::string& installed)
{
    std::string result;
    for (char c : text)
        result += c == '@' ? installed : std::string(1, c);
    return result;
}

} // namespace

TEST(DataDirectories, WorkingDirectoryFirstThenInstalledDataEachOnItsOwn)
{
    const LookupCase cases[] = {
        {"both here", "d", "d", true, "Textures/", "Models/", ""},
        {"both here, nothing installed", "d", "d", false, "Textures/", "Models/", ""},
        {"none here", "", "", true, "@/Textures/", "@/Models/", "Using Textures/ and Models/ from @/"},
        {"only Textures here", "d", "", true, "Textures/", "@/Models/", "Using Models/ from @/"},
        {"only Models here", "", "d", true, "@/Textures/", "Models/", "Using Textures/ from @/"},
        {"plain files are no directories", "f", "f", true, "@/Textures/", "@/Models/",
         "Using Textures/ and Models/ from @/"},
        {"nowhere: as before", "", "", false, "Textures/", "Models/", ""},
    };
    for (const LookupCase& c : cases) {
        // Marks any failure with the case's name, since all cases share one test.
        SCOPED_TRACE(c.name);
        // A fresh working directory and prefix for each case, so no case sees another case's
        // files.
        TemporaryDirectory working;
        TemporaryDirectory prefix;
        ASSERT_FALSE(working.path.empty());
        ASSERT_FALSE(prefix.path.empty());
        make(working.path / "Textures", c.workingTextures);
        make(working.path / "Models", c.workingModels);
        // Created only when installedHasBoth is set; otherwise the path names nothing on disk.
        const fs::path installed = prefix.path / "share" / "velmora";
        if (c.installedHasBoth) {
            make(installed / "Textures", "d");
            make(installed / "Models", "d");
        }
        const DataDirectories chosen = chooseDataDirectories(working.path, installed);
        EXPECT_EQ(chosen.texturesDirectory, expand(c.textures, installed.string()));
        EXPECT_EQ(chosen.modelsDirectory, expand(c.models, installed.string()));
        EXPECT_EQ(chosen.notice, expand(c.notice, installed.string()));
    }
}

TEST(DataDirectories, NoInstalledDirectoryKeepsTheRelativeNames)
{
    TemporaryDirectory working;
    ASSERT_FALSE(working.path.empty());
    // An empty installed path: the relative names are kept and there is no notice.
    const DataDirectories chosen = chooseDataDirectories(working.path, fs::path());
    EXPECT_EQ(chosen.texturesDirectory, "Textures/");
    EXPECT_EQ(chosen.modelsDirectory, "Models/");
    EXPECT_EQ(chosen.notice, "");
}

TEST(DataDirectories, InstalledDataIsShareVelmoraOfTheBinariesPrefix)
{
    // The prefix is the parent of the program's bin directory, and share/velmora goes under it.
    EXPECT_EQ(installedDataDirectoryFor("/usr/bin/velmora"), fs::path("/usr/share/velmora"));
    EXPECT_EQ(installedDataDirectoryFor("/opt/tools/bin/velmora-bench"), fs::path("/opt/tools/share/velmora"));
}
