#pragma once
// The two fixed-function lights of the large scenes, their light model and
// material: set up once when a scene is built, moved and re-read from the
// settings every frame. The shader lighting models read the same lights.

#include "scenes/SceneSettings.h"

class SceneLights {
public:
    // Lights, light model and material at construction; switches the
    // lighting group on.
    void setUp(const SceneSettings& settings);
    // Per-frame shade model, material and light positions; the light
    // angles advance one step unless the animation is held.
    void update(SceneSettings& settings, bool animationHeld);
};

// The six states switched together: GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0,
// GL_LIGHT1, GL_COLOR_MATERIAL and GL_VERTEX_PROGRAM_TWO_SIDE.
void enableLightingGroup();
void disableLightingGroup();
