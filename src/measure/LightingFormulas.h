#pragma once
// The colour each lighting model of the scenes gives one surface point,
// computed on the CPU from the published formulas: OpenGL's fixed-function
// lighting equation, Phong's and Blinn's specular terms, the Gaussian facet
// distribution, toon bands and Gooch's warm-cool blend. It is the
// independent side of the lighting probes: the shaders are checked against
// it, so it is written from the formulas, never from the shader texts. No
// OpenGL.

#include <vector>

// The models as the probes name them; the scenes' LightingModel values map
// onto these one to one.
enum class LightingFormula { FixedFunction, Phong, BlinnPhong, Gaussian, Toon, Gooch };

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One light in eye coordinates, as glLightfv holds it.
struct FormulaLight {
    // w = 0: a direction towards the light; otherwise a position.
    double position[4] = {0.0, 0.0, 1.0, 0.0};
    Rgb ambient;
    Rgb diffuse;
    Rgb specular;
    double constantAttenuation = 1.0;
    double linearAttenuation = 0.0;
    double quadraticAttenuation = 0.0;
};

// The lights, the light model and the material of the scene. The surface
// colour stands for the ambient and diffuse material (GL_COLOR_MATERIAL
// with GL_AMBIENT_AND_DIFFUSE); the viewer is local (at the eye-space
// origin) and there is no emission and no spot cone.
struct FormulaScene {
    Rgb globalAmbient;
    std::vector<FormulaLight> lights;
    Rgb materialSpecular;
    double shininess = 0.0;
};

// A point of a surface in eye coordinates with its unit normal, and the
// colour of the surface there.
struct FormulaPoint {
    Vector3 position;
    Vector3 normal;
    Rgb colour;
};

// The chosen constants of the shader models (ours, not the papers'): the
// width of the Gaussian facet distribution in radians, the number of toon
// bands, the toon highlight's threshold on the Blinn term, and Gooch's
// cool and warm tones with the share of the surface colour each carries.
constexpr double gaussianSmoothness = 0.25;
constexpr int toonBands = 4;
constexpr double toonHighlightThreshold = 0.5;
constexpr Rgb goochCool{0.0, 0.0, 0.55};
constexpr Rgb goochWarm{0.45, 0.45, 0.0};
constexpr double goochCoolShare = 0.25;
constexpr double goochWarmShare = 0.5;

// The colour, each channel clamped to [0, 1] as the framebuffer stores it.
Rgb formulaColour(LightingFormula formula, const FormulaScene& scene, const FormulaPoint& point);

// A colour in 0..255 levels, rounded as an 8-bit framebuffer rounds.
struct Rgb8 {
    int r = 0;
    int g = 0;
    int b = 0;
};
Rgb8 toLevels(const Rgb& colour);
