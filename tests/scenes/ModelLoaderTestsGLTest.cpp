#include "ModelLoaderScene.h"
#include "shaders/EmbeddedShaderLibrary.h"
#include "support/CapturedOutput.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using model_loader_scene::colouredFirst;
using model_loader_scene::colouredLast;

namespace {

// Frames of 128 x 128. The models lie in the z = 0 plane and, with the box
// and scale rules of the import, one model unit is one scene unit seen from
// 15 units away through a 45 degree field of view: 128 / (2 * 15 *
// tan(22.5 degrees)) = 10.30 pixels per unit, the origin at pixel 64. So
// x = -5, -2, -1, 1, 2, 5 fall on the pixel edges 12.5, 43.4, 53.7, 74.3,
// 84.6, 115.5 (and y likewise).
using namespace testing_gl;

// Pixels (x0..x1, y0..y1 inclusive) whose centres lie at least one pixel
// inside a shape, or outside every shape.
struct Area {
    const char* name;
    int x0, y0, x1, y1;
    // Triangles only: the hypotenuse x + y = 0 in model units bounds them.
    bool belowDiagonal = false;
};

// Quads: (-5,-5)-(-2,-2), (2,-5)-(5,-2) and (-1,-1)-(1,1); the triangle
// (-5,1), (-1,1), (-5,5) below the line x + y = 0; the coloured square
// (1,1)-(5,5) as two triangles.
const Area leftQuad = {"left quad", 14, 14, 41, 41};
const Area rightQuad = {"right quad", 86, 14, 113, 41};
const Area middleQuad = {"middle quad", 55, 55, 72, 72};
const Area triangle = {"triangle", 14, 76, 52, 113, true};
const Area colouredSquare = {"coloured square", 76, 76, 113, 113};
// Between the two lower quads: a polygon through the corners of several
// quads would cover it.
const Area gapBetweenQuads = {"gap between the lower quads", 46, 14, 82, 41};

// Areas in pixels: three quads of 30.90^2, 30.90^2 and 20.60^2, the
// triangle 41.20^2 / 2 and the square 41.20^2.
constexpr int layoutCoverage = 955 + 955 + 424 + 849 + 1697;

bool insideArea(const Area& area, int x, int y)
{
    if (x < area.x0 || x > area.x1 || y < area.y0 || y > area.y1)
        return false;
    if (!area.belowDiagonal)
        return true;
    const double unitX = (x + 0.5 - 64.0) / 10.30;
    const double unitY = (y + 0.5 - 64.0) / 10.30;
    return unitX + unitY < -0.15; // one pixel clear of the hypotenuse
}

// Counts the pixels of the area that fail the test.
int countFailing(const Image& image, const Area& area, const std::function<bool(const Pixel&)>& test)
{
    int failing = 0;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (insideArea(area, x, y) && !test(image[static_cast<std::size_t>(y * frameSize + x)]))
                ++failing;
    return failing;
}

// The model colour (0.75, 0.005, 0.25) lit by white lights, at least the
// 0.4 ambient, keeps red at or above blue and blue 0.245 * 0.4 * 255 = 25
// levels above green; white highlights add to all three alike. The coloured
// model's (0, 1, 0) keeps green far above both.
bool inModelColour(const Pixel& p)
{
    return p[0] >= p[2] && p[2] - p[1] >= 20;
}

bool inGreen(const Pixel& p)
{
    return p[1] - p[0] >= 60 && p[1] - p[2] >= 60;
}

bool isBackground(const Pixel& p)
{
    return p == white;
}

int coverage(const Image& image)
{
    return static_cast<int>(std::count_if(image.begin(), image.end(), [](const Pixel& p) { return p != white; }));
}

// Every shape of the three-model layout filled in its own colour, the
// gap between the lower quads left empty.
void expectLayout(const Image& image, const std::string& where)
{
    for (const Area* area : {&leftQuad, &rightQuad, &middleQuad, &triangle})
        EXPECT_EQ(0, countFailing(image, *area, inModelColour)) << where << ", " << area->name;
    EXPECT_EQ(0, countFailing(image, colouredSquare, inGreen)) << where << ", " << colouredSquare.name;
    EXPECT_EQ(0, countFailing(image, gapBetweenQuads, isBackground)) << where << ", " << gapBetweenQuads.name;
    // Only the edges' half pixels are uncertain.
    EXPECT_NEAR(layoutCoverage, coverage(image), 150) << where;
}

} // namespace

TEST_F(ModelLoaderScene, EveryCachingMethodDrawsEachModelInItsOwnColoursAndEveryQuadOnItsOwn)
{
    const struct {
        const char* name;
        const char* list;
    } orders[] = {{"coloured model listed first", colouredFirst}, {"coloured model listed last", colouredLast}};
    const struct {
        const char* name;
        char key;
    } lightings[] = {{"fixed pipeline", '1'}, {"Phong program", '2'}};

    for (const auto& order : orders) {
        makeScene(order.list);
        // The defaults: display lists and the Phong program.
        expectLayout(frame(), std::string(order.name) + ", defaults");
        for (const auto& lighting : lightings) {
            const std::string where = std::string(order.name) + ", " + lighting.name;
            press({lighting.key});
            special(GLUT_KEY_F1);
            const Image reference = frame();
            expectLayout(reference, where);
            for (int method = 1; method < 5; ++method) {
                special(methodKeys[method]);
                EXPECT_EQ(0, maxDifference(reference, frame())) << where << ", " << methodNames[method];
            }
        }
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << order.name;
        closeScene();
    }
}

TEST_F(ModelLoaderScene, TessellationDrawsPatchesOfEachFaceSize)
{
    makeScene(colouredFirst);
    if (!scene->capabilities.tessellation)
        GTEST_SKIP() << "the driver offers no tessellation shaders";
    if (!GLEW_ARB_pipeline_statistics_query)
        GTEST_SKIP() << "no GL_ARB_pipeline_statistics_query to count the patches with";

    // Three triangles (one plain, two coloured) and three quads: 21 corners.
    // Patches of one size for all would give 3 + 4 (all of 3 corners) or
    // 2 + 3 (all of 4).
    special(GLUT_KEY_F10);
    ASSERT_TRUE(scene->settings.useLOD);
    for (int method = 0; method < 5; ++method) {
        special(methodKeys[method]);
        GLuint vertices = 0;
        GLuint patches = 0;
        countPrimitives(GL_VERTICES_SUBMITTED_ARB, vertices, patches);
        EXPECT_EQ(21u, vertices) << methodNames[method];
        EXPECT_EQ(6u, patches) << methodNames[method];
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << methodNames[method];
    }

    press("1");
    for (int method = 0; method < 5; ++method) {
        special(methodKeys[method]);
        GLuint vertices = 0;
        GLuint patches = 0;
        countPrimitives(GL_VERTICES_SUBMITTED_ARB, vertices, patches);
        EXPECT_EQ(21u, vertices) << "fixed pipeline, " << methodNames[method];
        EXPECT_EQ(0u, patches) << "fixed pipeline, " << methodNames[method];
    }
}

TEST_F(ModelLoaderScene, EnvironmentMappingChangesTheModelsPictureAndBack)
{
    makeScene(colouredFirst);
    if (!scene->capabilities.environmentTarget)
        GTEST_SKIP() << "no framebuffer objects for the environment map";
    // The map is the scene itself. Facing the viewer, the flat models
    // reflect what lies behind the eye: the middle of the map with the
    // fixed pipeline's sphere map, its left and right edges with the
    // programs' latitude and longitude. On a black background those edges
    // darken the models; on white they would leave them as they were.
    press("b");
    ASSERT_FALSE(scene->whiteBackground);
    const Pixel black = {0, 0, 0};
    const struct {
        const char* name;
        char key;
    } lightings[] = {{"fixed pipeline", '1'}, {"Phong program", '2'}};
    for (const auto& lighting : lightings) {
        press({lighting.key});
        const Image plain = frame();
        press("e");
        ASSERT_EQ(1, scene->settings.useEnvironmentMapping) << lighting.name;
        const Image mapped = frame();
        int changedModel = 0;
        int changedBackground = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] == mapped[i])
                continue;
            ++(plain[i] == black ? changedBackground : changedModel);
        }
        // The map tints most of the models' 4,880 pixels and nothing else.
        EXPECT_GT(changedModel, layoutCoverage / 2) << lighting.name;
        EXPECT_EQ(0, changedBackground) << lighting.name;
        press("e");
        EXPECT_EQ(0, maxDifference(plain, frame())) << lighting.name;
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << lighting.name;
    }
}

TEST_F(ModelLoaderScene, EveryCombinationOfMethodLightingStagesAndTextureModeDrawsWithoutError)
{
    // Points and lines too, which a geometry stage cannot take.
    makeScene(std::string(colouredFirst) + "points_and_lines.obj\n");
    // A few pixels are enough to run every path.
    scene->changeSize(24, 24);

    struct Stages {
        int key;
        char lodModelKey; // 0: none
    };
    std::vector<Stages> stages = {{GLUT_KEY_F7, 0}, {GLUT_KEY_F8, 0}, {GLUT_KEY_F9, 0}};
    if (scene->capabilities.tessellation) {
        for (const int key : {GLUT_KEY_F10, GLUT_KEY_F11, GLUT_KEY_F12})
            for (const char lodModel : {'9', '0'})
                stages.push_back({key, lodModel});
        // The least level keeps the tessellated draws quick; the programs
        // and switches stay the same.
        special(GLUT_KEY_F10);
        for (int i = 0; i < 31; ++i)
            press("n");
        ASSERT_EQ(1.0f, scene->settings.tessellationLevel);
    }
    // Each mode is switched on and off again by its own key.
    std::vector<std::string> textureModes = {"", "t", "s"};
    if (scene->capabilities.environmentTarget)
        textureModes.push_back("e");

    CapturedOutput output;
    for (int method = 0; method < 5; ++method) {
        special(methodKeys[method]);
        for (const char lighting : std::string("123456")) {
            press({lighting});
            for (const Stages& stage : stages) {
                special(stage.key);
                if (stage.lodModelKey != 0)
                    press({stage.lodModelKey});
                for (const std::string& mode : textureModes) {
                    press(mode);
                    output.takeNew();
                    scene->renderScene();
                    // The frame reports its own error and clears it.
                    const std::string printed = output.takeNew();
                    const std::size_t report = printed.find("glGetError() returned");
                    std::ostringstream where;
                    where << methodNames[method] << ", lighting key " << lighting << ", F"
                          << stage.key - GLUT_KEY_F1 + 1 << (stage.lodModelKey != 0 ? " and " : "")
                          << (stage.lodModelKey != 0 ? std::string(1, stage.lodModelKey) : "") << ", texture key '"
                          << mode << "'";
                    EXPECT_EQ(std::string::npos, report) << where.str() << ": " << printed;
                    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << where.str();
                    press(mode);
                }
                ASSERT_EQ(0, scene->settings.useTexturing);
            }
        }
    }
}

TEST_F(ModelLoaderScene, AModelOrTextureThatFailsToLoadLeavesTheSceneRunning)
{
    // @ stands for the temporary directory.
    const std::string modelFailure = "Error occurred with loadModel().\nNow aborting loading model '@Models/";
    const struct {
        const char* name;
        const char* list; // empty: modelFile alone
        const char* modelFile;
        const char* textureFile;
        std::vector<std::string> messages;
        int coverage; // pixels, 0: nothing drawn at all
    } cases[] = {
        {"a missing model file", "", "absent.obj", "texture.png", {modelFailure + "absent.obj'.\n"}, 0},
        {"a garbage model file", "", "garbage.obj", "texture.png", {modelFailure + "garbage.obj'.\n"}, 0},
        // Alone, the triangle's box is (-5,1)-(-1,5): scale 2.5, so its
        // legs are 10 units or 103.0 pixels, half a square of 5,305 pixels.
        {"a garbage model listed before a good one",
         "garbage.obj\ntriangle.obj\n",
         "unused.obj",
         "texture.png",
         {modelFailure + "garbage.obj'.\n", "\nloadModel('@Models/triangle.obj') initialized ok.\n"},
         5305},
        {"a missing texture",
         "",
         "triangle.obj",
         "absent.png",
         {"Error occurred with ilLoadImage('@Textures/absent.png') in prepareTexture().\n"
          "Now aborting loading texture '@Textures/absent.png'.\n"},
         5305},
    };
    for (const auto& c : cases) {
        const std::string printed = makeScene(c.list, c.modelFile, c.textureFile);
        for (std::string message : c.messages) {
            for (std::size_t at = message.find('@'); at != std::string::npos; at = message.find('@'))
                message.replace(at, 1, files.root.string() + "/");
            EXPECT_NE(std::string::npos, printed.find(message)) << c.name << ": no\n" << message << "\nin\n" << printed;
        }
        CapturedOutput output;
        for (const char* textureKeys : {"", "t"}) {
            press(textureKeys);
            for (int method = 0; method < 5; ++method) {
                special(methodKeys[method]);
                const Image image = frame();
                const std::string where
                    = std::string(c.name) + ", " + methodNames[method] + ", keys '" + textureKeys + "'";
                EXPECT_NEAR(c.coverage, coverage(image), c.coverage == 0 ? 0 : 120) << where;
                EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << where;
            }
        }
        EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned")) << c.name;
        closeScene();
    }
}

namespace {

// The header lines of the shader compile and link error reports in output.
std::vector<std::string> shaderErrorHeaders(const std::string& output)
{
    std::vector<std::string> headers;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Shader compile error in ", 0) == 0 || line.rfind("Shader link error in ", 0) == 0)
            headers.push_back(line);
    return headers;
}

} // namespace

// The program imports its models on a thread of its own before the window
// exists. The scene takes them where it would have imported them, or, when
// the import is still running, at its first frame, holding what it prints
// meanwhile (the first resize's lines). Either way it must print the same
// lines in the same order and draw the same models, and a preload made for
// other files must not stand in for the scene's own.
TEST_F(ModelLoaderScene, ModelsImportedAheadPrintAndDrawAsThoseImportedInPlace)
{
    // What the scene prints from its construction to its first frame.
    const auto firstFrame = [this](Image& image) {
        testing::internal::CaptureStdout();
        image = frame();
        return testing::internal::GetCapturedStdout();
    };
    const auto sceneAndFirstFrame = [&](Image& image) {
        const std::string built = makeScene(colouredFirst);
        return built + firstFrame(image);
    };
    Image inPlaceFrame;
    const std::string inPlace = sceneAndFirstFrame(inPlaceFrame);
    ASSERT_NE(std::string::npos, inPlace.find("initialized ok")) << inPlace;
    closeScene();

    ModelPreload done(filesOf(colouredFirst));
    done.finish();
    preload = &done;
    Image image;
    EXPECT_EQ(inPlace, sceneAndFirstFrame(image));
    expectLayout(image, "models imported before the scene");
    closeScene();

    // Still importing when the scene is made: nothing after the texture's
    // line comes out before the first frame.
    ModelPreload running(filesOf(colouredFirst), false);
    preload = &running;
    const std::string beforeFirstFrame = makeScene(colouredFirst);
    running.start();
    EXPECT_EQ(inPlace.substr(0, inPlace.find("Now loading file: ")), beforeFirstFrame);
    EXPECT_EQ(inPlace, beforeFirstFrame + firstFrame(image));
    expectLayout(image, "models still importing when the scene was made");
    closeScene();

    // The preload of the triangle alone; the scene lists all three models.
    ModelPreload other(filesOf("", "triangle.obj"));
    preload = &other;
    EXPECT_EQ(inPlace, sceneAndFirstFrame(image));
    EXPECT_EQ(0, maxDifference(inPlaceFrame, image));
}

// The program builds at start only the lighting program its first frame
// draws with, and each other one when a frame first asks for it. Those draw
// what programs built at start draw, under every geometry stage and LOD.
TEST_F(ModelLoaderScene, ProgramsBuiltOnFirstUseDrawAsThoseBuiltAtStart)
{
    std::vector<int> stageKeys = {GLUT_KEY_F7, GLUT_KEY_F8, GLUT_KEY_F9};
    std::vector<Image> builtAtStart;
    makeScene(colouredFirst);
    const bool tessellation = scene->capabilities.tessellation;
    if (tessellation)
        stageKeys.insert(stageKeys.end(), {GLUT_KEY_F10, GLUT_KEY_F11, GLUT_KEY_F12});
    for (const int key : stageKeys) {
        special(key);
        builtAtStart.push_back(frame());
    }
    closeScene();

    programsOnFirstUse = true;
    makeScene(colouredFirst);
    ASSERT_EQ(NO_USE, scene->settings.currentGeometryShader);
    EXPECT_NE(nullptr, scene->programs.lighting[NO_USE]);
    for (const int mode : {PASS_THRU, CREATE_NORMAL_GEOMETRY})
        EXPECT_EQ(nullptr, scene->programs.lighting[mode]) << geometryShaderModeNames[mode];
    for (const auto* program : scene->programs.lod)
        EXPECT_EQ(nullptr, program);
    for (std::size_t i = 0; i < stageKeys.size(); ++i) {
        special(stageKeys[i]);
        EXPECT_EQ(0, maxDifference(builtAtStart[i], frame())) << "F" << stageKeys[i] - GLUT_KEY_F1 + 1;
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << "F" << stageKeys[i] - GLUT_KEY_F1 + 1;
    }
    for (const auto* program : scene->programs.lighting)
        EXPECT_NE(nullptr, program);
    for (const auto* program : scene->programs.lod)
        EXPECT_EQ(tessellation, program != nullptr);
}

// A program built on first use that the driver refuses is reported in the
// words a build at start uses, by the frame that first asks for it; an
// error raised before that frame stays the frame's report.
TEST_F(ModelLoaderScene, AProgramBuiltOnFirstUseReportsItsErrorsInTheFrameThatAsksForIt)
{
    // The geometry stage of the lighting programs given the text of a
    // tessellation-control stage, which a geometry stage cannot compile: only
    // the two programs with a geometry stage load that entry. (Not another
    // stage of the same programs: Mesa skips compiling a text it has
    // compiled before and reports its faults at the link only.)
    const ShaderTextSubstitute misplaced(
        "SurfaceLightingModels_ApplySurfaceLightingModels::geometryShader",
        embeddedShaderLibrary().at("SurfaceLightingLODModels_ApplySurfaceLightingLODModels::tessellationControlShader"));
    const std::vector<std::string> atStart = shaderErrorHeaders(makeScene(colouredFirst));
    if (!scene->capabilities.geometryShaders)
        GTEST_SKIP() << "no geometry stage on this driver";
    const std::string refused = "Shader compile error in SurfaceLightingModels_ApplySurfaceLightingModels::"
                                "geometryShader:";
    ASSERT_EQ(4u, atStart.size()) << "a compile and a link error for each program with a geometry stage: "
                                  << ::testing::PrintToString(atStart);
    EXPECT_EQ(refused, atStart[0]);
    EXPECT_EQ(refused, atStart[2]);
    closeScene();

    programsOnFirstUse = true;
    EXPECT_EQ(std::vector<std::string>{}, shaderErrorHeaders(makeScene(colouredFirst)));
    CapturedOutput output;
    frame();
    special(GLUT_KEY_F8);
    glEnable(0xBAD); // GL_INVALID_ENUM, pending as the frame starts
    frame();
    const std::string firstAsked = output.takeNew();
    EXPECT_EQ(std::vector<std::string>(atStart.begin(), atStart.begin() + 2), shaderErrorHeaders(firstAsked));
    EXPECT_NE(std::string::npos, firstAsked.find("renderScene() glGetError() returned: invalid enumerant\n"))
        << firstAsked;
    special(GLUT_KEY_F9);
    frame();
    EXPECT_EQ(std::vector<std::string>(atStart.begin() + 2, atStart.end()), shaderErrorHeaders(output.takeNew()));
    frame();
    EXPECT_EQ(std::vector<std::string>{}, shaderErrorHeaders(output.takeNew()));
    testing_gl::takeError();
}
