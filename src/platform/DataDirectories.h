#pragma once
// Where the scenes read Textures/ and Models/ from. The working directory
// comes first, as it always has; an installed program started elsewhere
// falls back to the data installed beside it (<prefix>/share/velmora).

#include <filesystem>
#include <string>

struct DataDirectories {
    // Joined with a file name as they are: "Textures/" and "Models/" when the
    // working directory has them, otherwise the installed directories.
    std::string texturesDirectory;
    std::string modelsDirectory;
    // The one line to print when either comes from the installed data;
    // empty when nothing falls back.
    std::string notice;
};

// Each directory on its own: workingDirectory/Textures when it is a
// directory, else installedData/Textures when that is one, else the plain
// relative name (the scene then reports the failed load as before); the same
// for Models. installedData may be empty or missing.
DataDirectories chooseDataDirectories(const std::filesystem::path& workingDirectory,
                                      const std::filesystem::path& installedData);

// The installed data directory of an executable at executablePath: its
// directory joined with the install layout's way from bin/ to share/velmora,
// normalised (e.g. /usr/bin/velmora gives /usr/share/velmora).
std::filesystem::path installedDataDirectoryFor(const std::filesystem::path& executablePath);

// chooseDataDirectories for this process: the current directory, and the
// installed data of the running executable (/proc/self/exe).
DataDirectories findDataDirectories();
