#pragma once
// The model loader descriptor: a text file in the model directory listing
// the model files to load, one per line. Empty lines and lines starting
// with '#' are skipped; any other line is a file name taken whole (spaces
// included) and prefixed with the model directory. A line ends at LF or
// CR LF, holds at most 1023 characters, and a longer one ends the list.

#include "platform/DefaultFileNames.h"

#include <functional>
#include <iostream>
#include <istream>
#include <string>
#include <vector>

// The longest line the descriptor may hold.
constexpr std::size_t maxModelLoaderDescriptorLine = 1023;

// The model paths listed in the descriptor at path, each prefixed with
// modelsDirectory; empty (after printing the failure on out) when the file
// cannot be opened.
std::vector<std::string> readModelLoaderDescriptor(const std::string& path, const std::string& modelsDirectory,
                                                   std::ostream& out = std::cout);

// The same rules on any stream.
std::vector<std::string> readModelLoaderDescriptorLines(std::istream& in, const std::string& modelsDirectory);

// False, after printing "Could not open file:" and the path on out, when the
// stream did not open.
bool openModelLoaderDescriptor(const std::istream& stream, const std::string& path, std::ostream& out = std::cout);

// With no descriptor name: loads modelsDirectory + modelFileName. Otherwise
// loads every path the descriptor lists, each announced by
// "Now loading file: " and an empty line; a failed load does not stop it.
// The list's own lines go to out, where loadModel should write too.
void loadModels(const std::string& modelsDirectory, const std::string& modelFileName,
                const std::string& modelLoaderDescriptorFileName,
                const std::function<void(const std::string&)>& loadModel, std::ostream& out = std::cout);
