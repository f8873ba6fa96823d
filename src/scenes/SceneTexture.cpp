/*
 * Uploads the scene texture decoded by the asset layer and switches fixed-function texturing on
 * and off around object draws. prepareTexture runs once with a current context;
 * beginObjectTexturing and endObjectTexturing bracket each draw with the same flags, so whatever
 * the begin enabled is disabled again.
 */
#include "scenes/SceneTexture.h"

#include "assets/TexturePreparation.h"
#include "gpu/DrawCounters.h"

#include <iostream>

void prepareTexture(const std::string& texturesDirectory, const std::string& textureFileName, int maxTextureWidth,
                    int maxTextureHeight, GLuint& textureID)
{
    const std::string path = texturePath(texturesDirectory, textureFileName);
    const std::optional<DecodedTexture> texture = decodeSceneTexture(path, maxTextureWidth, maxTextureHeight);
    // A decode failure returns before glGenTextures, so textureID keeps whatever value it had.
    if (!texture)
        return;
    glGenTextures(1, &textureID);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureID);
    countStateChange();
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_REPEAT));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_REPEAT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Internal format 4: the image's bytes per pixel, which the legacy
    // component-count form accepts as RGBA.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    // Only the generation mode is set here; generation itself is enabled per draw in
    // beginObjectTexturing.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    std::cout << textureSuccessMessage(path) << std::endl;
}

void beginObjectTexturing(bool texturing, GLenum mode, GLuint texture, bool generation)
{
    if (!texturing) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    // The mode, such as GL_DECAL from the superquadric scene, stays in effect for later draws.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
    glBindTexture(GL_TEXTURE_2D, texture);
    countStateChange();
    if (generation) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glEnable(GL_TEXTURE_2D);
}

void endObjectTexturing(bool texturing, bool generation)
{
    // Without texturing the begin only disabled GL_TEXTURE_2D, so there is nothing to undo.
    if (!texturing)
        return;
    if (generation) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    glDisable(GL_TEXTURE_2D);
}
