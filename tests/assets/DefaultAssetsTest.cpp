#include "DefaultAssets.h"

#include "AssetFixtures.h"
#include "assets/ModelImport.h"
#include "assets/ModelLoaderDescriptor.h"

#include <IL/il.h>
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

using asset_fixtures::captureStdout;
using asset_fixtures::TemporaryDirectory;

namespace {

// Empty when every edge of the mesh is shared by exactly two faces that run
// through it in opposite directions (closed and consistently oriented);
// otherwise a description of the first edge that is not.
std::string openOrFlippedEdge(const GeneratedMesh& mesh)
{
    std::unordered_map<std::uint64_t, int> directed;
    const auto key = [](std::uint32_t from, std::uint32_t to) { return (std::uint64_t(from) << 32) | to; };
    for (const auto& face : mesh.faces)
        for (std::size_t i = 0; i < face.size(); ++i)
            ++directed[key(face[i], face[(i + 1) % face.size()])];
    for (const auto& [edge, count] : directed) {
        const std::uint32_t from = std::uint32_t(edge >> 32), to = std::uint32_t(edge);
        const auto reverse = directed.find(key(to, from));
        if (count != 1 || reverse == directed.end() || reverse->second != 1)
            return "edge " + std::to_string(from) + "-" + std::to_string(to);
    }
    return "";
}

TEST(HeighwayDragon, FoldsLeftLeftRightAndNeverRetracesAnEdge)
{
    const std::vector<PathPoint> start = heighwayDragonPath(2);
    EXPECT_EQ((std::vector<PathPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}}), start);

    const std::vector<PathPoint> path = heighwayDragonPath(9);
    ASSERT_EQ(513u, path.size());
    std::set<std::pair<PathPoint, PathPoint>> edges;
    std::map<PathPoint, int> visits;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        EXPECT_FLOAT_EQ(1.0f, std::hypot(path[i + 1][0] - path[i][0], path[i + 1][1] - path[i][1]));
        EXPECT_TRUE(edges.insert(std::minmax(path[i], path[i + 1])).second) << "segment " << i;
    }
    for (const PathPoint& p : path)
        EXPECT_LE(++visits[p], 2);
}

TEST(DragonModel, AboutAQuarterMillionTrianglesInAClosedTube)
{
    const DragonParameters parameters;
    const GeneratedMesh dragon = dragonModel(parameters);
    EXPECT_GE(dragon.faces.size(), 240000u);
    EXPECT_LE(dragon.faces.size(), 260000u);
    EXPECT_TRUE(dragon.colors.empty());
    for (const auto& face : dragon.faces)
        ASSERT_EQ(3u, face.size());
    EXPECT_EQ("", openOrFlippedEdge(dragon));

    std::array<float, 3> low = dragon.positions.front(), high = low;
    for (const auto& p : dragon.positions)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    EXPECT_NEAR(0.0f, low[0] + high[0], 1e-3f);
    EXPECT_NEAR(0.0f, low[1] + high[1], 1e-3f);
    EXPECT_NEAR(2 * parameters.radius, high[2] - low[2], 0.01f);
}

TEST(DragonModel, TheTubeNeverMeetsItself)
{
    // Two centre-line points closer than the tube's diameter must lie on the
    // same short stretch of path; otherwise two passes of the tube overlap.
    const DragonParameters parameters;
    const std::vector<PathPoint> path
        = cutCorners(heighwayDragonPath(parameters.iterations), parameters.cornerCuttingRounds);
    std::vector<float> along(path.size(), 0.0f);
    for (std::size_t i = 1; i < path.size(); ++i)
        along[i] = along[i - 1] + std::hypot(path[i][0] - path[i - 1][0], path[i][1] - path[i - 1][1]);

    const float diameter = 2 * parameters.radius;
    std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
    const auto cellOf = [diameter](const PathPoint& p) {
        return std::make_pair(int(std::floor(p[0] / diameter)), int(std::floor(p[1] / diameter)));
    };
    for (std::size_t i = 0; i < path.size(); ++i)
        cells[cellOf(path[i])].push_back(i);
    int overlaps = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto [cx, cy] = cellOf(path[i]);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto cell = cells.find({cx + dx, cy + dy});
                if (cell == cells.end())
                    continue;
                for (std::size_t j : cell->second)
                    if (j > i && std::hypot(path[j][0] - path[i][0], path[j][1] - path[i][1]) < diameter
                        && along[j] - along[i] > 1.0f)
                        ++overlaps;
            }
    }
    EXPECT_EQ(0, overlaps);
}

TEST(DefaultModels, TorusOfQuadsAndColouredSphereAreClosed)
{
    const GeneratedMesh torus = quadTorus(10.0f, 1.0f, 64, 16);
    EXPECT_EQ(64u * 16u, torus.faces.size());
    for (const auto& face : torus.faces)
        ASSERT_EQ(4u, face.size());
    EXPECT_EQ("", openOrFlippedEdge(torus));

    const GeneratedMesh sphere = coloredSphere({0, 0, 5}, 2.0f, 32, 16);
    EXPECT_EQ(sphere.positions.size(), sphere.colors.size());
    EXPECT_EQ("", openOrFlippedEdge(sphere));
}

// The validation's model: the corner counts the scenes draw as triangles,
// quads and polygons, each face on corners of its own (so the importer's
// smooth normals stay flat), convex, counter-clockwise and facing +z, and no
// two faces of one count next to each other in the face list.
TEST(DefaultModels, PrimitiveTilesAreSeparateConvexFacesOfEveryCornerCount)
{
    const GeneratedMesh tiles = primitiveTiles(6, 5);
    ASSERT_EQ(tiles.positions.size(), tiles.colors.size());
    // 30 cells, the five counts in turn: six of each.
    std::map<std::size_t, int> facesOfCount;
    std::map<std::uint32_t, std::size_t> faceOfCorner;
    for (std::size_t f = 0; f < tiles.faces.size(); ++f) {
        const auto& face = tiles.faces[f];
        ++facesOfCount[face.size()];
        if (f > 0) {
            EXPECT_NE(tiles.faces[f - 1].size(), face.size()) << "faces " << f - 1 << " and " << f;
        }
        const auto& p = tiles.positions;
        // Newell's normal: the face's plane and its side seen from +z.
        std::array<float, 3> normal = {0, 0, 0};
        for (std::size_t i = 0; i < face.size(); ++i) {
            const auto& a = p[face[i]];
            const auto& b = p[face[(i + 1) % face.size()]];
            normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
            normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
            normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        const float length = std::hypot(normal[0], normal[1], normal[2]);
        // Tilted at most 30 degrees about x and about y: cos 30 squared.
        EXPECT_GE(normal[2] / length, 0.75f - 1e-5f) << "face " << f;
        for (std::size_t i = 0; i < face.size(); ++i) {
            EXPECT_TRUE(faceOfCorner.emplace(face[i], f).second) << "face " << f << " shares corner " << face[i];
            const auto& a = p[face[i]];
            const auto& b = p[face[(i + 1) % face.size()]];
            const auto& c = p[face[(i + 2) % face.size()]];
            const std::array<float, 3> ab = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const std::array<float, 3> bc = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
            const std::array<float, 3> turn
                = {ab[1] * bc[2] - ab[2] * bc[1], ab[2] * bc[0] - ab[0] * bc[2], ab[0] * bc[1] - ab[1] * bc[0]};
            // Every corner turns the same way as the face: convex and flat.
            EXPECT_NEAR(1.0f,
                        (turn[0] * normal[0] + turn[1] * normal[1] + turn[2] * normal[2])
                            / (std::hypot(turn[0], turn[1], turn[2]) * length),
                        1e-4f)
                << "face " << f << " corner " << i;
        }
    }
    EXPECT_EQ((std::map<std::size_t, int>{{3, 6}, {4, 6}, {5, 6}, {6, 6}, {8, 6}}), facesOfCount);
    EXPECT_EQ((std::vector<std::size_t>{0, 6, 12, 18, 24}), tiles.objectStarts);
    // Cells 1 apart, corners 0.42 from their centre: 0.16 between faces.
    for (std::uint32_t i = 0; i < tiles.positions.size(); ++i)
        for (std::uint32_t j = i + 1; j < tiles.positions.size(); ++j)
            if (faceOfCorner[i] != faceOfCorner[j]) {
                EXPECT_GE(std::hypot(tiles.positions[i][0] - tiles.positions[j][0],
                                     tiles.positions[i][1] - tiles.positions[j][1]),
                          0.16f - 1e-5f)
                    << "corners " << i << " and " << j;
            }
}

class DefaultAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ilInit(); }
};

TEST_F(DefaultAssets, TextureDecodesToTheGeneratedPixels)
{
    const PngImage texture = defaultTexture();
    const std::vector<std::uint8_t> png = encodePng(texture);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ASSERT_TRUE(ilLoadL(IL_PNG, png.data(), ILuint(png.size())));
    EXPECT_EQ(512, ilGetInteger(IL_IMAGE_WIDTH));
    EXPECT_EQ(512, ilGetInteger(IL_IMAGE_HEIGHT));
    EXPECT_EQ(IL_RGB, ilGetInteger(IL_IMAGE_FORMAT));
    const std::uint8_t* data = ilGetData();
    EXPECT_TRUE(std::equal(texture.pixels.begin(), texture.pixels.end(), data));
    // Colourful, not a flat fill: at least a few hundred different colours.
    std::set<std::array<std::uint8_t, 3>> colours;
    for (std::size_t i = 0; i < texture.pixels.size(); i += 3)
        colours.insert({texture.pixels[i], texture.pixels[i + 1], texture.pixels[i + 2]});
    EXPECT_GT(colours.size(), 300u);
    ilDeleteImages(1, &image);
}

TEST_F(DefaultAssets, RunDirectoryFilesLoadAsTheSceneLoadsThem)
{
    TemporaryDirectory directory;
    std::string error;
    // A smaller dragon keeps the import quick; the full one is checked above.
    DragonParameters small;
    small.iterations = 5;
    ASSERT_TRUE(writeDefaultAssets(directory.root.string(), error, small)) << error;
    EXPECT_TRUE(std::filesystem::exists(directory.path("Textures/texture.png")));

    const std::string models = directory.root.string() + "/Models/";
    ModelArrays model;
    std::vector<std::string> loaded;
    const std::string out = captureStdout([&] {
        loadModels(models, "unused", "ModelLoaderDescriptor.tsr", [&](const std::string& path) {
            if (loadModel(path, model, [] {}))
                loaded.push_back(path.substr(models.size()));
        });
    });
    EXPECT_EQ((std::vector<std::string>{"dragon.ply", "torus_quads.obj", "colored_sphere.ply"}), loaded) << out;
    // Triangles from the dragon and the sphere, quads from the torus, and
    // colours from the sphere alone.
    EXPECT_EQ((std::set<std::uint32_t>{3, 4}),
              (std::set<std::uint32_t>{model.modelVertices.begin()->first, model.modelVertices.rbegin()->first}));
    EXPECT_EQ(2u, model.modelVertices.size());
    EXPECT_EQ(1u, model.modelColors.size());
    EXPECT_EQ(model.modelVertices.size(), model.modelNormals.size());
    EXPECT_EQ(4096u, model.modelVertices[4].size() / 3);

    // Not in the list: the validation's model, with every corner count of
    // 6 faces, the OBJ's vertex colours and the importer's normals on each.
    ModelArrays tiles;
    const std::string tilesOut = captureStdout([&] { EXPECT_TRUE(loadModel(models + "primitives.obj", tiles)); });
    for (const std::uint32_t size : {3u, 4u, 5u, 6u, 8u}) {
        EXPECT_EQ(6u * size * 3, tiles.modelVertices[size].size()) << size << "\n" << tilesOut;
        EXPECT_EQ(6u * size * 3, tiles.modelNormals[size].size()) << size;
        EXPECT_EQ(6u * size * 4, tiles.modelColors[size].size()) << size;
    }
    EXPECT_EQ(5u, tiles.modelVertices.size());
    // The first face, a triangle, starts at hue 0: red.
    ASSERT_LE(4u, tiles.modelColors[3].size());
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}),
              std::vector<float>(tiles.modelColors[3].begin(), tiles.modelColors[3].begin() + 4));
}

} // namespace
