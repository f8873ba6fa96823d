#include "assets/ModelLoaderDescriptor.h"

#include <filesystem>
#include <fstream>
#include <iostream>

std::vector<std::string> readModelLoaderDescriptorLines(std::istream& in, const std::string& modelsDirectory)
{
    std::vector<std::string> paths;
    // One extra character lets a line of the full length end in CR LF; the
    // last one detects a line that is too long without reading all of it.
    char buffer[maxModelLoaderDescriptorLine + 2];
    while (true) {
        in.getline(buffer, sizeof(buffer));
        if (in.fail() || in.bad())
            break;
        const bool endedByLineFeed = !in.eof();
        std::size_t length = std::size_t(in.gcount()) - (endedByLineFeed ? 1 : 0);
        if (endedByLineFeed && length > 0 && buffer[length - 1] == '\r')
            --length;
        if (length > maxModelLoaderDescriptorLine)
            break;
        if (length == 0 || buffer[0] == '#')
            continue;
        paths.push_back(modelsDirectory + std::string(buffer, length));
    }
    return paths;
}

bool openModelLoaderDescriptor(const std::istream& stream, const std::string& path, std::ostream& out)
{
    if (stream.fail() || stream.bad()) {
        out << "Could not open file:\n" << path << std::endl;
        return false;
    }
    return true;
}

std::vector<std::string> readModelLoaderDescriptor(const std::string& path, const std::string& modelsDirectory,
                                                   std::ostream& out)
{
    // A directory opens as a stream on some systems and then reads nothing;
    // it is no more a model list than a missing file.
    std::error_code error;
    std::ifstream file;
    if (!std::filesystem::is_directory(path, error))
        file.open(path);
    else
        file.setstate(std::ios::failbit);
    if (!openModelLoaderDescriptor(file, path, out))
        return {};
    return readModelLoaderDescriptorLines(file, modelsDirectory);
}

void loadModels(const std::string& modelsDirectory, const std::string& modelFileName,
                const std::string& modelLoaderDescriptorFileName,
                const std::function<void(const std::string&)>& loadModel, std::ostream& out)
{
    if (modelLoaderDescriptorFileName.empty()) {
        loadModel(modelsDirectory + modelFileName);
        return;
    }
    for (const std::string& path :
         readModelLoaderDescriptor(modelsDirectory + modelLoaderDescriptorFileName, modelsDirectory, out)) {
        out << "Now loading file: " << path << "\n" << std::endl;
        loadModel(path);
    }
}
