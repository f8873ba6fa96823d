#pragma once
// The scene texture: read through DevIL, converted to RGBA bytes, brought to
// power-of-two sides within the driver limit, flipped so its first row is
// the bottom one, and uploaded into a new OpenGL texture on unit 0.

#include <GL/glew.h>
#include <IL/il.h>

#include <optional>
#include <string>

// Smallest power of two not below n (1 for n below 2), at most 2^30.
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

// Loads texturesDirectory + textureFileName and, on success, writes the new
// texture's name into textureID and leaves it bound on unit 0 with sphere
// map as the coordinate generation mode of S and T. On failure textureID is
// unchanged. Messages on standard output. Needs a current OpenGL context and
// an initialised DevIL (TestInterface's common initialisation runs ilInit).
void prepareTexture(const std::string& texturesDirectory, const std::string& textureFileName,
                    int maxTextureWidth, int maxTextureHeight, GLuint& textureID);
