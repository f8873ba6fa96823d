/*
 * Runs loadModel on small model files written to a temporary directory and checks what lands in
 * one ModelArrays: the position, normal and colour arrays keyed by primitive size, the runs per
 * size, and the face and corner counts. It also checks the fitted box, centre and scale, and the
 * statistics printed after the success message. The fixture keeps one model across the loads of a
 * test, so later loads append to earlier ones, and several tests rely on that. Failed loads, the
 * MODEL_IS_BROKEN front-face hook and model lists read by loadModels are covered last.
 */
#include "assets/ModelImport.h"
#include "assets/ModelLoaderDescriptor.h"

#include "AssetFixtures.h"
#include "ModelFixtures.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

using asset_fixtures::captureStdout;
using asset_fixtures::TemporaryDirectory;
using namespace model_fixtures;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ModelImport : public ::testing::Test {
protected:
    // Clearing MODEL_IS_BROKEN before and after each test keeps a value from another test, or from
    // the environment, from changing the hook counts.
    void SetUp() override { unsetenv("MODEL_IS_BROKEN"); }
    void TearDown() override { unsetenv("MODEL_IS_BROKEN"); }

    // Loads a fixture into model; the output of the call goes to out.
    bool load(const std::string& name, const std::string& content)
    {
        const std::string path = directory.write(name, content);
        bool loaded = false;
        // The hook only counts its calls; stdout is captured so the statistics and Assimp's log
        // can be compared.
        out = captureStdout([&] { loaded = loadModel(path, model, [this] { ++frontFaceCalls; }); });
        return loaded;
    }

    static std::set<std::uint32_t> keys(const ModelArrayMap& arrays)
    {
        std::set<std::uint32_t> sizes;
        for (const auto& entry : arrays)
            sizes.insert(entry.first);
        return sizes;
    }

    // What loadModel prints after Assimp's own log.
    std::string successTail(const std::string& name) const
    {
        // Returns the text after this path's success line, which is the statistics; when the line
        // is missing, a fixed message comes back so the comparison fails showing it.
        const std::string marker = "\nloadModel('" + directory.path(name) + "') initialized ok.\n\n";
        const std::size_t at = out.find(marker);
        return at == std::string::npos ? "<no success message>" : out.substr(at + marker.size());
    }

    TemporaryDirectory directory;
    ModelArrays model;
    std::string out;
    // Counts front-face hook calls; the hook test resets it per case.
    int frontFaceCalls = 0;
};

TEST_F(ModelImport, TrianglesOnlyGetGeneratedNormalsAndOneStatisticsBlock)
{
    ASSERT_TRUE(load("square.obj", twoTrianglesObj));

    EXPECT_EQ(std::set<std::uint32_t>{3}, keys(model.modelVertices));
    EXPECT_EQ(std::set<std::uint32_t>{3}, keys(model.modelNormals));
    EXPECT_TRUE(model.modelColors.empty());
    EXPECT_EQ(2, model.totalFaces);
    // Corners are counted: 2 triangles x 3 = 6, and at 3 floats each the arrays hold 18.
    EXPECT_EQ(6, model.totalVertices);
    EXPECT_EQ(18u, model.modelVertices[3].size());
    EXPECT_EQ(18u, model.modelNormals[3].size());
    for (std::size_t i = 2; i < model.modelNormals[3].size(); i += 3)
        EXPECT_FLOAT_EQ(1.0f, model.modelNormals[3][i]); // the square faces +z
    EXPECT_EQ("Model has primitives of type GL_TRIANGLES with 6 vertices.\nThe vertex stride is 3 (2 triangles).\n\n"
              "Model has associated normals with 6 normals.\nThe normal stride is 3 (2 normals per primitive).\n\n",
              successTail("square.obj"));
    // Assimp's log goes to standard output and to the file beside the model.
    EXPECT_THAT(out, HasSubstr("Wavefront Object Importer"));
    // The log file is the model path with _log.txt appended.
    std::ifstream log(directory.path("square.obj_log.txt"));
    const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(logText, HasSubstr("Wavefront Object Importer"));
}

TEST_F(ModelImport, QuadsStayPolygonsBesideTriangles)
{
    ASSERT_TRUE(load("mixed.obj", triangleAndQuadObj));

    EXPECT_EQ((std::set<std::uint32_t>{3, 4}), keys(model.modelVertices));
    EXPECT_EQ(9u, model.modelVertices[3].size());
    EXPECT_EQ(12u, model.modelVertices[4].size());
    EXPECT_EQ(2, model.totalFaces);
    // 3 triangle corners plus 4 quad corners give 7.
    EXPECT_EQ(7, model.totalVertices);
    EXPECT_THAT(successTail("mixed.obj"), HasSubstr("Model has primitives of type GL_POLYGON with 4 vertices.\n"
                                                    "The vertex stride is 4 (1 polygons).\n\n"));
}

TEST_F(ModelImport, PointsAndLinesHaveNoNormals)
{
    ASSERT_TRUE(load("wire.obj", pointsAndLinesObj));

    EXPECT_EQ((std::set<std::uint32_t>{1, 2}), keys(model.modelVertices));
    EXPECT_TRUE(model.modelNormals.empty());
    // 'p 1 2' and 'p 3' give 3 points, so 9 floats. 'l 1 2 3' splits into two segments and 'l 3 4'
    // adds one, giving 3 lines of 2 corners and 18 floats.
    EXPECT_EQ(9u, model.modelVertices[1].size());
    EXPECT_EQ(18u, model.modelVertices[2].size());
    EXPECT_EQ("Model has primitives of type GL_POINTS with 3 vertices.\nThe vertex stride is 1 (3 points).\n\n"
              "Model has primitives of type GL_LINES with 6 vertices.\nThe vertex stride is 2 (3 lines).\n\n",
              successTail("wire.obj"));
}

TEST_F(ModelImport, VertexColoursFillFourFloatsPerCorner)
{
    ASSERT_TRUE(load("colored.ply", coloredPly));

    ASSERT_EQ(std::set<std::uint32_t>{3}, keys(model.modelColors));
    const std::vector<float>& colors = model.modelColors[3];
    const std::vector<float>& positions = model.modelVertices[3];
    // Colours are stored only for size 3, at 4 floats per corner, so 6 corners give 24.
    ASSERT_EQ(24u, colors.size());
    // Each corner keeps its vertex's colour: red at x == y, green at (1, 0), blue at (1, 1).
    for (std::size_t corner = 0; corner < 6; ++corner) {
        const float x = positions[corner * 3], y = positions[corner * 3 + 1];
        // Vertex (1, 1) is blue and (1, 0) is green; (0, 0) and (0, 1) are both red in the file,
        // so every other corner expects red.
        const Vector3f expected = x == y && x == 1.0f ? Vector3f{0, 0, 1}
                                  : x == 1.0f         ? Vector3f{0, 1, 0}
                                                      : Vector3f{1, 0, 0};
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_FLOAT_EQ(expected[channel], colors[corner * 4 + channel]) << "corner " << corner;
        // Alpha is 1 for every corner, since the file gives only red, green and blue.
        EXPECT_FLOAT_EQ(1.0f, colors[corner * 4 + 3]);
    }
    EXPECT_THAT(
        successTail("colored.ply"),
        HasSubstr("Model has associated colors with 6 colors.\nThe color stride is 4 (2 colors per primitive).\n"));
}

// The runs of one size as comparable (corners, normals, colours) triples.
std::vector<std::tuple<std::size_t, bool, bool>> runsOf(const ModelArrays& model, std::uint32_t size)
{
    std::vector<std::tuple<std::size_t, bool, bool>> runs;
    // A size with no runs yields an empty list.
    const auto found = model.modelRuns.find(size);
    if (found != model.modelRuns.end())
        for (const CornerRun& run : found->second)
            runs.emplace_back(run.corners, run.normals, run.colors);
    return runs;
}

TEST_F(ModelImport, LaterLoadsAppendEachCornerInFaceOrderAndOpenARunWhereWhatTheyBroughtChanges)
{
    using Run = std::tuple<std::size_t, bool, bool>;
    ASSERT_TRUE(load("colored.ply", coloredPly));
    // A copy, so later checks can tell which values came from the first load.
    const ModelArrays first = model;

    ASSERT_TRUE(load("interleaved.obj", interleavedObj));
    // The earlier model's values stay in front, the new corners follow in
    // face order, each size in its own array; no colours are added.
    const std::vector<float> triangles = {0, 0, 0, 1, 0, 0, 1, 1, 0, /**/ 0, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<float> quads = {1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, /**/ 2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0};
    std::vector<float> expectedTriangles = first.modelVertices.at(3);
    expectedTriangles.insert(expectedTriangles.end(), triangles.begin(), triangles.end());
    EXPECT_EQ(expectedTriangles, model.modelVertices[3]);
    EXPECT_EQ(quads, model.modelVertices[4]);
    const std::vector<float>& triangleNormals = model.modelNormals[3];
    // 12 triangle corners x 3: 18 floats from the PLY followed by 18 from the OBJ.
    ASSERT_EQ(36u, triangleNormals.size());
    EXPECT_TRUE(std::equal(first.modelNormals.at(3).begin(), first.modelNormals.at(3).end(), triangleNormals.begin()));
    std::vector<float> newNormals(triangleNormals.begin() + 18, triangleNormals.end());
    newNormals.insert(newNormals.end(), model.modelNormals[4].begin(), model.modelNormals[4].end());
    ASSERT_EQ(18u + 24u, newNormals.size());
    for (std::size_t i = 0; i < newNormals.size(); ++i)
        EXPECT_FLOAT_EQ(i % 3 == 2 ? 1.0f : 0.0f, newNormals[i]) << i; // the plane faces +z
    // The OBJ brings no colours, so the colour array keeps the first load's 24 floats while the
    // triangle positions grow to 12 corners.
    EXPECT_EQ(first.modelColors, model.modelColors);
    EXPECT_EQ(6, model.totalFaces);
    // Faces 2 + 4 = 6; corners are 6 from the PLY plus 3 + 4 + 3 + 4 = 14 from the OBJ, 20 in all.
    EXPECT_EQ(20, model.totalVertices);
    // The triangles split into two runs because the second load brought normals but no colours.
    // The quads, first seen here, form one run of 8 corners.
    EXPECT_EQ((std::vector<Run>{{6, true, true}, {6, true, false}}), runsOf(model, 3));
    EXPECT_EQ((std::vector<Run>{{8, true, false}}), runsOf(model, 4));
    EXPECT_EQ("Model has primitives of type GL_TRIANGLES with 12 vertices.\nThe vertex stride is 3 (4 triangles).\n\n"
              "Model has associated normals with 12 normals.\nThe normal stride is 3 (4 normals per primitive).\n\n"
              "Model has associated colors with 6 colors.\nThe color stride is 4 (2 colors per primitive).\n\n"
              "Model has primitives of type GL_POLYGON with 8 vertices.\nThe vertex stride is 4 (2 polygons).\n\n"
              "Model has associated normals with 8 normals.\nThe normal stride is 3 (2 normals per primitive).\n\n",
              successTail("interleaved.obj"));

    // Colours again: a run of their own, not merged into the first.
    ASSERT_TRUE(load("colored.ply", coloredPly));
    // The third run stays separate although it matches the first, because the colourless run lies
    // between them. Its colours go directly after the first load's, so floats 24 to 47 repeat the
    // first ones.
    EXPECT_EQ((std::vector<Run>{{6, true, true}, {6, true, false}, {6, true, true}}), runsOf(model, 3));
    EXPECT_EQ(48u, model.modelColors[3].size());
    EXPECT_EQ(first.modelColors.at(3),
              std::vector<float>(model.modelColors[3].begin() + 24, model.modelColors[3].end()));
}

TEST_F(ModelImport, NodeTransformsMoveTheBoxButNotThePositions)
{
    ASSERT_TRUE(load("hierarchy.dae", hierarchyDae));

    // Once per node reference, positions as stored in the mesh.
    EXPECT_EQ(2, model.totalFaces);
    ASSERT_EQ(18u, model.modelVertices[3].size());
    for (float coordinate : model.modelVertices[3]) {
        EXPECT_GE(coordinate, 0.0f);
        EXPECT_LE(coordinate, 1.0f);
    }
    // The child's corners land at parent x child x p = 2p + (10, 10, 0).
    EXPECT_EQ((Vector3f{0, 0, -3}), model.modelBoundingBoxMin);
    EXPECT_EQ((Vector3f{12, 12, 0}), model.modelBoundingBoxMax);
    EXPECT_EQ((Vector3f{6.0f, 6.0f, -1.5f}), model.modelCenter);
    // The largest side is 12, in x and y, while z spans only 3, so the scale is 10 / 12 and the
    // centre is the box midpoint.
    EXPECT_FLOAT_EQ(10.0f / 12.0f, model.modelScale);
}

TEST_F(ModelImport, CubesScaleTheirLargestSideToTenUnits)
{
    const struct {
        const char* name;
        Vector3f min;
        float side;
        Vector3f center;
        float scale;
    } cases[] = {
        {"unit cube", {0, 0, 0}, 1.0f, {0.5f, 0.5f, 0.5f}, 10.0f},
        {"half cube", {-0.25f, -0.25f, -0.25f}, 0.5f, {0, 0, 0}, 20.0f},
    };
    for (const auto& c : cases) {
        // Resetting the model keeps the previous case's box out of this fit.
        model = ModelArrays{};
        ASSERT_TRUE(load("cube.obj", cubeObj(c.min, c.side))) << c.name;
        EXPECT_EQ(c.center, model.modelCenter) << c.name;
        EXPECT_FLOAT_EQ(c.scale, model.modelScale) << c.name;
        EXPECT_EQ(std::set<std::uint32_t>{4}, keys(model.modelVertices)) << c.name;
        EXPECT_EQ(6, model.totalFaces) << c.name;
    }
}

TEST_F(ModelImport, LoadsAccumulateAndEachFitCoversTheLastTwoBoxes)
{
    ASSERT_TRUE(load("a.obj", cubeObj({0, 0, 0}, 1)));
    ASSERT_TRUE(load("b.obj", cubeObj({2, 0, 0}, 1)));
    EXPECT_EQ(12, model.totalFaces);
    // Each cube is 6 quads of 4 corners, so two cubes give 48 corners and 144 floats.
    EXPECT_EQ(48, model.totalVertices);
    EXPECT_EQ(48u * 3, model.modelVertices[4].size());
    EXPECT_EQ((Vector3f{1.5f, 0.5f, 0.5f}), model.modelCenter);
    EXPECT_FLOAT_EQ(10.0f / 3.0f, model.modelScale);
    // The statistics describe everything loaded so far.
    EXPECT_THAT(successTail("b.obj"), HasSubstr("GL_POLYGON with 48 vertices"));

    ASSERT_TRUE(load("c.obj", cubeObj({10, 0, 0}, 1)));
    EXPECT_EQ(18, model.totalFaces);
    EXPECT_EQ(72u * 3, model.modelVertices[4].size());
    // The first cube no longer counts: only b's and c's boxes.
    EXPECT_EQ((Vector3f{6.5f, 0.5f, 0.5f}), model.modelCenter);
    // b spans x from 2 to 3 and c from 10 to 11, so the union runs from 2 to 11: centre 6.5,
    // largest side 9, scale 10 / 9. The stored box is c's own.
    EXPECT_FLOAT_EQ(10.0f / 9.0f, model.modelScale);
    EXPECT_EQ((Vector3f{10, 0, 0}), model.modelBoundingBoxMin);
}

TEST_F(ModelImport, BadFilesFailCleanlyAndLeaveEverythingAsItWas)
{
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty.obj", ""},
        {"truncated.ply", truncatedPly()},
        {"garbage.ply", binaryGarbage()},
        {"garbage.obj", binaryGarbage()},
    };
    // A good load comes first, so an unchanged model shows that the failed loads added nothing.
    ASSERT_TRUE(load("good.obj", triangleAndQuadObj));
    const ModelArrays before = model;
    for (const auto& c : cases) {
        EXPECT_FALSE(load(c.name, c.content)) << c.name;
        const std::string path = directory.path(c.name);
        EXPECT_THAT(out, HasSubstr("Error occurred with loadModel().\nNow aborting loading model '" + path + "'.\n"))
            << c.name;
        EXPECT_THAT(out, Not(HasSubstr("initialized ok"))) << c.name;
        // The log file beside the model is written even when the load fails.
        EXPECT_TRUE(std::filesystem::exists(path + "_log.txt")) << c.name;
        EXPECT_EQ(before.modelVertices, model.modelVertices) << c.name;
        EXPECT_EQ(before.modelNormals, model.modelNormals) << c.name;
        EXPECT_EQ(before.totalFaces, model.totalFaces) << c.name;
        EXPECT_EQ(before.totalVertices, model.totalVertices) << c.name;
        EXPECT_EQ(before.modelBoundingBoxMin, model.modelBoundingBoxMin) << c.name;
        EXPECT_EQ(before.modelBoundingBoxMax, model.modelBoundingBoxMax) << c.name;
        EXPECT_EQ(before.modelCenter, model.modelCenter) << c.name;
        EXPECT_EQ(before.modelScale, model.modelScale) << c.name;
    }
    const std::string missing = directory.path("none.obj");
    // A path that does not exist fails the same way and prints the same abort message.
    out = captureStdout([&] { EXPECT_FALSE(loadModel(missing, model, [] {})); });
    EXPECT_THAT(out, HasSubstr("Error occurred with loadModel().\nNow aborting loading model '" + missing + "'.\n"));
    EXPECT_EQ(before.totalFaces, model.totalFaces);
}

TEST_F(ModelImport, ModelIsBrokenSetEvenEmptyCallsTheFrontFaceHookAfterSuccessOnly)
{
    const struct {
        const char* name;
        const char* value; // null: unset
        const char* file;
        std::string content;
        int calls;
    } cases[] = {
        {"unset", nullptr, "a.obj", twoTrianglesObj, 0},
        {"set empty", "", "a.obj", twoTrianglesObj, 1},
        {"set to a value", "1", "a.obj", twoTrianglesObj, 1},
        {"set, but the load fails", "", "bad.obj", "", 0},
    };
    // All cases share one fixture, so successful loads pile into the same model, and only the hook
    // count, reset per case, is checked. A call needs the variable present, even as an empty
    // string, and a successful load.
    for (const auto& c : cases) {
        if (c.value != nullptr)
            setenv("MODEL_IS_BROKEN", c.value, 1);
        else
            unsetenv("MODEL_IS_BROKEN");
        frontFaceCalls = 0;
        load(c.file, c.content);
        EXPECT_EQ(c.calls, frontFaceCalls) << c.name;
    }
}

TEST_F(ModelImport, AModelListGoesOnAfterABrokenModel)
{
    directory.write("Models/broken.obj", "");
    directory.write("Models/good.obj", twoTrianglesObj);
    // The list names files relative to Models/ and skips the '#' line; broken.obj is empty, so it
    // is loaded and fails first.
    directory.write("Models/list.tsr", "# broken first\nbroken.obj\ngood.obj\n");
    std::vector<bool> results;
    out = captureStdout([&] {
        // The callback gets each listed file's full path in list order and records loadModel's
        // result.
        loadModels(directory.path("Models/"), "unused", "list.tsr",
                   [&](const std::string& path) { results.push_back(loadModel(path, model, [] {})); });
    });
    EXPECT_THAT(results, ElementsAre(false, true));
    // Only good.obj adds faces: 2.
    EXPECT_EQ(2, model.totalFaces);
    const std::size_t failure = out.find("Now aborting loading model '" + directory.path("Models/broken.obj"));
    const std::size_t next = out.find("Now loading file: " + directory.path("Models/good.obj") + "\n\n");
    EXPECT_NE(std::string::npos, failure);
    EXPECT_NE(std::string::npos, next);
    // The failure message comes before the next file's loading line, so the list goes on after a
    // failed model.
    EXPECT_LT(failure, next);
}

} // namespace
