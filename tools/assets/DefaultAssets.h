#pragma once
// The default assets of the run directory, generated rather than shipped:
// the Heighway dragon tube (Models/dragon.ply), a torus of quads, a sphere
// with vertex colours, the model list naming all three, and the scene
// texture (Textures/texture.png).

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

// 512 x 512: a hue wheel around the centre, a checkerboard, a white grid and
// dark rings, so texturing and sphere mapping are obvious at a glance.
PngImage defaultTexture();

// The file names the generator writes under Models/ and the model list text.
extern const char* const dragonFileName;
extern const char* const quadTorusFileName;
extern const char* const coloredSphereFileName;
std::string defaultModelListText();

// Writes Models/ and Textures/ under runDirectory (creating them). False,
// with the reason, when a file cannot be written.
bool writeDefaultAssets(const std::string& runDirectory, std::string& error, const DragonParameters& dragon = {});
