#include "geometry/SuperQuadric.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

struct PresetRow {
    std::int32_t kind;
    double extent; // a1 = a2 = a3
    std::optional<double> ring; // a4; left at its constructed value when absent
    double e1;
    double e2;
    double uHalfRangeInPi; // u runs over ±(this · pi)
    double vHalfRangeInPi; // v runs over ±(this · pi)
};

const std::array<PresetRow, kSuperQuadricPresetCount> presetTable = {{
    {SUPERELLIPSOID, 1.2, std::nullopt, 1.0, 1.0, 0.5, 1.0},
    {SUPERELLIPSOID, 1.0, std::nullopt, 0.0, 1.0, 0.5, 1.0},
    {SUPERELLIPSOID, 1.0, std::nullopt, 4.0, 4.0, 0.5, 1.0},
    {SUPERELLIPSOID, 1.0, std::nullopt, 2.0, 2.0, 0.5, 1.0},
    {SUPERTOROID, 0.25, 1.5, 1.0, 1.0, 1.0, 1.0},
    {SUPERTOROID, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0},
    {SUPERELLIPSOID, 1.0, std::nullopt, 1.0, 0.0, 0.5, 1.0},
    {SUPERTOROID, 1.0, 1.0, 0.2, 0.2, 1.0, 1.0},
    {SUPERTOROID, 1.0, 1.0, 1.0, 4.0, 1.0, 1.0},
    {SUPERELLIPSOID, 1.0, std::nullopt, 0.2, 0.2, 0.5, 1.0},
    {HYPERBOLOID_ONE_SHEET, 0.45, std::nullopt, 1.0, 1.0, 0.5, 1.0},
    {HYPERBOLOID_TWO_SHEETS, 0.25, std::nullopt, 1.0, 1.0, 0.5, 0.5},
}};

using Term = double (*)(double);

// The four trigonometric terms of a family: radial and axial in u, the two
// in-plane ones in v.
struct Family {
    Term uRadial;
    Term uAxial;
    Term vFirst;
    Term vSecond;
    bool ring;
};

constexpr Term cosTerm = [](double x) { return std::cos(x); };
constexpr Term sinTerm = [](double x) { return std::sin(x); };
constexpr Term coshTerm = [](double x) { return std::cosh(x); };
constexpr Term sinhTerm = [](double x) { return std::sinh(x); };

constexpr std::array<Family, 4> families = {{
    {cosTerm, sinTerm, cosTerm, sinTerm, false}, // superellipsoid
    {coshTerm, sinhTerm, cosTerm, sinTerm, false}, // hyperboloid of one sheet
    {coshTerm, sinhTerm, coshTerm, sinhTerm, false}, // hyperboloid of two sheets
    {cosTerm, sinTerm, cosTerm, sinTerm, true}, // supertoroid
}};

const Family& familyOf(std::int32_t kind)
{
    const bool known = kind >= SUPERELLIPSOID && kind <= HYPERBOLOID_TWO_SHEETS;
    return families[static_cast<std::size_t>(known ? kind : SUPERTOROID)];
}

enum Side { LO, HI };
struct CornerSides {
    Side u;
    Side v;
};

// The six corners of a cell, two triangles, for each winding.
constexpr std::array<CornerSides, 6> reverseWindingCorners = {{
    {HI, HI},
    {HI, LO},
    {LO, LO},
    {LO, HI},
    {HI, HI},
    {LO, LO},
}};
constexpr std::array<CornerSides, 6> forwardWindingCorners = {{
    {LO, LO},
    {HI, LO},
    {HI, HI},
    {LO, LO},
    {HI, HI},
    {LO, HI},
}};

} // namespace

std::size_t superQuadricVertexDoubles(std::int32_t uSegments, std::int32_t vSegments)
{
    return static_cast<std::size_t>(uSegments) * static_cast<std::size_t>(vSegments) * 18;
}

double signedPower(double x, double p)
{
    if (x == 0.0)
        return 0.0;
    const double magnitude = std::pow(std::fabs(x), p);
    return x < 0.0 ? -magnitude : magnitude;
}

std::unique_ptr<SuperQuadricSettings> makeSuperQuadricPreset(int presetIndex, std::int32_t uSegments,
                                                             std::int32_t vSegments)
{
    const bool known = presetIndex >= 0 && presetIndex < kSuperQuadricPresetCount;
    const PresetRow& row = presetTable[known ? static_cast<std::size_t>(presetIndex) : 0];

    auto settings = std::make_unique<SuperQuadricSettings>();
    settings->kind = row.kind;
    settings->a1 = settings->a2 = settings->a3 = row.extent;
    if (row.ring)
        settings->a4 = *row.ring;
    settings->e1 = row.e1;
    settings->e2 = row.e2;
    settings->uMin = -kSuperQuadricPi * row.uHalfRangeInPi;
    settings->uMax = kSuperQuadricPi * row.uHalfRangeInPi;
    settings->vMin = -kSuperQuadricPi * row.vHalfRangeInPi;
    settings->vMax = kSuperQuadricPi * row.vHalfRangeInPi;
    settings->uSegments = uSegments;
    settings->vSegments = vSegments;
    return settings;
}

void evaluateSuperQuadricVertex(const SuperQuadricShape& shape, double u, double v, double texU, double texV,
                                std::size_t vertexIndex, std::size_t texIndex)
{
    const SuperQuadricSettings& s = *shape.settings;
    const SuperQuadricOptions& options = *shape.options;
    const Family& family = familyOf(shape.kind);

    const double uRadial = family.uRadial(u);
    const double uAxial = family.uAxial(u);
    const double vFirst = family.vFirst(v);
    const double vSecond = family.vSecond(v);

    double* position = shape.vertices + vertexIndex;
    // The ring is scaled by the sum of extent and ring radius, so with an
    // extent of 1 its outer radius a4 + 1 becomes 1.
    double divisorX = s.a1;
    double divisorY = s.a2;
    double divisorZ = s.a3;
    if (family.ring) {
        const double kx = 1.0 / (s.a1 + s.a4);
        const double ky = 1.0 / (s.a2 + s.a4);
        const double kz = 1.0 / (s.a3 + s.a4);
        const double radius = s.a4 + signedPower(uRadial, s.e1);
        position[0] = kx * radius * signedPower(vFirst, s.e2);
        position[1] = ky * radius * signedPower(vSecond, s.e2);
        position[2] = kz * signedPower(uAxial, s.e1);
        divisorX = kx;
        divisorY = ky;
        divisorZ = kz;
    } else {
        const double radial = signedPower(uRadial, s.e1);
        position[0] = s.a1 * radial * signedPower(vFirst, s.e2);
        position[1] = s.a2 * radial * signedPower(vSecond, s.e2);
        position[2] = s.a3 * signedPower(uAxial, s.e1);
    }

    if (options.generateNormals) {
        // Left unnormalised: the fixed pipeline renormalises.
        const double radial = signedPower(uRadial, 2.0 - s.e1);
        double* normal = shape.normals + vertexIndex;
        normal[0] = radial * signedPower(vFirst, 2.0 - s.e2) / divisorX;
        normal[1] = radial * signedPower(vSecond, 2.0 - s.e2) / divisorY;
        normal[2] = signedPower(uAxial, 2.0 - s.e1) / divisorZ;
    }

    if (options.generateTexCoords) {
        double* tex = shape.texCoords + texIndex;
        tex[0] = texV;
        tex[1] = 1.0 - texU;
    }
}

void shrinkTriangle(const SuperQuadricShape& shape, std::size_t i0, std::size_t i1, std::size_t i2)
{
    const SuperQuadricOptions& options = *shape.options;
    double* const p = shape.vertices;
    const std::array<std::size_t, 3> corners = {i0, i1, i2};

    // A factor of 1 keeps the corners bit for bit: M + (P - M) would round.
    if (options.shrinkFactor != 1.0) {
        // Explosion halves the sum instead of taking a third, which pushes
        // the reference point out to 1.5 times the centroid.
        const double divisor = options.explode ? 2.0 : 3.0;
        double reference[3];
        for (std::size_t a = 0; a < 3; ++a)
            reference[a] = (p[i0 + a] + p[i1 + a] + p[i2 + a]) / divisor;
        for (std::size_t corner : corners)
            for (std::size_t a = 0; a < 3; ++a)
                p[corner + a] = reference[a] + (p[corner + a] - reference[a]) * options.shrinkFactor;
    }

    if (options.explode) {
        // Scaled by RAND_MAX, not by 32767: glibc's rand() reaches 2^31 - 1.
        for (std::size_t corner : corners)
            for (std::size_t a = 0; a < 3; ++a)
                p[corner + a] += std::rand() * 0.1 / RAND_MAX;
    }
}

void generateSuperQuadricRows(const SuperQuadricShape& shape, std::int32_t firstRow, std::int32_t lastRow, double du,
                              double dv, double dTexU, double dTexV)
{
    if (firstRow >= lastRow)
        return;
    const SuperQuadricSettings& s = *shape.settings;
    const SuperQuadricOptions& options = *shape.options;
    const auto& cornerSides = options.reverseWinding ? reverseWindingCorners : forwardWindingCorners;

    // u and texU advance as running sums from the first row of the shape,
    // replayed up to firstRow, so that a row gets the same bits whichever
    // worker starts there and rows of neighbouring workers meet exactly.
    double u = s.uMin;
    double texU = s.texU0;
    for (std::int32_t r = 0; r < firstRow; ++r) {
        u += du;
        texU += dTexU;
    }

    for (std::int32_t r = firstRow; r < lastRow; ++r) {
        const double uValues[2] = {u, u + du};
        const double sValues[2] = {texU, texU + dTexU};
        double v = s.vMin;
        double t = s.texV0;
        for (std::int32_t c = 0; c < s.vSegments; ++c) {
            const double vValues[2] = {v, v + dv};
            const double tValues[2] = {t, t + dTexV};
            const std::size_t cell
                = static_cast<std::size_t>(r) * static_cast<std::size_t>(s.vSegments) + static_cast<std::size_t>(c);
            const std::size_t vertexIndex = 18 * cell;
            const std::size_t texIndex = 12 * cell;
            for (std::size_t k = 0; k < cornerSides.size(); ++k) {
                const CornerSides corner = cornerSides[k];
                evaluateSuperQuadricVertex(shape, uValues[corner.u], vValues[corner.v], sValues[corner.u],
                                           tValues[corner.v], vertexIndex + 3 * k, texIndex + 2 * k);
                if (options.shrink && (k == 2 || k == 5))
                    shrinkTriangle(shape, vertexIndex + 3 * (k - 2), vertexIndex + 3 * (k - 1), vertexIndex + 3 * k);
            }
            v += dv;
            t += dTexV;
        }
        u += du;
        texU += dTexU;
    }
}
