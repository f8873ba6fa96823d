#pragma once
// The scene texture in OpenGL: decoded by the asset layer, uploaded here,
// and switched on around an object draw.

#include <GL/glew.h>

#include <string>

// Loads texturesDirectory + textureFileName and, on success, writes the new
// texture's name into textureID and leaves it bound on unit 0 with sphere
// map as the coordinate generation mode of S and T. On failure textureID is
// unchanged. Messages on standard output. Needs a current OpenGL context and
// an initialised DevIL.
void prepareTexture(const std::string& texturesDirectory, const std::string& textureFileName, int maxTextureWidth,
                    int maxTextureHeight, GLuint& textureID);

// Texturing around an object draw. With texturing: the environment mode and
// texture bound, sphere-map generation when asked, GL_TEXTURE_2D on;
// without: GL_TEXTURE_2D off. The end undoes what the begin switched on.
void beginObjectTexturing(bool texturing, GLenum mode, GLuint texture, bool generation);
void endObjectTexturing(bool texturing, bool generation);
