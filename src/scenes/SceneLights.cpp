/*
 * Sets up fixed-function lighting for the scenes. setUp configures two white lights, the model
 * ambient and the material once, and update runs each frame to reapply shading and material and
 * move the lights along the sine and cosine of the angles kept in SceneSettings.
 * enableLightingGroup and disableLightingGroup switch one shared list of states together.
 */
#include "scenes/SceneLights.h"

#include <GL/glew.h>

#include <cmath>

namespace {

const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// One list serves both functions, so enabling and disabling always cover the same states.
const GLenum lightingGroup[]
    = {GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL, GL_VERTEX_PROGRAM_TWO_SIDE};

// One step of the light animation: a full turn in 600 frames, computed from
// the single-precision pi/4 as the lights have always been.
constexpr float lightAngleStep = static_cast<float>(0.7853981852531433 / 75.0);

} // namespace

void enableLightingGroup()
{
    for (const GLenum state : lightingGroup)
        glEnable(state);
}

void disableLightingGroup()
{
    for (const GLenum state : lightingGroup)
        glDisable(state);
}

void SceneLights::setUp(const SceneSettings& settings)
{
    glShadeModel(settings.useGouraudShading ? GL_SMOOTH : GL_FLAT);
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // In OpenGL, w = 1 makes a light positional and w = 0 makes it directional.
    const GLfloat w = settings.usePositionalLights ? 1.0f : 0.0f;
    const GLfloat positions[2][4] = {{2.0f, 2.0f, -2.0f, w}, {-2.0f, -2.0f, 2.0f, w}};
    const GLenum lights[2] = {GL_LIGHT0, GL_LIGHT1};
    for (int i = 0; i < 2; ++i) {
        glLightfv(lights[i], GL_AMBIENT, ambient);
        glLightfv(lights[i], GL_DIFFUSE, white);
        glLightfv(lights[i], GL_SPECULAR, white);
        glLightfv(lights[i], GL_POSITION, positions[i]);
        // OpenGL applies attenuation only to positional lights, so these values matter only when w
        // is 1.
        glLightf(lights[i], GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(lights[i], GL_LINEAR_ATTENUATION, 0.5f);
        glLightf(lights[i], GL_QUADRATIC_ATTENUATION, 0.25f);
    }
    const GLfloat modelAmbient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    enableLightingGroup();
    if (settings.useColoredObjects) {
        // setUp sets the specular material for front faces only; update sets it for both sides
        // each frame.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT, GL_SPECULAR, white);
        glMaterialf(GL_FRONT, GL_SHININESS, 25.0f);
    } else {
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT, GL_SPECULAR, none);
        glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    }
}

void SceneLights::update(SceneSettings& settings, bool animationHeld)
{
    glShadeModel(settings.useGouraudShading ? GL_SMOOTH : GL_FLAT);
    if (settings.useColoredObjects) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);
    } else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    }
    // A held animation freezes the angles, but the positions are still sent every frame.
    if (!animationHeld) {
        settings.lightAngle0 += lightAngleStep;
        settings.lightAngle1 += lightAngleStep;
    }
    const float s = std::sin(settings.lightAngle0);
    const float c = std::cos(settings.lightAngle1);
    const GLfloat w = settings.usePositionalLights ? 1.0f : 0.0f;
    // Positions move around fixed offsets of ±2; with both angles 0, s = 0 and c = 1, so light 0
    // sits at (2, 3, -2) and light 1 at (-1, -2, 3).
    const GLfloat light0[4] = {s + 2.0f, c + 2.0f, s - 2.0f, w};
    const GLfloat light1[4] = {c - 2.0f, s - 2.0f, c + 2.0f, w};
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
}
