#include "measure/LightingFormulas.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 scaled(const Vector3& v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}

Vector3 sum(const Vector3& a, const Vector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 unit(const Vector3& v)
{
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? scaled(v, 1.0 / length) : v;
}

Rgb operator*(const Rgb& a, const Rgb& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

Rgb operator*(const Rgb& a, double s)
{
    return {a.r * s, a.g * s, a.b * s};
}

Rgb operator+(const Rgb& a, const Rgb& b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Rgb clamped(const Rgb& c)
{
    return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)};
}

// The unit vector from the point towards the light, and the light's
// distance attenuation 1 / (k0 + k1 d + k2 d^2); a directional light is not
// attenuated.
struct Incidence {
    Vector3 l;
    double attenuation = 1.0;
};

Incidence incidence(const FormulaLight& light, const Vector3& point)
{
    const double* p = light.position;
    if (p[3] == 0.0)
        return {unit({p[0], p[1], p[2]}), 1.0};
    const Vector3 toLight{p[0] / p[3] - point.x, p[1] / p[3] - point.y, p[2] / p[3] - point.z};
    const double d = std::sqrt(dot(toLight, toLight));
    return {scaled(toLight, 1.0 / d),
            1.0 / (light.constantAttenuation + light.linearAttenuation * d + light.quadraticAttenuation * d * d)};
}

// The mirror direction of l about n: 2 (n.l) n - l.
Vector3 mirrored(const Vector3& l, const Vector3& n)
{
    return sum(scaled(n, 2.0 * dot(n, l)), scaled(l, -1.0));
}

// The shaders raise to at least 1, as GLSL leaves pow(0, 0) undefined.
double shaderExponent(const FormulaScene& scene)
{
    return std::max(scene.shininess, 1.0);
}

// Phong (1975): cos^s of the angle between the mirrored light and the viewer.
double phongTerm(const Vector3& n, const Vector3& l, const Vector3& v, double exponent)
{
    return std::pow(std::max(dot(mirrored(l, n), v), 0.0), exponent);
}

// Blinn (1977): cos^s of the angle between the normal and the half vector.
double blinnTerm(const Vector3& n, const Vector3& l, const Vector3& v, double exponent)
{
    return std::pow(std::max(dot(n, unit(sum(l, v))), 0.0), exponent);
}

// A Gaussian distribution of facet slopes (Torrance and Sparrow, 1967):
// exp(-(alpha / m)^2), alpha the angle between the normal and the half vector.
double gaussianTerm(const Vector3& n, const Vector3& l, const Vector3& v)
{
    const double alpha = std::acos(std::clamp(dot(n, unit(sum(l, v))), -1.0, 1.0));
    const double x = alpha / gaussianSmoothness;
    return std::exp(-x * x);
}

// OpenGL's lighting equation (OpenGL 2.1, section 2.14.1) with a local
// viewer, no emission and no spot cone:
//   c = a_cm a_cs + sum_i att_i (a_cm a_cli + (n.l_i) d_cm d_cli + f_i (n.h_i)^s s_cm s_cli)
// with h_i the unit half vector of l_i and the direction to the eye, and
// f_i = 1 where n.l_i > 0. The exponent is the material's, 0 included.
Rgb fixedFunction(const FormulaScene& scene, const FormulaPoint& point, const Vector3& v)
{
    Rgb c = point.colour * scene.globalAmbient;
    for (const FormulaLight& light : scene.lights) {
        const Incidence in = incidence(light, point.position);
        const double cosine = dot(point.normal, in.l);
        const double specular
            = cosine > 0.0 ? std::pow(std::max(dot(point.normal, unit(sum(in.l, v))), 0.0), scene.shininess) : 0.0;
        c = c
            + (point.colour * light.ambient + point.colour * light.diffuse * std::max(cosine, 0.0)
               + scene.materialSpecular * light.specular * specular)
                  * in.attenuation;
    }
    return c;
}

// Ambient, Lambert's diffuse term and one of the specular terms, for every
// light; the specular term only on the lit side.
Rgb ambientDiffuseSpecular(LightingFormula formula, const FormulaScene& scene, const FormulaPoint& point,
                           const Vector3& v)
{
    const double exponent = shaderExponent(scene);
    Rgb c = point.colour * scene.globalAmbient;
    for (const FormulaLight& light : scene.lights) {
        const Incidence in = incidence(light, point.position);
        const double cosine = dot(point.normal, in.l);
        double specular = 0.0;
        if (cosine > 0.0) {
            if (formula == LightingFormula::BlinnPhong)
                specular = blinnTerm(point.normal, in.l, v, exponent);
            else if (formula == LightingFormula::Gaussian)
                specular = gaussianTerm(point.normal, in.l, v);
            else
                specular = phongTerm(point.normal, in.l, v, exponent);
        }
        c = c
            + (point.colour * light.ambient + point.colour * light.diffuse * std::max(cosine, 0.0)
               + scene.materialSpecular * light.specular * specular)
                  * in.attenuation;
    }
    return c;
}

// Toon shading: the diffuse intensity (Lambert's term weighted by the grey
// of each light's diffuse colour) rounded to the nearest of the bands
// 0 .. B-1 and lifted one band, so that the unlit side keeps 1/B of the
// colour; plus the light's specular colour where the Blinn term passes the
// threshold, a hard highlight.
Rgb toon(const FormulaScene& scene, const FormulaPoint& point, const Vector3& v)
{
    const double exponent = shaderExponent(scene);
    double intensity = 0.0;
    Rgb highlight;
    for (const FormulaLight& light : scene.lights) {
        const Incidence in = incidence(light, point.position);
        const double lambert = in.attenuation * std::max(dot(point.normal, in.l), 0.0);
        intensity += lambert * (light.diffuse.r + light.diffuse.g + light.diffuse.b) / 3.0;
        if (lambert > 0.0 && in.attenuation * blinnTerm(point.normal, in.l, v, exponent) > toonHighlightThreshold)
            highlight = {std::max(highlight.r, light.specular.r), std::max(highlight.g, light.specular.g),
                         std::max(highlight.b, light.specular.b)};
    }
    const double bands = toonBands;
    const double level = std::floor(std::clamp(intensity, 0.0, 1.0) * (bands - 1.0) + 0.5);
    return point.colour * ((level + 1.0) / bands) + highlight * scene.materialSpecular;
}

// Gooch, Gooch, Shirley and Cohen (1998), as Real-Time Rendering writes it:
// t = (1 + n.l) / 2 for the key light, the colour (1 - t) k_cool + t k_warm
// with k_cool = cool + alpha k_d and k_warm = warm + beta k_d, plus Phong's
// highlight in the material's specular colour on the lit side.
Rgb gooch(const FormulaScene& scene, const FormulaPoint& point, const Vector3& v)
{
    if (scene.lights.empty())
        return {};
    const Incidence in = incidence(scene.lights.front(), point.position);
    const double cosine = dot(point.normal, in.l);
    const double t = 0.5 * (1.0 + cosine);
    const Rgb cool = goochCool + point.colour * goochCoolShare;
    const Rgb warm = goochWarm + point.colour * goochWarmShare;
    Rgb c = cool * (1.0 - t) + warm * t;
    if (cosine > 0.0)
        c = c + scene.materialSpecular * phongTerm(point.normal, in.l, v, shaderExponent(scene));
    return c;
}

} // namespace

Rgb formulaColour(LightingFormula formula, const FormulaScene& scene, const FormulaPoint& point)
{
    // The GL side normalises the normal too (GL_NORMALIZE, the shaders).
    FormulaPoint p = point;
    p.normal = unit(point.normal);
    const Vector3 v = unit(scaled(p.position, -1.0));
    switch (formula) {
    case LightingFormula::FixedFunction:
        return clamped(fixedFunction(scene, p, v));
    case LightingFormula::Toon:
        return clamped(toon(scene, p, v));
    case LightingFormula::Gooch:
        return clamped(gooch(scene, p, v));
    case LightingFormula::Phong:
    case LightingFormula::BlinnPhong:
    case LightingFormula::Gaussian:
        break;
    }
    return clamped(ambientDiffuseSpecular(formula, scene, p, v));
}

Rgb8 toLevels(const Rgb& colour)
{
    const auto level = [](double channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0)); };
    return {level(colour.r), level(colour.g), level(colour.b)};
}
