#include "geometry/SuperQuadric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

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

    explicit ShapeFixture(const SuperQuadricSettings& s, const SuperQuadricOptions& o = withEverything())
        : settings(s), options(o)
    {
        const std::size_t doubles = superQuadricVertexDoubles(settings.uSegments, settings.vSegments);
        vertices.assign(doubles, unset);
        normals.assign(doubles, unset);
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

    double du() const { return (settings.uMax - settings.uMin) / settings.uSegments; }
    double dv() const { return (settings.vMax - settings.vMin) / settings.vSegments; }
    double dTexU() const { return (settings.texU1 - settings.texU0) / settings.uSegments; }
    double dTexV() const { return (settings.texV1 - settings.texV0) / settings.vSegments; }

    void generate(std::int32_t firstRow, std::int32_t lastRow)
    {
        generateSuperQuadricRows(shape, firstRow, lastRow, du(), dv(), dTexU(), dTexV());
    }
    void generateAll() { generate(0, settings.uSegments); }
};

SuperQuadricSettings preset(int index, std::int32_t segments = 3)
{
    return *makeSuperQuadricPreset(index, segments, segments);
}

// The surface and normal equations, written out once per family.
struct Corner {
    double position[3];
    double normal[3];
};

double S(double x, double p) { return signedPower(x, p); }

Corner closedForm(const SuperQuadricSettings& s, double u, double v)
{
    const double f1 = 2.0 - s.e1;
    const double f2 = 2.0 - s.e2;
    switch (s.kind) {
    case 0:
        return {{s.a1 * S(std::cos(u), s.e1) * S(std::cos(v), s.e2), s.a2 * S(std::cos(u), s.e1) * S(std::sin(v), s.e2),
                 s.a3 * S(std::sin(u), s.e1)},
                {S(std::cos(u), f1) * S(std::cos(v), f2) / s.a1, S(std::cos(u), f1) * S(std::sin(v), f2) / s.a2,
                 S(std::sin(u), f1) / s.a3}};
    case 1:
        return {{s.a1 * S(std::cosh(u), s.e1) * S(std::cos(v), s.e2),
                 s.a2 * S(std::cosh(u), s.e1) * S(std::sin(v), s.e2), s.a3 * S(std::sinh(u), s.e1)},
                {S(std::cosh(u), f1) * S(std::cos(v), f2) / s.a1, S(std::cosh(u), f1) * S(std::sin(v), f2) / s.a2,
                 S(std::sinh(u), f1) / s.a3}};
    case 2:
        return {{s.a1 * S(std::cosh(u), s.e1) * S(std::cosh(v), s.e2),
                 s.a2 * S(std::cosh(u), s.e1) * S(std::sinh(v), s.e2), s.a3 * S(std::sinh(u), s.e1)},
                {S(std::cosh(u), f1) * S(std::cosh(v), f2) / s.a1, S(std::cosh(u), f1) * S(std::sinh(v), f2) / s.a2,
                 S(std::sinh(u), f1) / s.a3}};
    default: {
        const double R = s.a4 + S(std::cos(u), s.e1);
        const double kx = 1.0 / (s.a1 + s.a4);
        const double ky = 1.0 / (s.a2 + s.a4);
        const double kz = 1.0 / (s.a3 + s.a4);
        return {{kx * R * S(std::cos(v), s.e2), ky * R * S(std::sin(v), s.e2), kz * S(std::sin(u), s.e1)},
                {S(std::cos(u), f1) * S(std::cos(v), f2) / kx, S(std::cos(u), f1) * S(std::sin(v), f2) / ky,
                 S(std::sin(u), f1) / kz}};
    }
    }
}

void expectNear(double expected, double actual, const std::string& what)
{
    EXPECT_NEAR(expected, actual, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace

TEST(SuperQuadric, SinglePrecisionPiLeavesCosineOfTheHalfTurnSlightlyNegative)
{
    EXPECT_EQ(3.1415927410125732, pi);
    EXPECT_EQ(1.5707963705062866, preset(0).uMax);
    EXPECT_LT(std::cos(pi * 0.5), 0.0);
    EXPECT_NEAR(-4.37e-8, std::cos(pi * 0.5), 1e-10);
}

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
    for (int outside : {12, 99, -1}) {
        const auto s = makeSuperQuadricPreset(outside, 7, 9);
        EXPECT_EQ(1.2, s->a1) << outside;
        EXPECT_EQ(0, s->kind) << outside;
    }
}

TEST(SuperQuadric, EveryPresetCornerMatchesTheClosedForm)
{
    // Inside the range, on the pole rows and where a trigonometric term is
    // exactly zero (v = 0).
    const double us[] = {-0.5, 0.0, 0.3, 1.0};
    const double vs[] = {-2.5, -0.7, 0.0, 0.4, 1.9};
    for (int p = 0; p < kSuperQuadricPresetCount; ++p) {
        ShapeFixture f(preset(p));
        std::vector<double> uSamples(std::begin(us), std::end(us));
        uSamples.push_back(f.settings.uMin);
        uSamples.push_back(f.settings.uMax);
        for (double u : uSamples)
            for (double v : vs) {
                evaluateSuperQuadricVertex(f.shape, u, v, 0.25, 0.75, 3, 2);
                const Corner expected = closedForm(f.settings, u, v);
                const std::string where =
                    "preset " + std::to_string(p) + " u " + std::to_string(u) + " v " + std::to_string(v);
                for (int a = 0; a < 3; ++a) {
                    expectNear(expected.position[a], f.vertices[3 + a], where + " position " + std::to_string(a));
                    expectNear(expected.normal[a], f.normals[3 + a], where + " normal " + std::to_string(a));
                    EXPECT_FALSE(std::isnan(f.normals[3 + a])) << where;
                }
                EXPECT_EQ(0.75, f.texCoords[2]) << where;
                EXPECT_EQ(0.75, f.texCoords[3]) << where;
            }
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
    const Case cases[] = {
        {"sphere of radius 1.2 on its equator", preset(0), 0.0, 0.0, 1.2, 0.0, 0.0, 1 / 1.2, 0.0, 0.0},
        {"sphere on the south pole row: x is tiny and negative", preset(0), -pi * 0.5, 0.0, 1.2 * c, 0.0, -1.2 * s,
         c / 1.2, 0.0, -s / 1.2},
        {"exponent 0 in u turns the pole row's tiny cosine into -1", preset(1), pi * 0.5, 0.3, -std::cos(0.3),
         -std::sin(0.3), 1.0, -c * c * std::cos(0.3), -c * c * std::sin(0.3), s * s},
        {"exponent 0 in v puts the corner on a diagonal", preset(6), 0.3, 2.0, -std::cos(0.3), std::cos(0.3),
         std::sin(0.3), -std::cos(0.3) * std::cos(2.0) * std::cos(2.0),
         std::cos(0.3) * std::sin(2.0) * std::sin(2.0), std::sin(0.3)},
        {"ring of outer radius 1 at its outer equator", ringOfRadiusOne, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0},
        {"ring on its top circle: height 0.5", ringOfRadiusOne, pi * 0.5, pi * 0.5, 0.5 * (1.0 + c) * c,
         0.5 * (1.0 + c) * s, 0.5 * s, 2.0 * c * c, 2.0 * c * s, 2.0 * s},
        {"hyperboloid of two sheets at its vertex", preset(11), 0.0, 0.0, 0.25, 0.0, 0.0, 4.0, 0.0, 0.0},
        {"hyperboloid of one sheet on its waist", preset(10), 0.0, pi * 0.5, 0.45 * c, 0.45 * s, 0.0, c / 0.45,
         s / 0.45, 0.0},
        {"hyperboloid of two sheets keeps the signs of sinh", preset(11), -1.0, -0.5,
         0.25 * std::cosh(-1.0) * std::cosh(-0.5), 0.25 * std::cosh(-1.0) * std::sinh(-0.5), 0.25 * std::sinh(-1.0),
         std::cosh(-1.0) * std::cosh(-0.5) / 0.25, std::cosh(-1.0) * std::sinh(-0.5) / 0.25,
         std::sinh(-1.0) / 0.25},
    };
    for (const Case& k : cases) {
        ShapeFixture f(k.settings);
        evaluateSuperQuadricVertex(f.shape, k.u, k.v, 0.0, 0.0, 0, 0);
        const double expected[6] = {k.x, k.y, k.z, k.nx, k.ny, k.nz};
        const double actual[6] = {f.vertices[0], f.vertices[1], f.vertices[2],
                                  f.normals[0],  f.normals[1],  f.normals[2]};
        for (int a = 0; a < 6; ++a)
            EXPECT_NEAR(expected[a], actual[a], 1e-12) << k.name << " component " << a;
    }
}

TEST(SuperQuadric, ExponentZeroFlattensTermsToTheirSign)
{
    ShapeFixture boxLike(preset(1, 5));
    boxLike.generateAll();
    for (std::size_t i = 2; i < boxLike.vertices.size(); i += 3) {
        const double z = boxLike.vertices[i];
        EXPECT_TRUE(z == -1.0 || z == 0.0 || z == 1.0) << "z " << z << " at " << i;
    }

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
    EXPECT_NEAR(1.0, outer, 1e-12);
    EXPECT_NEAR(0.5, height, 1e-12);
}

TEST(SuperQuadric, CellsHoldTheirSixCornersInWindingOrder)
{
    // A 3 x 3 grid with texture ranges chosen so that a texture coordinate
    // names its corner: first component the column edge, second the row edge.
    struct Case {
        const char* name;
        bool reverse;
        int corners[6][2]; // (u edge, v edge) offsets from the cell: 0 low, 1 high
    };
    const Case cases[] = {
        {"reverse winding", true, {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 0}}},
        {"forward winding", false, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}},
    };
    for (const Case& k : cases) {
        SuperQuadricSettings s = preset(0);
        s.texU0 = 0.0;
        s.texU1 = 3.0;
        s.texV0 = 0.0;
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
                    const std::size_t vertex = 18 * (3 * r + c) + 3 * corner;
                    const std::size_t tex = 12 * (3 * r + c) + 2 * corner;
                    const std::string where = std::string(k.name) + " cell " + std::to_string(r) + "," +
                        std::to_string(c) + " corner " + std::to_string(corner);
                    EXPECT_NEAR(column, f.texCoords[tex], 1e-12) << where;
                    EXPECT_NEAR(1.0 - row, f.texCoords[tex + 1], 1e-12) << where;
                    const Corner expected =
                        closedForm(s, s.uMin + row * f.du(), s.vMin + column * f.dv());
                    for (int a = 0; a < 3; ++a) {
                        expectNear(expected.position[a], f.vertices[vertex + a], where);
                        expectNear(expected.normal[a], f.normals[vertex + a], where);
                    }
                }
    }
}

TEST(SuperQuadric, RowsAreWrittenOnlyInsideTheirRange)
{
    ShapeFixture f(preset(3));
    f.generate(2, 1);
    f.generate(1, 1);
    EXPECT_TRUE(std::all_of(f.vertices.begin(), f.vertices.end(), [](double x) { return std::isnan(x); }));

    f.generate(1, 2);
    const std::size_t rowDoubles = 18 * 3;
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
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
    for (std::int32_t first = 0; first < 38; first += 5)
        pieces.generate(first, std::min(first + 5, 38));
    EXPECT_EQ(0, std::memcmp(whole.vertices.data(), pieces.vertices.data(), whole.vertices.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(whole.normals.data(), pieces.normals.data(), whole.normals.size() * sizeof(double)));
    EXPECT_EQ(0,
              std::memcmp(whole.texCoords.data(), pieces.texCoords.data(), whole.texCoords.size() * sizeof(double)));
}

TEST(SuperQuadric, OptionsLeaveNormalsAndTextureCoordinatesUnwritten)
{
    SuperQuadricOptions positionsOnly;
    ShapeFixture f(preset(0), positionsOnly);
    f.generateAll();
    EXPECT_FALSE(std::isnan(f.vertices.back()));
    EXPECT_TRUE(std::all_of(f.normals.begin(), f.normals.end(), [](double x) { return std::isnan(x); }));
    EXPECT_TRUE(std::all_of(f.texCoords.begin(), f.texCoords.end(), [](double x) { return std::isnan(x); }));
}

namespace {

// One triangle at positions 0, 3 and 6 of a shape, with a normal and texture
// coordinates that the shrink step must leave alone.
struct Triangle {
    SuperQuadricSettings settings;
    SuperQuadricOptions options;
    std::vector<double> vertices = {1.0, 2.0, 3.0, 4.0, -2.0, 0.5, -1.0, 0.0, 6.0};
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
    void shrink() { shrinkTriangle(shape, 0, 3, 6); }
};

} // namespace

TEST(SuperQuadric, ShrinkScalesEachCornerAboutTheReferencePoint)
{
    const std::vector<double> original = Triangle(1.0, false).vertices;
    const double centroid[3] = {4.0 / 3.0, 0.0, 9.5 / 3.0};
    const double halfSum[3] = {2.0, 0.0, 4.75};
    struct Case {
        const char* name;
        double factor;
        const double* reference;
    };
    const Case cases[] = {
        {"factor 1 keeps the corners", 1.0, centroid},
        {"factor one half moves them halfway to the centroid", 0.5, centroid},
        {"factor 0 collapses them onto the centroid", 0.0, centroid},
        {"factor one quarter", 0.25, centroid},
    };
    for (const Case& k : cases) {
        Triangle t(k.factor, false);
        t.shrink();
        for (std::size_t i = 0; i < 9; ++i) {
            const double reference = k.reference[i % 3];
            EXPECT_NEAR(reference + (original[i] - reference) * k.factor, t.vertices[i], 1e-12) << k.name << " " << i;
        }
        EXPECT_EQ(std::vector<double>(9, 7.0), t.normals) << k.name;
    }

    Triangle unchanged(1.0, false);
    unchanged.shrink();
    EXPECT_EQ(original, unchanged.vertices) << "factor 1 must keep every bit";

    // In explosion mode the reference point is half the sum of the corners.
    Triangle exploded(0.0, true);
    exploded.shrink();
    for (std::size_t i = 0; i < 9; ++i) {
        const double jitter = exploded.vertices[i] - halfSum[i % 3];
        EXPECT_GE(jitter, 0.0) << i;
        EXPECT_LE(jitter, 0.1) << i;
    }
}

TEST(SuperQuadric, ExplosionJitterLiesInZeroToOneTenthAndFollowsTheCornerOrder)
{
    // The offsets are drawn P1.x, P1.y, P1.z, P2.x, ... from rand().
    std::srand(1234);
    double expected[9];
    for (double& offset : expected)
        offset = std::rand() * 0.1 / RAND_MAX;
    std::srand(1234);
    Triangle t(1.0, true);
    const std::vector<double> original = t.vertices;
    t.shrink();
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(expected[i], t.vertices[i] - original[i], 1e-12) << i;

    double smallest = 1.0;
    double largest = 0.0;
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
    SuperQuadricOptions plain = ShapeFixture::withEverything();
    plain.reverseWinding = true;
    SuperQuadricOptions shrunk = plain;
    shrunk.shrink = true;
    shrunk.shrinkFactor = 0.5;
    ShapeFixture a(preset(3), plain);
    ShapeFixture b(preset(3), shrunk);
    a.generateAll();
    b.generateAll();
    for (std::size_t triangle = 0; triangle < a.vertices.size(); triangle += 9)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t i = triangle + axis;
            const double centroid = (a.vertices[i] + a.vertices[i + 3] + a.vertices[i + 6]) / 3.0;
            for (std::size_t corner = 0; corner < 9; corner += 3)
                EXPECT_NEAR(centroid + (a.vertices[i + corner] - centroid) * 0.5, b.vertices[i + corner], 1e-12)
                    << "triangle " << triangle / 9;
        }
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.texCoords, b.texCoords);
}
