/*
 * Tests single-threaded superquadric evaluation: the sign-keeping power, the table of twelve
 * presets, per-corner evaluation checked against implicit equations, gradients and known points,
 * the six-corner cell layout in both windings, row-range generation, option gating, and the shrink
 * and explosion step for triangles. Each shape gets its own NaN-filled arrays through
 * ShapeFixture, which points a SuperQuadricShape at them and derives grid and texture steps from
 * its settings. The library's pi is a single-precision value widened to double, which moves grid
 * points by about 1e-7 and leaves the cosine of half of it slightly negative. Several expectations
 * below depend on that.
 */
#include "geometry/SuperQuadric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The library's own constant, so test arguments hit the same grid points as the generator.
constexpr double pi = kSuperQuadricPi;
const double unset = std::numeric_limits<double>::quiet_NaN();

// One shape with its own arrays, filled with NaN so that unwritten doubles
// show.
struct ShapeFixture {
    SuperQuadricSettings settings;
    SuperQuadricOptions options;
    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<double> texCoords;
    SuperQuadricShape shape;

    // Unless told otherwise, the fixture turns on both normals and texture coordinates so all
    // three arrays are exercised.
    explicit ShapeFixture(const SuperQuadricSettings& s, const SuperQuadricOptions& o = withEverything())
        : settings(s)
        , options(o)
    {
        const std::size_t doubles = superQuadricVertexDoubles(settings.uSegments, settings.vSegments);
        vertices.assign(doubles, unset);
        normals.assign(doubles, unset);
        // Two texture doubles per three position doubles, as in the shape arrays.
        texCoords.assign(doubles * 2 / 3, unset);
        shape.vertices = vertices.data();
        shape.normals = normals.data();
        shape.texCoords = texCoords.data();
        shape.settings = &settings;
        shape.kind = settings.kind;
        shape.options = &options;
    }

    static SuperQuadricOptions withEverything()
    {
        SuperQuadricOptions o;
        o.generateNormals = true;
        o.generateTexCoords = true;
        return o;
    }

    // Steps per segment; for the sphere preset with 3 segments, du is one third of the span from
    // -pi/2 to pi/2.
    double du() const { return (settings.uMax - settings.uMin) / settings.uSegments; }
    double dv() const { return (settings.vMax - settings.vMin) / settings.vSegments; }
    // Texture steps; with texU1 = 3 over 3 segments the step is exactly 1, which the winding test
    // uses so a coordinate names its corner.
    double dTexU() const { return (settings.texU1 - settings.texU0) / settings.uSegments; }
    double dTexV() const { return (settings.texV1 - settings.texV0) / settings.vSegments; }

    // Generates rows firstRow up to lastRow, end excluded.
    void generate(std::int32_t firstRow, std::int32_t lastRow)
    {
        generateSuperQuadricRows(shape, firstRow, lastRow, du(), dv(), dTexU(), dTexV());
    }
    void generateAll() { generate(0, settings.uSegments); }
};

SuperQuadricSettings preset(int index, std::int32_t segments = 3)
{
    // Copies the settings out of the returned pointer, with the same segment count in both
    // directions.
    return *makeSuperQuadricPreset(index, segments, segments);
}

using Vector = std::array<double, 3>;

Vector at(const std::vector<double>& array, std::size_t index)
{
    return {array[index], array[index + 1], array[index + 2]};
}

// Whether a and b point the same way: their cross product vanishes next to
// their lengths and their dot product is positive.
testing::AssertionResult sameDirection(const Vector& a, const Vector& b)
{
    const Vector cross = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // The tolerance scales with both lengths, so normals of any length compare. The positive dot
    // product rules out vectors that point opposite ways.
    const double lengths = std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]);
    if (std::hypot(cross[0], cross[1], cross[2]) <= 1e-9 * lengths && dot > 0.0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") and (" << b[0] << ", "
                                       << b[1] << ", " << b[2] << ") point different ways";
}

} // namespace

TEST(SuperQuadric, SinglePrecisionPiLeavesCosineOfTheHalfTurnSlightlyNegative)
{
    EXPECT_EQ(3.1415927410125732, pi);
    EXPECT_EQ(1.5707963705062866, preset(0).uMax);
    // Single-precision pi exceeds true pi (3.14159274 against 3.14159265), so half of it lies just
    // past a right angle and its cosine is about -4.37e-8 instead of 0.
    EXPECT_LT(std::cos(pi * 0.5), 0.0);
    EXPECT_NEAR(-4.37e-8, std::cos(pi * 0.5), 1e-10);
}

// signedPower returns sign(x) * |x|^p. For example, -8 with p = 1/3 gives -2, and -2 with p = 2
// gives -4. A zero base always gives 0, even with exponent 0 or a negative exponent that would
// otherwise overflow.
TEST(SuperQuadric, SignedPowerKeepsTheSignAndTakesZeroToZero)
{
    struct Case {
        const char* name;
        double x;
        double p;
        double expected;
    };
    const Case cases[] = {
        {"positive base", 4.0, 0.5, 2.0},
        {"negative base keeps its sign", -8.0, 1.0 / 3.0, -2.0},
        {"even power of a negative base stays negative", -2.0, 2.0, -4.0},
        {"exponent 0 gives the sign of a positive base", 0.3, 0.0, 1.0},
        {"exponent 0 gives the sign of a negative base", -0.3, 0.0, -1.0},
        {"zero base with exponent 0", 0.0, 0.0, 0.0},
        {"zero base with positive exponent", 0.0, 2.0, 0.0},
        {"negative zero base", -0.0, 1.0, 0.0},
        {"zero base with negative exponent", 0.0, -2.0, 0.0},
        {"tiny negative pole cosine", std::cos(pi * 0.5), 1.0, std::cos(pi * 0.5)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, signedPower(c.x, c.p), 1e-15) << c.name;
}

TEST(SuperQuadric, PresetsFollowTheTable)
{
    struct Row {
        std::int32_t kind;
        double extent;
        double a4;
        double e1;
        double e2;
        double uMax;
        double vMax;
    };
    const double halfPi = 1.5707963705062866;
    const double fullPi = 3.1415927410125732;
    // All three extents a1..a3 share one value. Presets of kind 0, 1 and 2 span ±pi/2 in u, those
    // of kind 3 span ±pi, and only preset 11 narrows v to ±pi/2.
    const Row rows[kSuperQuadricPresetCount] = {
        {0, 1.2, 2.0, 1.0, 1.0, halfPi, fullPi},  {0, 1.0, 2.0, 0.0, 1.0, halfPi, fullPi},
        {0, 1.0, 2.0, 4.0, 4.0, halfPi, fullPi},  {0, 1.0, 2.0, 2.0, 2.0, halfPi, fullPi},
        {3, 0.25, 1.5, 1.0, 1.0, fullPi, fullPi}, {3, 1.0, 1.0, 0.0, 1.0, fullPi, fullPi},
        {0, 1.0, 2.0, 1.0, 0.0, halfPi, fullPi},  {3, 1.0, 1.0, 0.2, 0.2, fullPi, fullPi},
        {3, 1.0, 1.0, 1.0, 4.0, fullPi, fullPi},  {0, 1.0, 2.0, 0.2, 0.2, halfPi, fullPi},
        {1, 0.45, 2.0, 1.0, 1.0, halfPi, fullPi}, {2, 0.25, 2.0, 1.0, 1.0, halfPi, halfPi},
    };
    for (int p = 0; p < kSuperQuadricPresetCount; ++p) {
        const auto s = makeSuperQuadricPreset(p, 7, 9);
        const Row& r = rows[p];
        SCOPED_TRACE("preset " + std::to_string(p));
        EXPECT_EQ(r.kind, s->kind);
        EXPECT_EQ(r.extent, s->a1);
        EXPECT_EQ(r.extent, s->a2);
        EXPECT_EQ(r.extent, s->a3);
        EXPECT_EQ(r.a4, s->a4);
        EXPECT_EQ(r.e1, s->e1);
        EXPECT_EQ(r.e2, s->e2);
        EXPECT_EQ(-r.uMax, s->uMin);
        EXPECT_EQ(r.uMax, s->uMax);
        EXPECT_EQ(-r.vMax, s->vMin);
        EXPECT_EQ(r.vMax, s->vMax);
        EXPECT_EQ(7, s->uSegments);
        EXPECT_EQ(9, s->vSegments);
        EXPECT_EQ(0.0, s->texU0);
        EXPECT_EQ(1.0, s->texU1);
        EXPECT_EQ(0.0, s->texV0);
        EXPECT_EQ(1.0, s->texV1);
    }
    // Indices outside 0..11 fall back to preset 0's values.
    for (int outside : {12, 99, -1}) {
        const auto s = makeSuperQuadricPreset(outside, 7, 9);
        EXPECT_EQ(1.2, s->a1) << outside;
        EXPECT_EQ(0, s->kind) << outside;
    }
}

// Each family checked against its implicit equation, a description of the
// surface independent of the parametrisation: every corner of a 6 x 6 shape,
// pole rows included, must satisfy it.
TEST(SuperQuadric, CornersLieOnTheirImplicitSurface)
{
    struct Case {
        const char* name;
        int preset;
        double (*surface)(double x, double y, double z);
        double value;
    };
    // The sphere's value 1.44 is 1.2 squared, and the hyperboloids' values are the squared extents
    // 0.45² and 0.25². Exponents e turn the equation into a sum of |coordinate|^(2/e), giving
    // power 1 for e = 2, power 1/2 for e = 4 and power 10 for e = 0.2.
    const Case cases[] = {
        {"sphere of radius 1.2", 0, [](double x, double y, double z) { return x * x + y * y + z * z; }, 1.44},
        {"exponents 2: octahedron", 3,
         [](double x, double y, double z) { return std::fabs(x) + std::fabs(y) + std::fabs(z); }, 1.0},
        {"exponents 4: pinched star", 2,
         [](double x, double y, double z) {
             return std::sqrt(std::fabs(x)) + std::sqrt(std::fabs(y)) + std::sqrt(std::fabs(z));
         },
         1.0},
        {"exponents 0.2: rounded cube", 9,
         [](double x, double y, double z) { return std::pow(x, 10.0) + std::pow(y, 10.0) + std::pow(z, 10.0); }, 1.0},
        {"hyperboloid of one sheet, extent 0.45", 10,
         [](double x, double y, double z) { return x * x + y * y - z * z; }, 0.2025},
        {"hyperboloid of two sheets, extent 0.25", 11,
         [](double x, double y, double z) { return x * x - y * y - z * z; }, 0.0625},
        // Ring radius a4 = 1.5 and tube radius 1, both divided by a1 + a4 =
        // 1.75: the extent only scales the whole ring down.
        {"ring of preset 4", 4,
         [](double x, double y, double z) {
             // 6/7 is 1.5 / 1.75, the ring radius after scaling; 16/49 on the right is the squared
             // scaled tube radius (1 / 1.75)².
             const double fromTubeCentre = std::hypot(x, y) - 6.0 / 7.0;
             return fromTubeCentre * fromTubeCentre + z * z;
         },
         16.0 / 49.0},
    };
    for (const Case& k : cases) {
        ShapeFixture f(preset(k.preset, 6));
        f.generateAll();
        // Every corner of every cell, three doubles at a time, must hold to 1e-12 even on the pole
        // rows.
        for (std::size_t i = 0; i < f.vertices.size(); i += 3)
            EXPECT_NEAR(k.value, k.surface(f.vertices[i], f.vertices[i + 1], f.vertices[i + 2]), 1e-12)
                << k.name << " at double " << i;
    }
}

// The normal of a surface points along the gradient of its implicit
// function. Not so for the hyperboloids: their normals keep the sign of the
// sinh term as written, which the known points below pin.
TEST(SuperQuadric, NormalsFollowTheGradientOfTheImplicitSurface)
{
    struct Case {
        const char* name;
        int preset;
        Vector (*gradient)(const Vector& p);
    };
    const Case cases[] = {
        {"sphere", 0, [](const Vector& p) { return p; }},
        {"octahedron", 3,
         [](const Vector& p) {
             const auto sign = [](double x) { return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0; };
             return Vector{sign(p[0]), sign(p[1]), sign(p[2])};
         }},
        {"rounded cube", 9,
         [](const Vector& p) {
             return Vector{std::pow(p[0], 9.0), std::pow(p[1], 9.0), std::pow(p[2], 9.0)};
         }},
        {"ring: away from the tube's centre line", 4,
         [](const Vector& p) {
             const double toCentreLine = 6.0 / 7.0 / std::hypot(p[0], p[1]);
             // Subtracting the nearest point of the tube's centre circle of radius 6/7 leaves the
             // direction straight out of the tube.
             return Vector{p[0] * (1.0 - toCentreLine), p[1] * (1.0 - toCentreLine), p[2]};
         }},
    };
    for (const Case& k : cases) {
        ShapeFixture f(preset(k.preset, 6));
        f.generateAll();
        for (std::size_t i = 0; i < f.vertices.size(); i += 3)
            EXPECT_TRUE(sameDirection(k.gradient(at(f.vertices, i)), at(f.normals, i))) << k.name << " at double " << i;
    }
}

TEST(SuperQuadric, KnownPointsOfTheSurfaces)
{
    struct Case {
        const char* name;
        SuperQuadricSettings settings;
        double u;
        double v;
        double x, y, z;
        double nx, ny, nz;
    };
    SuperQuadricSettings ringOfRadiusOne;
    ringOfRadiusOne.kind = SUPERTOROID;
    ringOfRadiusOne.a4 = 1.0;
    const double c = std::cos(pi * 0.5); // about -4.37e-8
    const double s = std::sin(pi * 0.5); // 1 to within an ulp
    // atan(1) is a full-precision quarter turn, not a quarter of the single-precision pi.
    const double quarterTurn = std::atan(1.0);
    const Case cases[] = {
        {"sphere of radius 1.2 on its equator", preset(0), 0.0, 0.0, 1.2, 0.0, 0.0, 1 / 1.2, 0.0, 0.0},
        {"sphere on the south pole row: x is tiny and negative", preset(0), -pi * 0.5, 0.0, 1.2 * c, 0.0, -1.2 * s,
         c / 1.2, 0.0, -s / 1.2},
        {"exponent 0 in u turns the pole row's tiny cosine into -1", preset(1), pi * 0.5, 0.3, -std::cos(0.3),
         -std::sin(0.3), 1.0, -c * c * std::cos(0.3), -c * c * std::sin(0.3), s * s},
        {"exponent 0 in v puts the corner on a diagonal", preset(6), 0.3, 2.0, -std::cos(0.3), std::cos(0.3),
         std::sin(0.3), -std::cos(0.3) * std::cos(2.0) * std::cos(2.0), std::cos(0.3) * std::sin(2.0) * std::sin(2.0),
         std::sin(0.3)},
        {"ring of outer radius 1 at its outer equator", ringOfRadiusOne, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0},
        {"ring on its top circle: height 0.5", ringOfRadiusOne, pi * 0.5, pi * 0.5, 0.5 * (1.0 + c) * c,
         0.5 * (1.0 + c) * s, 0.5 * s, 2.0 * c * c, 2.0 * c * s, 2.0 * s},
        {"hyperboloid of two sheets at its vertex", preset(11), 0.0, 0.0, 0.25, 0.0, 0.0, 4.0, 0.0, 0.0},
        {"hyperboloid of one sheet on its waist", preset(10), 0.0, pi * 0.5, 0.45 * c, 0.45 * s, 0.0, c / 0.45,
         s / 0.45, 0.0},
        // cosh 1 = 1.5430806348152437, sinh 1 = 1.1752011936438014,
        // cosh 0.5 = 1.1276259652063807, sinh 0.5 = 0.5210953054937474.
        {"hyperboloid of one sheet above its waist: the normal keeps +sinh", preset(10), 1.0, 0.0, 0.6943862856668597,
         0.0, 0.5288405371397107, 3.429068077367208, 0.0, 2.6115582080973363},
        {"hyperboloid of two sheets keeps the signs of sinh", preset(11), -1.0, -0.5, 0.4350044475562035,
         -0.20102301870013375, -0.29380029841095034, 6.960071160899256, -3.21636829920214, -4.7008047745752055},
        // cos(pi/4) = sin(pi/4) = 2^-0.5: with exponent 0.2 each term is
        // 2^-0.1, with 2 - 0.2 = 1.8 it is 2^-0.9.
        {"rounded cube towards its corner", preset(9), quarterTurn, quarterTurn, 0.8705505632961241, 0.8705505632961241,
         0.9330329915368074, 0.2871745887492587, 0.2871745887492587, 0.5358867312681466},
        {"ring of preset 4 at its outer equator: (1.5 + 1)/1.75", preset(4), 0.0, 0.0, 10.0 / 7.0, 0.0, 0.0, 1.75, 0.0,
         0.0},
        {"exponents 4: a zero term under the negative normal exponent stays 0", preset(2), 0.0, 0.0, 1.0, 0.0, 0.0, 1.0,
         0.0, 0.0},
    };
    for (const Case& k : cases) {
        ShapeFixture f(k.settings);
        // Writes the corner for (u, v) with texture parameters 0.25 and 0.5 at double 3 of
        // positions and normals and at double 2 of texture coordinates, as the reads below show.
        evaluateSuperQuadricVertex(f.shape, k.u, k.v, 0.25, 0.5, 3, 2);
        const double expected[6] = {k.x, k.y, k.z, k.nx, k.ny, k.nz};
        // The doubles before these stay NaN, so a write to the wrong index would show as a
        // mismatch.
        const double actual[6]
            = {f.vertices[3], f.vertices[4], f.vertices[5], f.normals[3], f.normals[4], f.normals[5]};
        for (int a = 0; a < 6; ++a)
            EXPECT_NEAR(expected[a], actual[a], 1e-12) << k.name << " component " << a;
        // (texV, 1 - texU)
        EXPECT_EQ(0.5, f.texCoords[2]) << k.name;
        EXPECT_EQ(0.75, f.texCoords[3]) << k.name;
    }
}

TEST(SuperQuadric, ExponentZeroFlattensTermsToTheirSign)
{
    // Preset 1 has exponent 0 in u, so the z term becomes the sign of sin u: -1, 0 or 1 exactly.
    ShapeFixture boxLike(preset(1, 5));
    boxLike.generateAll();
    for (std::size_t i = 2; i < boxLike.vertices.size(); i += 3) {
        const double z = boxLike.vertices[i];
        EXPECT_TRUE(z == -1.0 || z == 0.0 || z == 1.0) << "z " << z << " at " << i;
    }

    // Preset 6 has exponent 0 in v, so x and y become cos u times the signs of cos v and sin v,
    // equal in size.
    ShapeFixture diagonal(preset(6, 5));
    diagonal.generateAll();
    for (std::size_t i = 0; i < diagonal.vertices.size(); i += 3) {
        // Five columns over ±pi reach neither a zero sine nor a zero cosine.
        const double x = diagonal.vertices[i];
        const double y = diagonal.vertices[i + 1];
        const double z = diagonal.vertices[i + 2];
        EXPECT_EQ(std::fabs(x), std::fabs(y)) << i;
        EXPECT_NEAR(1.0, x * x + z * z, 1e-12) << i; // |x| = cos u, z = sin u
    }
}

TEST(SuperQuadric, RingWithUnitParametersHasOuterRadiusOneAndHalfHeightOneHalf)
{
    SuperQuadricSettings ring;
    ring.kind = SUPERTOROID;
    ring.a4 = 1.0;
    ring.uMin = -pi;
    ring.uMax = pi;
    // Sixteen steps over ±pi are 2pi/16, an exact power-of-two scaling of pi, so u grid points
    // land exactly on 0 and ±pi/2, where the maxima occur.
    ring.uSegments = 16;
    ring.vSegments = 16;
    ShapeFixture f(ring);
    f.generateAll();
    double outer = 0.0;
    double height = 0.0;
    for (std::size_t i = 0; i < f.vertices.size(); i += 3) {
        outer = std::max(outer, std::hypot(f.vertices[i], f.vertices[i + 1]));
        height = std::max(height, std::fabs(f.vertices[i + 2]));
    }
    // A unit-parameter ring reaches radius 1 at its outer equator and height 0.5 at its top.
    EXPECT_NEAR(1.0, outer, 1e-12);
    EXPECT_NEAR(0.5, height, 1e-12);
}

TEST(SuperQuadric, CellsHoldTheirSixCornersInWindingOrder)
{
    // The unit sphere on a 3 x 3 grid: rows at latitudes -90, -30, 30 and 90
    // degrees, columns at longitudes -180, -60, 60 and 180, so every grid
    // point is known by heart (h = sqrt(3)/2). Its normals equal its points.
    const double h = 0.8660254037844386;
    const Vector grid[4][4] = {
        {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
        {{-h, 0, -0.5}, {h / 2, -0.75, -0.5}, {h / 2, 0.75, -0.5}, {-h, 0, -0.5}},
        {{-h, 0, 0.5}, {h / 2, -0.75, 0.5}, {h / 2, 0.75, 0.5}, {-h, 0, 0.5}},
        {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
    };
    // Texture ranges 0..3, so a texture coordinate names its corner: first
    // component the column, second one minus the row.
    struct Case {
        const char* name;
        bool reverse;
        int corners[6][2]; // (row, column) offsets from the cell: 0 low, 1 high
    };
    // Reverse winding writes (u high, v high), (u high, v low), (u low, v low), then (u low, v
    // high), (u high, v high), (u low, v low). Forward winding writes (u low, v low), (u high, v
    // low), (u high, v high), then (u low, v low), (u high, v high), (u low, v high).
    const Case cases[] = {
        {"reverse winding", true, {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 0}}},
        {"forward winding", false, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}},
    };
    for (const Case& k : cases) {
        // Default settings evaluate the unit sphere over the ranges the grid table assumes.
        SuperQuadricSettings s;
        s.uSegments = 3;
        s.vSegments = 3;
        s.texU1 = 3.0;
        s.texV1 = 3.0;
        SuperQuadricOptions o = ShapeFixture::withEverything();
        o.reverseWinding = k.reverse;
        ShapeFixture f(s, o);
        f.generateAll();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int corner = 0; corner < 6; ++corner) {
                    const int row = r + k.corners[corner][0];
                    const int column = c + k.corners[corner][1];
                    // Cells are 18 position doubles and 12 texture doubles, row after row of 3
                    // cells. For example, cell (1, 2) corner 4 starts at position double 18 * 5 +
                    // 12 = 102 and texture double 12 * 5 + 8 = 68.
                    const std::size_t vertex = static_cast<std::size_t>(18 * (3 * r + c) + 3 * corner);
                    const std::size_t tex = static_cast<std::size_t>(12 * (3 * r + c) + 2 * corner);
                    const std::string where = std::string(k.name) + " cell " + std::to_string(r) + ","
                                              + std::to_string(c) + " corner " + std::to_string(corner);
                    EXPECT_NEAR(column, f.texCoords[tex], 1e-12) << where;
                    EXPECT_NEAR(1.0 - row, f.texCoords[tex + 1], 1e-12) << where;
                    // The single-precision pi moves the grid by about 1e-7.
                    const Vector& expected = grid[row][column];
                    for (std::size_t a = 0; a < 3; ++a) {
                        EXPECT_NEAR(expected[a], f.vertices[vertex + a], 1e-6) << where;
                        EXPECT_NEAR(expected[a], f.normals[vertex + a], 1e-6) << where;
                    }
                }
    }
}

TEST(SuperQuadric, RowsAreWrittenOnlyInsideTheirRange)
{
    ShapeFixture f(preset(3));
    // An inverted range and an empty range must both write nothing.
    f.generate(2, 1);
    f.generate(1, 1);
    EXPECT_TRUE(std::all_of(f.vertices.begin(), f.vertices.end(), [](double x) { return std::isnan(x); }));

    f.generate(1, 2);
    const std::size_t rowDoubles = 18 * 3;
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        // Row 1 alone: position doubles 54..107 and texture doubles 36..71.
        const bool inRow = i / rowDoubles == 1;
        EXPECT_EQ(inRow, !std::isnan(f.vertices[i])) << i;
        EXPECT_EQ(inRow, !std::isnan(f.normals[i])) << i;
    }
    for (std::size_t i = 0; i < f.texCoords.size(); ++i)
        EXPECT_EQ(i / (12 * 3) == 1, !std::isnan(f.texCoords[i])) << i;
}

TEST(SuperQuadric, RowsStartingAnywhereMatchTheWholeShapeBitForBit)
{
    ShapeFixture whole(preset(0, 38));
    whole.generateAll();
    ShapeFixture pieces(preset(0, 38));
    // Chunks of 5 rows, the last one clipped to 35..37. Byte equality shows that a row's values
    // depend only on its own index, never on rows generated earlier in the same call.
    for (std::int32_t first = 0; first < 38; first += 5)
        pieces.generate(first, std::min(first + 5, 38));
    EXPECT_EQ(0, std::memcmp(whole.vertices.data(), pieces.vertices.data(), whole.vertices.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(whole.normals.data(), pieces.normals.data(), whole.normals.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(whole.texCoords.data(), pieces.texCoords.data(), whole.texCoords.size() * sizeof(double)));
}

TEST(SuperQuadric, OptionsLeaveNormalsAndTextureCoordinatesUnwritten)
{
    // Default options generate positions only.
    SuperQuadricOptions positionsOnly;
    ShapeFixture f(preset(0), positionsOnly);
    f.generateAll();
    EXPECT_FALSE(std::isnan(f.vertices.back()));
    EXPECT_TRUE(std::all_of(f.normals.begin(), f.normals.end(), [](double x) { return std::isnan(x); }));
    EXPECT_TRUE(std::all_of(f.texCoords.begin(), f.texCoords.end(), [](double x) { return std::isnan(x); }));
}

namespace {

// One triangle at positions 0, 3 and 6 of a shape, with normals that the
// shrink step must leave alone. Its centroid is (1, 1, 2), half the sum of
// its corners (1.5, 1.5, 3).
struct Triangle {
    SuperQuadricSettings settings;
    SuperQuadricOptions options;
    // Corners (0, 0, 0), (3, 0, 0) and (0, 3, 6), at double offsets 0, 3 and 6.
    std::vector<double> vertices = {0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 3.0, 6.0};
    std::vector<double> normals = {7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0};
    SuperQuadricShape shape;

    Triangle(double factor, bool explode)
    {
        options.shrink = true;
        options.shrinkFactor = factor;
        options.explode = explode;
        shape.vertices = vertices.data();
        shape.normals = normals.data();
        shape.settings = &settings;
        shape.options = &options;
    }
    // The three arguments are the double offsets of the corners.
    void shrink() { shrinkTriangle(shape, 0, 3, 6); }
};

} // namespace

TEST(SuperQuadric, ShrinkScalesEachCornerAboutTheReferencePoint)
{
    struct Case {
        const char* name;
        double factor;
        bool explode;
        double corners[9]; // before the explosion jitter of 0..0.1
    };
    // For factor 0.5, corner (3, 0, 0) moves halfway to the centroid (1, 1, 2), giving (2, 0.5,
    // 1). With explosion the reference point is (1.5, 1.5, 3), so (0, 0, 0) goes to (0.75, 0.75,
    // 1.5).
    const Case cases[] = {
        {"factor 1 keeps the corners", 1.0, false, {0, 0, 0, 3, 0, 0, 0, 3, 6}},
        {"factor one half moves them halfway to the centroid", 0.5, false, {0.5, 0.5, 1, 2, 0.5, 1, 0.5, 2, 4}},
        {"factor one quarter", 0.25, false, {0.75, 0.75, 1.5, 1.5, 0.75, 1.5, 0.75, 1.5, 3}},
        {"factor 0 collapses them onto the centroid", 0.0, false, {1, 1, 2, 1, 1, 2, 1, 1, 2}},
        {"explosion scales about half the sum", 0.5, true, {0.75, 0.75, 1.5, 2.25, 0.75, 1.5, 0.75, 2.25, 4.5}},
        {"explosion with factor 0 collapses onto half the sum", 0.0, true, {1.5, 1.5, 3, 1.5, 1.5, 3, 1.5, 1.5, 3}},
    };
    for (const Case& k : cases) {
        Triangle t(k.factor, k.explode);
        t.shrink();
        // Jitter only comes with explosion, so otherwise the bound is tight on both sides.
        const double jitter = k.explode ? 0.1 : 0.0;
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_GE(t.vertices[i] - k.corners[i], -1e-12) << k.name << " " << i;
            EXPECT_LE(t.vertices[i] - k.corners[i], jitter + 1e-12) << k.name << " " << i;
        }
        EXPECT_EQ(std::vector<double>(9, 7.0), t.normals) << k.name;
    }

    Triangle unchanged(1.0, false);
    const std::vector<double> original = unchanged.vertices;
    unchanged.shrink();
    // Factor 1 may not even introduce rounding.
    EXPECT_EQ(original, unchanged.vertices) << "factor 1 must keep every bit";
}

TEST(SuperQuadric, ExplosionJitterLiesInZeroToOneTenthAndFollowsTheCornerOrder)
{
    // The offsets are successive rand() draws, P1.x, P1.y, P1.z, P2.x, ...,
    // each scaled by one common factor.
    std::srand(1234);
    int draws[9];
    for (int& draw : draws)
        draw = std::rand();
    // Reseeding replays the same draws inside shrink, so each offset is a common scale times the
    // matching recorded draw.
    std::srand(1234);
    Triangle t(1.0, true);
    const std::vector<double> original = t.vertices;
    t.shrink();
    // Scaling from the largest draw keeps the relative rounding of the derived scale smallest.
    const std::size_t largestDraw = static_cast<std::size_t>(std::max_element(draws, draws + 9) - draws);
    const double scale = (t.vertices[largestDraw] - original[largestDraw]) / draws[largestDraw];
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(scale * draws[i], t.vertices[i] - original[i], 1e-12) << i;

    double smallest = 1.0;
    double largest = 0.0;
    // Without reseeding, 2000 triangles give 18000 offsets, enough to approach both ends of
    // 0..0.1.
    for (int round = 0; round < 2000; ++round) {
        Triangle many(1.0, true);
        many.shrink();
        for (std::size_t i = 0; i < 9; ++i) {
            const double jitter = many.vertices[i] - original[i];
            smallest = std::min(smallest, jitter);
            largest = std::max(largest, jitter);
        }
    }
    EXPECT_GE(smallest, 0.0);
    EXPECT_LE(largest, 0.1 + 1e-12);
    EXPECT_GT(largest, 0.09) << "the offsets should spread over the whole range";
    EXPECT_LT(smallest, 0.01);
}

TEST(SuperQuadric, GenerationShrinksEachTriangleAfterItsThirdCorner)
{
    // Shrinking by one half about the centroid keeps the centroid and halves
    // every edge of each triangle; normals and texture coordinates stay.
    SuperQuadricOptions plain = ShapeFixture::withEverything();
    plain.reverseWinding = true;
    SuperQuadricOptions shrunk = plain;
    shrunk.shrink = true;
    shrunk.shrinkFactor = 0.5;
    // Preset 3 is the octahedron; both shapes share every option except the shrink.
    ShapeFixture a(preset(3), plain);
    ShapeFixture b(preset(3), shrunk);
    a.generateAll();
    b.generateAll();
    for (std::size_t triangle = 0; triangle < a.vertices.size(); triangle += 9)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t i = triangle + axis;
            // An unchanged sum of corners means an unchanged centroid.
            EXPECT_NEAR(a.vertices[i] + a.vertices[i + 3] + a.vertices[i + 6],
                        b.vertices[i] + b.vertices[i + 3] + b.vertices[i + 6], 1e-12)
                << "triangle " << triangle / 9;
            for (std::size_t to : {3u, 6u})
                EXPECT_NEAR(0.5 * (a.vertices[i + to] - a.vertices[i]), b.vertices[i + to] - b.vertices[i], 1e-12)
                    << "triangle " << triangle / 9 << " edge to " << to / 3;
        }
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.texCoords, b.texCoords);
}
