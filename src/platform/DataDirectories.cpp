/*
 * Picks the directories the scenes read textures and models from. Each one is checked on its own:
 * the working directory first, then the installed data directory found from the running
 * executable's path, and otherwise the plain relative name. findDataDirectories gathers both paths
 * from the process and hands them to chooseDataDirectories. That function calls chooseOne once per
 * directory and builds one notice naming whichever fell back.
 */
#include "platform/DataDirectories.h"

#include "platform/DefaultFileNames.h"

#include <system_error>

// From the executable's directory to the installed data, e.g. "../share/velmora";
// the build computes it from the install layout.
#ifndef VELMORA_DATA_FROM_BINARY
#define VELMORA_DATA_FROM_BINARY "../share/velmora"
#endif

namespace {

namespace fs = std::filesystem;

bool isDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// "Textures/" without its slash, for joining as a path.
fs::path withoutSlash(const std::string& directoryName)
{
    // "Textures/" gives "Textures". A name with no slash comes back whole, since find returns npos
    // and substr then takes everything.
    return directoryName.substr(0, directoryName.find('/'));
}

// The directory name to use for one of the two, and whether it falls back.
std::string chooseOne(const fs::path& workingDirectory, const fs::path& installedData, const std::string& name,
                      bool& fellBack)
{
    // The working directory wins whenever it has the directory. An empty installedData, or one
    // without the directory, also keeps the relative name, so the scene reports the failed load
    // itself.
    fellBack = false;
    if (isDirectory(workingDirectory / withoutSlash(name)) || installedData.empty()
        || !isDirectory(installedData / withoutSlash(name)))
        return name;
    fellBack = true;
    // The name's trailing slash survives the join, so a file name can be appended directly.
    return (installedData / name).string();
}

} // namespace

DataDirectories chooseDataDirectories(const fs::path& workingDirectory, const fs::path& installedData)
{
    const std::string textures = texturesDirectoryName;
    const std::string models = modelsDirectoryName;
    DataDirectories chosen;
    bool texturesFellBack = false;
    bool modelsFellBack = false;
    chosen.texturesDirectory = chooseOne(workingDirectory, installedData, textures, texturesFellBack);
    chosen.modelsDirectory = chooseOne(workingDirectory, installedData, models, modelsFellBack);
    if (texturesFellBack || modelsFellBack) {
        const std::string which = texturesFellBack && modelsFellBack ? textures + " and " + models
                                  : texturesFellBack                 ? textures
                                                                     : models;
        // Joining with "" adds a trailing separator, e.g. "/usr/share/velmora/".
        chosen.notice = "Using " + which + " from " + (installedData / "").string();
    }
    return chosen;
}

fs::path installedDataDirectoryFor(const fs::path& executablePath)
{
    // lexically_normal folds the ".." without touching the disk: with the default layout,
    // /opt/x/bin/velmora gives /opt/x/share/velmora.
    return (executablePath.parent_path() / VELMORA_DATA_FROM_BINARY).lexically_normal();
}

DataDirectories findDataDirectories()
{
    std::error_code error;
    const fs::path workingDirectory = fs::current_path(error);
    // With no working directory, an empty installedData makes both choices the relative names.
    if (error)
        return chooseDataDirectories(".", {});
#if defined(__linux__)
    // When the link cannot be read, the installed fallback is skipped.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        return chooseDataDirectories(workingDirectory, installedDataDirectoryFor(executable));
#endif
    return chooseDataDirectories(workingDirectory, {});
}
