#pragma once
// Probes of our own lighting: a few small patches with known normals are
// drawn through the scenes' lighting programs (and the fixed pipeline) with
// the scenes' lights and material, and the pixels at their centres are
// compared with the colour the lighting formula gives there
// (measure/LightingFormulas.h). The validation's other checks compare our
// shaders with themselves, so only these see an error every method shares,
// such as a wrong sign in a specular term. The results are plain data; only
// runLightingProbes needs OpenGL.

#include <string>
#include <vector>

class OpenGLDriverInfo;

// How far, in 8-bit levels per channel, a probe pixel may be from the
// formula: the GPU's single precision and approximate pow, exp and acos
// against the formula's double precision move a pixel by a level or so,
// and the fixed pipeline's colour is interpolated from corners three pixels
// away, over which the view direction turns by a fraction of a degree. A
// wrong term moves the probed pixels by tens of levels.
constexpr int lightingProbeToleranceLevels = 3;

struct LightingProbePixel {
    int x = 0;
    int y = 0;
    int drawn[3] = {0, 0, 0};
    int formula[3] = {0, 0, 0};
    // Largest channel difference between the two.
    int difference() const;
};

struct LightingProbeResult {
    // A LightingModel value.
    int lightingModel = 0;
    // False when the model cannot be drawn here; whyNot says why.
    bool ran = false;
    std::string whyNot;
    std::vector<LightingProbePixel> pixels;

    // Pixels further than the tolerance from the formula.
    int wrongPixels() const;
    // A probe that could not run neither passes nor fails the validation.
    bool wrong() const { return ran && wrongPixels() > 0; }
};

// Draws the probes of every lighting model into a small off-screen target
// and reads them back. Needs a current context with GLEW started; every
// state it changes is put back and every object it makes is deleted, and
// the caller's pending errors are kept for the frame's report.
std::vector<LightingProbeResult> runLightingProbes(OpenGLDriverInfo& driver);

// The validation's line for one model, e.g.
// "Lighting probe PHONG: 4 pixels within 3 levels of the formula".
std::string describedLightingProbe(const LightingProbeResult& result);
