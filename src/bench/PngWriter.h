#pragma once
// Writes read-back frames as PNG files, and reads them again, through DevIL.

#include <cstdint>
#include <string>
#include <vector>

// rgba: width * height pixels, bottom row first (as glReadPixels gives).
// Overwrites an existing file. False with the reason on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

// The PNG at path as RGBA, bottom row first like writePng's. False with the
// reason on failure.
bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba, std::string& error);
