#pragma once
// Superquadric surfaces (superellipsoids, hyperboloids of one and two
// sheets, supertoroids) written as non-indexed triangle lists of doubles into
// storage the caller owns: per parameter cell two triangles, six separately
// evaluated corners. Different rows of one shape may be generated at the same
// time from several threads.

#include <cstddef>
#include <cstdint>
#include <memory>

// The single-precision value of pi widened to double. Every parameter range
// is built from it, so cos(pi/2) on the pole rows is a tiny negative number
// rather than zero, as the shapes have always been drawn.
constexpr double kSuperQuadricPi = static_cast<double>(3.14159265358979323846f);
static_assert(kSuperQuadricPi == 3.1415927410125732, "single-precision pi");

// Surface families; any value of `kind` beyond these is a supertoroid.
enum SuperQuadricKind : std::int32_t {
    SUPERELLIPSOID = 0,
    HYPERBOLOID_ONE_SHEET = 1,
    HYPERBOLOID_TWO_SHEETS = 2,
    SUPERTOROID = 3,
};

// The parameters of one shape.
struct SuperQuadricSettings {
    std::int32_t kind = SUPERELLIPSOID;
    double a1 = 1.0; // extent along x
    double a2 = 1.0; // extent along y
    double a3 = 1.0; // extent along z
    double a4 = 2.0; // ring radius (supertoroid only)
    double e1 = 1.0; // exponent of the u (latitude) terms
    double e2 = 1.0; // exponent of the v (longitude) terms
    double uMin = -kSuperQuadricPi * 0.5;
    double uMax = kSuperQuadricPi * 0.5;
    double vMin = -kSuperQuadricPi;
    double vMax = kSuperQuadricPi;
    std::int32_t uSegments = 8; // rows
    std::int32_t vSegments = 8; // columns
    double texU0 = 0.0;
    double texU1 = 1.0;
    double texV0 = 0.0;
    double texV1 = 1.0;
};

// How one shape is written.
struct SuperQuadricOptions {
    bool reverseWinding = false;
    bool generateNormals = false;
    bool generateTexCoords = false;
    bool shrink = false;
    double shrinkFactor = 1.0;
    bool explode = false;
};

// Where one shape is written and with which parameters; owns nothing.
// Positions and normals take 3 doubles per vertex, texture coordinates 2, so
// a shape whose positions start at double offset k in shared arrays has its
// texture coordinates at 2k/3.
struct SuperQuadricShape {
    double* vertices = nullptr;
    double* normals = nullptr;
    double* texCoords = nullptr;
    const SuperQuadricSettings* settings = nullptr;
    std::int32_t kind = SUPERELLIPSOID; // the generator dispatches on this copy
    const SuperQuadricOptions* options = nullptr;
    // Workers sharing the rows of this shape; the last of them also takes the
    // rows left over by the even split.
    std::uint32_t workerCount = 1;
};

// Doubles one shape needs in the position (and in the normal) array; the
// texture-coordinate array needs two thirds of it.
std::size_t superQuadricVertexDoubles(std::int32_t uSegments, std::int32_t vSegments);

// sign(x)·|x|^p with sign(0) = 0, so S(0, p) is 0 for every p (also p < 0,
// where |0|^p would be infinite and the normal would turn into NaN).
double signedPower(double x, double p);

// The twelve preset shapes (0..11) of the Super Quadrics Tests grid; any
// other index gives preset 0.
constexpr int kSuperQuadricPresetCount = 12;
std::unique_ptr<SuperQuadricSettings> makeSuperQuadricPreset(int presetIndex, std::int32_t uSegments,
                                                             std::int32_t vSegments);

// Fills rows firstRow <= r < lastRow. The steps are computed once by the
// caller: du = (uMax - uMin)/uSegments, dv, dTexU and dTexV likewise.
void generateSuperQuadricRows(const SuperQuadricShape& shape, std::int32_t firstRow, std::int32_t lastRow, double du,
                              double dv, double dTexU, double dTexV);

// Writes one corner: position (and normal) at double index vertexIndex, the
// texture coordinate (texV, 1 - texU) at texIndex.
void evaluateSuperQuadricVertex(const SuperQuadricShape& shape, double u, double v, double texU, double texV,
                                std::size_t vertexIndex, std::size_t texIndex);

// Scales the triangle whose positions start at i0, i1, i2 about its centroid
// by the shrink factor; in explosion mode about 1.5 times the centroid, with
// a random offset of 0..0.1 added to each coordinate.
void shrinkTriangle(const SuperQuadricShape& shape, std::size_t i0, std::size_t i1, std::size_t i2);
