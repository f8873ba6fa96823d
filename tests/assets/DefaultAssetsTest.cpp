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
}

} // namespace
