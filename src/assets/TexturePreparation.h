#pragma once
// The scene texture: read through DevIL, converted to RGBA bytes, brought to
// power-of-two sides within the driver limit and flipped so its first row is
// the bottom one. The upload into OpenGL is the scenes' (SceneTexture.h).

#include <IL/il.h>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Smallest power of two not below n (1 for n below 2), at most 2^30.
// Starts DevIL for the texture decoding. DevIL 1.7.8 is the oldest release
// whose ILU scaling the decoding relies on: an older one is not started,
// and out gets "Wrong DevIL version, now aborting ilInit()."; false then.
bool startImageLibrary(std::ostream& out);

int nextPowerOfTwo(int n);

// What the compliance step does to an image of the given size.
struct TextureSizePlan {
    bool resize;
    int width;
    int height;
};

// Sides grow to the next power of two and never shrink, unless the driver
// limit is smaller; a limit that is not a power of two is used as it is.
TextureSizePlan planTextureSize(int width, int height, int maxTextureWidth, int maxTextureHeight);

// The path of the scene texture: a plain concatenation, no separator added.
std::string texturePath(const std::string& texturesDirectory, const std::string& textureFileName);

// The two failure messages (for "ilLoadImage" and "ilConvertImage") and the
// success message, without the closing line end.
std::string textureFailureMessage(const std::string& call, const std::string& path);
std::string textureSuccessMessage(const std::string& path);

// Makes the DevIL image named image ready for upload: expands a palette,
// rescales per planTextureSize (restoring the ILU filter afterwards) and
// flips it vertically. Returns the image to upload: image itself, changed in
// place, or a new image the caller deletes. Nothing on failure, in which
// case no new image is left behind. Needs an initialised DevIL; leaves the
// returned image bound.
std::optional<ILuint> makeTextureCompliant(ILuint image, int maxTextureWidth, int maxTextureHeight);

// RGBA bytes ready for upload, bottom row first, power-of-two sides.
struct DecodedTexture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads the image at path and makes it compliant; nothing (after printing
// the failure message) when DevIL cannot load or convert it. The file is
// read into memory once (one that cannot be read, or is longer than the
// 32-bit length DevIL takes, gets the load-failure message alone); its
// header is probed (TextureHeaderProbe.h) against the decoded size the
// memory now available allows (decodedTextureBudget): a refused file gets
// its reason on a line of its own, then the load-failure message, and
// never reaches DevIL. Otherwise DevIL decodes the same bytes with the
// loader of the format the probe read (ilLoadL); its failure still reads
// as ilLoadImage's. Needs an initialised DevIL (TestInterface's common
// initialisation runs ilInit).
std::optional<DecodedTexture> decodeSceneTexture(const std::string& path, int maxTextureWidth, int maxTextureHeight);

// The same against a given decoded-size budget.
std::optional<DecodedTexture> decodeSceneTexture(const std::string& path, int maxTextureWidth, int maxTextureHeight,
                                                 std::uint64_t decodedBudget);

// The memory the kernel reckons can be had without swapping (MemAvailable
// of /proc/meminfo), or else the free pages; nothing when neither is known.
std::optional<std::uint64_t> availableMemoryBytes();

// decodeSceneTexture without the header probe: DevIL alone, opening path
// and choosing its loader itself (ilLoadImage), with the same messages.
// Only for files the probe has passed, and for tests of DevIL's own
// failures.
std::optional<DecodedTexture> decodeTextureFile(const std::string& path, int maxTextureWidth, int maxTextureHeight);
