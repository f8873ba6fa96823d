#pragma once
// The default assets of the run directory, generated rather than shipped:
// the Heighway dragon tube (Models/dragon.ply), a torus of quads, a sphere
// with vertex colours, the model list naming those three, a small model of
// faces of every corner count for the validation, and the scene texture
// (Textures/texture.png).

#include "MeshFiles.h"
#include "PngEncoder.h"

#include <array>
#include <string>
#include <vector>

using PathPoint = std::array<float, 2>;

// The lattice points of the Heighway dragon after the given number of
// folds: 2^iterations unit segments, starting at the origin along +x.
std::vector<PathPoint> heighwayDragonPath(int iterations);

// Chaikin corner cutting, keeping both end points: each round replaces every
// segment by its points at one and three quarters. On the dragon the cut
// corners keep the two passes through a shared lattice point 0.35 apart.
std::vector<PathPoint> cutCorners(const std::vector<PathPoint>& path, int rounds);

// A closed tube of the given radius around a planar path: one ring of
// `sides` vertices per path point, quads split into outward-facing
// triangles, and a fan closing each end.
GeneratedMesh sweepTube(const std::vector<PathPoint>& path, float radius, int sides);

struct DragonParameters {
    int iterations = 9;
    int cornerCuttingRounds = 3;
    float radius = 0.16f;
    int sides = 30;
};

// The dragon tube, centred on the origin in the z = 0 plane; about 250 000
// triangles with the default parameters.
GeneratedMesh dragonModel(const DragonParameters& parameters = {});

// A torus of quads around the z axis.
GeneratedMesh quadTorus(float majorRadius, float minorRadius, int around, int tube);

// A triangulated sphere whose vertex colours follow its normals.
GeneratedMesh coloredSphere(std::array<float, 3> center, float radius, int slices, int stacks);

// Flat convex faces of 3, 4, 5, 6 and 8 corners, one regular polygon in
// each cell of a grid in the z = 0 plane (cells 1 apart, centred on the
// origin), each tilted by its own angle, at most 30 degrees about x and y,
// so that every face still looks at +z; vertex colours of a hue per face.
// The corner counts take turns along the face list, so the faces of one
// count lie apart across the grid and between faces of the others (with 6
// columns, on diagonals); each row is an object of its own. Fills the caching methods' polygon draws that a
// model of triangles never reaches.
GeneratedMesh primitiveTiles(int columns, int rows);

// 512 x 512: a hue wheel around the centre, a checkerboard, a white grid and
// dark rings, so texturing and sphere mapping are obvious at a glance.
PngImage defaultTexture();

// The file names the generator writes under Models/ and the model list text.
extern const char* const dragonFileName;
extern const char* const quadTorusFileName;
extern const char* const coloredSphereFileName;
extern const char* const primitiveTilesFileName;
std::string defaultModelListText();

// Writes Models/ and Textures/ under runDirectory (creating them). False,
// with the reason, when a file cannot be written.
bool writeDefaultAssets(const std::string& runDirectory, std::string& error, const DragonParameters& dragon = {});
