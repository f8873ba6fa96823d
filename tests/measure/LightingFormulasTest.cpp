#include "measure/LightingFormulas.h"

#include <gtest/gtest.h>

#include <string>

// Every expected colour below is worked out by hand from the numbers of its
// scene; the comments carry the arithmetic.
//
// Common to all cases: the point (0, 0, -1) with the normal n = (0, 0, 1),
// so the viewer direction is v = (0, 0, 1); the surface colour
// c = (0.6, 0.4, 0.2); global ambient 0.2; white lights without ambient;
// material specular 0.5 and shininess 2.
//
// Light at 45 degrees, l = (0, 1, 1)/sqrt2:  n.l = cos45 = 0.70711.
//   Phong:  r = 2(n.l)n - l = (0, -0.70711, 0.70711), r.v = 0.70711,
//           (r.v)^2 = 0.5, specular 0.5 * 0.5 = 0.25.
//   Blinn:  h = unit(l + v) = unit(0, 0.70711, 1.70711), n.h = cos22.5 = 0.92388,
//           (n.h)^2 = 0.85355, specular 0.5 * 0.85355 = 0.42678.
//   Gauss:  angle(n, h) = 22.5 degrees = 0.392699 rad, / 0.25 = pi/2,
//           exp(-(pi/2)^2) = exp(-2.467401) = 0.084804, specular 0.042402.
//   Diffuse plus ambient: c * (0.2 + 0.70711) = c * 0.90711 = (0.54426, 0.36284, 0.18142).
//   Toon:   intensity 0.70711, * 3 + 0.5 = 2.62 -> band 2, (2 + 1)/4 = 0.75;
//           Blinn 0.85355 > 0.5 -> highlight 0.5: c * 0.75 + 0.5 = (0.95, 0.8, 0.65).
//   Gooch:  t = (1 + 0.70711)/2 = 0.853553; cool = (0, 0, 0.55) + 0.25c = (0.15, 0.1, 0.6),
//           warm = (0.45, 0.45, 0) + 0.5c = (0.75, 0.65, 0.1);
//           cool + t (warm - cool) = (0.662132, 0.569454, 0.173223), + Phong 0.25.
//
// Light behind, l = (0, 1, -1)/sqrt2:  n.l = -0.70711: ambient only,
//   0.2c = (0.12, 0.08, 0.04), though the Blinn term alone would still be
//   cos67.5^2 = 0.146. Toon: band 0 -> c/4 = (0.15, 0.1, 0.05).
//   Gooch: t = (1 - 0.70711)/2 = 0.146447 -> (0.237868, 0.180546, 0.526777).
//
// Positional light at (0, 0, 1): d = 2, attenuation 1/(1 + 0.5*2 + 0.25*4) = 1/3;
//   l = n, so r = h = v and every specular term is 1:
//   0.2c + (c + 0.5)/3 = c * 0.533333 + 0.166667 = (0.486667, 0.38, 0.273333).
//   Toon: intensity 1/3, * 3 + 0.5 = 1.5 -> band 1, 2/4: c/2 = (0.3, 0.2, 0.1);
//   the highlight needs 1/3 * 1 > 0.5: none.
//   Gooch: t = 1, warm + 0.5 = (1.25, 1.15, 0.6), clamped (1, 1, 0.6).
//
// Two lights at 45 degrees, (0, 1, 1)/sqrt2 and (0, -1, 1)/sqrt2: each n.l = 0.70711
//   and Phong 0.25: 0.2c + 1.41421c + 0.5 = (1.46853, 1.14569, 0.82284), clamped
//   (1, 1, 0.82284). Toon: intensity 1.41 clamps to 1 -> band 4/4: c + 0.5 =
//   (1.1, 0.9, 0.7), clamped (1, 0.9, 0.7). Gooch reads light 0 only: as above.
//
// Fixed function with shininess 0: (n.h)^0 = 1 where lit, so the specular is
//   the full 0.5: c * 0.90711 + 0.5 = (1.04426, 0.86284, 0.68142), clamped.

namespace {

enum class Setup { Light45, LightBehind, PositionalNear, TwoLights45, Light45Shininess0 };

FormulaLight whiteLight(double x, double y, double z, double w)
{
    FormulaLight light;
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.position[3] = w;
    light.diffuse = {1.0, 1.0, 1.0};
    light.specular = {1.0, 1.0, 1.0};
    light.constantAttenuation = 1.0;
    light.linearAttenuation = 0.5;
    light.quadraticAttenuation = 0.25;
    return light;
}

FormulaScene sceneOf(Setup setup)
{
    FormulaScene scene;
    scene.globalAmbient = {0.2, 0.2, 0.2};
    scene.materialSpecular = {0.5, 0.5, 0.5};
    scene.shininess = 2.0;
    switch (setup) {
    case Setup::Light45:
        scene.lights = {whiteLight(0.0, 1.0, 1.0, 0.0)};
        break;
    case Setup::LightBehind:
        scene.lights = {whiteLight(0.0, 1.0, -1.0, 0.0)};
        break;
    case Setup::PositionalNear:
        scene.lights = {whiteLight(0.0, 0.0, 1.0, 1.0)};
        break;
    case Setup::TwoLights45:
        scene.lights = {whiteLight(0.0, 1.0, 1.0, 0.0), whiteLight(0.0, -1.0, 1.0, 0.0)};
        break;
    case Setup::Light45Shininess0:
        scene.lights = {whiteLight(0.0, 1.0, 1.0, 0.0)};
        scene.shininess = 0.0;
        break;
    }
    return scene;
}

struct FormulaCase {
    const char* name;
    LightingFormula formula;
    Setup setup;
    Rgb expected;
};

using F = LightingFormula;

const FormulaCase cases[] = {
    {"fixed function, light at 45 degrees: Blinn's half vector", F::FixedFunction, Setup::Light45,
     {0.97104, 0.78962, 0.60820}},
    {"Phong, light at 45 degrees", F::Phong, Setup::Light45, {0.79426, 0.61284, 0.43142}},
    {"Blinn-Phong, light at 45 degrees", F::BlinnPhong, Setup::Light45, {0.97104, 0.78962, 0.60820}},
    {"Gaussian, light at 45 degrees", F::Gaussian, Setup::Light45, {0.58666, 0.40524, 0.22382}},
    {"toon, light at 45 degrees: third band and highlight", F::Toon, Setup::Light45, {0.95, 0.8, 0.65}},
    {"Gooch, light at 45 degrees", F::Gooch, Setup::Light45, {0.912132, 0.819454, 0.423223}},

    {"fixed function, light behind: ambient only", F::FixedFunction, Setup::LightBehind, {0.12, 0.08, 0.04}},
    {"Phong, light behind: ambient only", F::Phong, Setup::LightBehind, {0.12, 0.08, 0.04}},
    {"Blinn-Phong, light behind: no highlight on the dark side", F::BlinnPhong, Setup::LightBehind,
     {0.12, 0.08, 0.04}},
    {"Gaussian, light behind: ambient only", F::Gaussian, Setup::LightBehind, {0.12, 0.08, 0.04}},
    {"toon, light behind: the lowest band", F::Toon, Setup::LightBehind, {0.15, 0.1, 0.05}},
    {"Gooch, light behind: mostly cool", F::Gooch, Setup::LightBehind, {0.237868, 0.180546, 0.526777}},

    {"fixed function, near positional light: attenuated", F::FixedFunction, Setup::PositionalNear,
     {0.486667, 0.38, 0.273333}},
    {"Phong, near positional light: attenuated", F::Phong, Setup::PositionalNear, {0.486667, 0.38, 0.273333}},
    {"Gaussian, near positional light: attenuated", F::Gaussian, Setup::PositionalNear, {0.486667, 0.38, 0.273333}},
    {"toon, near positional light: attenuated below the highlight", F::Toon, Setup::PositionalNear,
     {0.3, 0.2, 0.1}},
    {"Gooch, near positional light: clamped", F::Gooch, Setup::PositionalNear, {1.0, 1.0, 0.6}},

    {"Phong, two lights: summed and clamped", F::Phong, Setup::TwoLights45, {1.0, 1.0, 0.82284}},
    {"toon, two lights: intensity clamped to the top band", F::Toon, Setup::TwoLights45, {1.0, 0.9, 0.7}},
    {"Gooch, two lights: the key light only", F::Gooch, Setup::TwoLights45, {0.912132, 0.819454, 0.423223}},

    {"fixed function, shininess 0: full specular where lit", F::FixedFunction, Setup::Light45Shininess0,
     {1.0, 0.86284, 0.68142}},
};

} // namespace

TEST(LightingFormulas, EachModelGivesTheHandComputedColour)
{
    FormulaPoint point;
    point.position = {0.0, 0.0, -1.0};
    point.normal = {0.0, 0.0, 1.0};
    point.colour = {0.6, 0.4, 0.2};
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgb colour = formulaColour(c.formula, sceneOf(c.setup), point);
        // The hand values carry five or six digits.
        EXPECT_NEAR(colour.r, c.expected.r, 2e-5);
        EXPECT_NEAR(colour.g, c.expected.g, 2e-5);
        EXPECT_NEAR(colour.b, c.expected.b, 2e-5);
    }
}

TEST(LightingFormulas, LevelsRoundAsAnEightBitFramebufferDoes)
{
    struct LevelCase {
        const char* name;
        Rgb colour;
        int expectedRed;
    };
    const LevelCase levelCases[] = {
        {"0.5 is 127.5, rounded up, not cut to 127", {0.5, 0, 0}, 128},
        {"0.498 is 126.99, rounded up", {0.498, 0, 0}, 127},
        {"above 1 stays at 255", {1.3, 0, 0}, 255},
        {"below 0 stays at 0", {-0.2, 0, 0}, 0},
    };
    for (const LevelCase& c : levelCases)
        EXPECT_EQ(toLevels(c.colour).r, c.expectedRed) << c.name;
}
