#pragma once
// A TIFF's chain of directories as libtiff reads it, for the header probe
// (TextureHeaderProbe.h). DevIL decodes TIFF files through libtiff, so the
// probe lets the same library walk the same bytes instead of imitating it.

#include "assets/TextureHeaderProbe.h"

#include <cstdint>
#include <optional>

// The directories libtiff reads from the size bytes read gives, classic
// TIFF and BigTIFF alike, each counting its ImageWidth and ImageLength; the
// walk stops past maxTextureImages directories, where the rule refuses
// anyway. DevIL decodes the directories libtiff reads one after another
// until one fails. One libtiff refuses still counts with the sides it
// declares, and ends the walk. A chain that leads nowhere readable (a loop,
// a directory cut short or empty, a missing side) makes the header
// unreadable; a next directory past the file's end ends the chain, as
// DevIL's count of directories ends there. libtiff prints nothing.
std::optional<ImageHeader> readTiffDirectories(const ImageFileReader& read, std::uint64_t size);
