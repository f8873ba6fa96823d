#include "SuperQuadricsScene.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "support/CapturedOutput.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Frames of 128 x 128, about ten pixels per scene unit: room for a 5-pixel
// outline around every shape, small enough to read back at once.
using namespace testing_gl;

int channelDistance(const Pixel& a, const Pixel& b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Pixels where something other than the background was drawn.
std::vector<bool> coverage(const Image& image, const Pixel& background)
{
    std::vector<bool> covered(image.size());
    for (std::size_t i = 0; i < image.size(); ++i)
        covered[i] = image[i] != background;
    return covered;
}

int count(const std::vector<bool>& mask)
{
    return static_cast<int>(std::count(mask.begin(), mask.end(), true));
}

// Distance from pixel (x, y) to the centre of the nearest covered pixel,
// searched up to `limit`; beyond it, limit + 1.
double distanceToCovered(const std::vector<bool>& covered, int x, int y, int limit)
{
    double nearest = limit + 1.0;
    for (int dy = -limit; dy <= limit; ++dy) {
        for (int dx = -limit; dx <= limit; ++dx) {
            const int u = x + dx;
            const int v = y + dy;
            if (u < 0 || v < 0 || u >= frameSize || v >= frameSize
                || !covered[static_cast<std::size_t>(v * frameSize + u)])
                continue;
            nearest = std::min(nearest, std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
        }
    }
    return nearest;
}

} // namespace

TEST_F(SuperQuadricsScene, EveryCachingMethodDrawsTheSamePicture)
{
    const struct {
        const char* name;
        char key;
    } lightings[] = {{"fixed pipeline", '1'}, {"Phong program", '2'}};
    for (const auto& lighting : lightings) {
        press({lighting.key});
        special(GLUT_KEY_F1);
        const Image reference = frame();
        // Twelve shapes some 15 pixels across cover about 2,000 pixels.
        EXPECT_GT(count(coverage(reference, white)), 1500) << lighting.name;
        for (int method = 1; method < 5; ++method) {
            special(methodKeys[method]);
            EXPECT_EQ(0, maxDifference(reference, frame())) << lighting.name << ", " << methodNames[method];
        }
    }
}

TEST_F(SuperQuadricsScene, TessellationTurnsNineOfTwelveShapesIntoPatches)
{
    if (!scene->capabilities.tessellation)
        GTEST_SKIP() << "the driver offers no tessellation shaders";
    if (!GLEW_ARB_pipeline_statistics_query)
        GTEST_SKIP() << "no GL_ARB_pipeline_statistics_query to count the patches with";

    // At 3 slices a shape is 3 x 3 cells of two triangles.
    constexpr GLuint trianglesPerShape = 18;

    special(GLUT_KEY_F10);
    for (int method = 0; method < 5; ++method) {
        special(methodKeys[method]);
        GLuint submitted = 0;
        GLuint patches = 0;
        countPrimitives(GL_PRIMITIVES_SUBMITTED_ARB, submitted, patches);
        EXPECT_EQ(12 * trianglesPerShape, submitted) << methodNames[method];
        EXPECT_EQ(9 * trianglesPerShape, patches) << methodNames[method];
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << methodNames[method];
    }

    press("1");
    ASSERT_TRUE(scene->settings.useLOD);
    for (int method = 0; method < 5; ++method) {
        special(methodKeys[method]);
        GLuint submitted = 0;
        GLuint patches = 0;
        countPrimitives(GL_PRIMITIVES_SUBMITTED_ARB, submitted, patches);
        EXPECT_EQ(12 * trianglesPerShape, submitted) << "fixed pipeline, " << methodNames[method];
        EXPECT_EQ(0u, patches) << "fixed pipeline, " << methodNames[method];
    }
}

TEST_F(SuperQuadricsScene, OutlinesSurroundTheShapesInTheOutlineColourWithEveryMethod)
{
    const struct {
        const char* name;
        bool whiteBackground;
        Pixel background;
        Pixel outline;
    } backgrounds[] = {{"white background", true, white, black}, {"black background", false, black, white}};
    const struct {
        const char* name;
        char key;
    } kinds[] = {{"outline", 'j'}, {"high-quality outline", 'k'}};

    for (const auto& background : backgrounds) {
        if (scene->whiteBackground != background.whiteBackground)
            press("b");
        const Image plain = frame();
        const std::vector<bool> shapes = coverage(plain, background.background);
        int bandPixels[2] = {0, 0};
        for (int kind = 0; kind < 2; ++kind) {
            const std::string where = std::string(background.name) + ", " + kinds[kind].name;
            if (kinds[kind].key == 'k' && !scene->capabilities.outlineTarget) {
                std::cout << where << ": not available on this driver" << std::endl;
                continue;
            }
            press({kinds[kind].key});
            const Image outlined = frame();
            // The display list too: the outline pass replays a list without
            // the shape colours.
            for (int method = 0; method < 4; ++method) {
                special(methodKeys[method]);
                EXPECT_EQ(0, maxDifference(outlined, frame())) << where << ", " << methodNames[method];
            }
            special(GLUT_KEY_F5);
            press({kinds[kind].key});

            // A 5-pixel line (or 10 at twice the size) reaches 2.5 pixels
            // past the shape's edge: nearly every outline-coloured pixel lies
            // within 3 pixels of a shape pixel, and many 2 or more away. The
            // few farther ones sit at spikes too thin to cover a pixel.
            int solid = 0;
            int near = 0;
            int wide = 0;
            int tinted = 0;
            for (int y = 0; y < frameSize; ++y) {
                for (int x = 0; x < frameSize; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * frameSize + x);
                    const Pixel& pixel = outlined[i];
                    if (shapes[i] || pixel == background.background)
                        continue;
                    if (kinds[kind].key == 'j' && (pixel[0] != pixel[1] || pixel[1] != pixel[2]))
                        ++tinted; // the smoothed line mixes only outline and background
                    if (channelDistance(pixel, background.outline) > 16)
                        continue;
                    const double distance = distanceToCovered(shapes, x, y, 8);
                    ++solid;
                    near += distance < 3.5 ? 1 : 0;
                    wide += distance >= 1.5 ? 1 : 0;
                }
            }
            EXPECT_GT(solid, 300) << where;
            EXPECT_GE(near, solid * 97 / 100) << where;
            EXPECT_GE(wide, solid / 4) << where;
            EXPECT_EQ(0, tinted) << where;
            bandPixels[kind] = solid;

            if (kinds[kind].key == 'j') {
                // The stencil keeps the thick edges off the shapes.
                int changedShapePixels = 0;
                for (std::size_t i = 0; i < plain.size(); ++i)
                    changedShapePixels += shapes[i] && plain[i] != outlined[i] ? 1 : 0;
                EXPECT_EQ(0, changedShapePixels) << where;
            }
        }
        if (bandPixels[1] != 0) {
            // Shown at half its size, the high-quality band is about as wide
            // as the plain one.
            EXPECT_GT(bandPixels[1] * 4, bandPixels[0] * 3) << background.name;
            EXPECT_LT(bandPixels[1] * 3, bandPixels[0] * 4) << background.name;
        }
    }
}

TEST_F(SuperQuadricsScene, FogMovesTheShapesTowardsTheBackground)
{
    // GL_EXP2 at density 0.015 over an eye distance of 15 ± 3 units keeps
    // f = exp(-(0.015 d)^2) between 0.9296 and 0.9681: each channel moves
    // 3.2 % to 7.1 % of its way to the background colour.
    constexpr double leastShift = 1.0 - 0.9681;
    constexpr double mostShift = 1.0 - 0.9296;
    const struct {
        const char* name;
        bool whiteBackground;
        Pixel background;
    } backgrounds[] = {{"white background", true, white}, {"black background", false, black}};
    const struct {
        const char* name;
        char key;
    } lightings[] = {{"fixed pipeline", '1'}, {"Phong program", '2'}};

    for (const auto& background : backgrounds) {
        if (scene->whiteBackground != background.whiteBackground)
            press("b");
        for (const auto& lighting : lightings) {
            const std::string where = std::string(background.name) + ", " + lighting.name;
            press({lighting.key});
            const Image plain = frame();
            press("f");
            const Image fogged = frame();
            press("f");
            const std::vector<bool> shapes = coverage(plain, background.background);
            EXPECT_EQ(shapes, coverage(fogged, background.background)) << where;
            int checked = 0;
            int outside = 0;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                if (!shapes[i])
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const double way = background.background[c] - plain[i][c];
                    if (std::abs(way) < 64.0)
                        continue; // too close to the background to tell the share
                    const double moved = fogged[i][c] - plain[i][c];
                    ++checked;
                    // One level either way for the rounding of each frame.
                    const double low = std::min(leastShift * way, mostShift * way) - 1.0;
                    const double high = std::max(leastShift * way, mostShift * way) + 1.0;
                    outside += moved < low || moved > high ? 1 : 0;
                }
            }
            EXPECT_GT(checked, 1000) << where;
            EXPECT_EQ(0, outside) << where;
        }
    }
}

TEST_F(SuperQuadricsScene, MotionBlurStartsFromThePlainFrameAndConvergesToIt)
{
    GLint accumulationBits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumulationBits);
    if (!scene->capabilities.accumulation || accumulationBits == 0)
        GTEST_SKIP() << "no accumulation buffer for motion blur";

    const Image plain = frame();
    scene->cameraPanX = 2.0;
    const Image panned = frame();
    ASSERT_GT(maxDifference(plain, panned), 200);

    special(GLUT_KEY_F6);
    ASSERT_TRUE(scene->useMotionBlurForScene);
    // The accumulation buffer is loaded with this very frame, and the
    // average of a frame with itself is the frame (one level for rounding).
    EXPECT_LE(maxDifference(panned, frame()), 1);

    scene->cameraPanX = 0.0;
    const Image blended = frame();
    // One step of the running average: 0.6 of the history, 0.4 of the new
    // frame. Mesa keeps the window's colours sRGB-encoded and averages them
    // in linear light, so either encoding's average is accepted, as long as
    // one of them holds for the whole frame.
    const auto average = [](int history, int current, bool srgb) {
        if (!srgb)
            return 0.6 * history + 0.4 * current;
        const auto decode = [](int level) {
            const double v = level / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double linear = 0.6 * decode(history) + 0.4 * decode(current);
        const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
        return encoded * 255.0;
    };
    double worst[2] = {0.0, 0.0};
    for (const bool srgb : {false, true})
        for (std::size_t i = 0; i < plain.size(); ++i)
            for (int c = 0; c < 3; ++c)
                worst[srgb] = std::max(worst[srgb], std::abs(blended[i][c] - average(panned[i][c], plain[i][c], srgb)));
    EXPECT_LE(std::min(worst[0], worst[1]), 2.0) << "linear " << worst[0] << ", sRGB " << worst[1];

    // The history weighs 0.6^n after n more frames; 40 frames bring it far
    // below one level in either encoding.
    int previous = maxDifference(plain, blended);
    int remaining = previous;
    for (int frames = 0; frames < 40 && remaining > 1; ++frames) {
        remaining = maxDifference(plain, frame());
        EXPECT_LE(remaining, previous);
        previous = remaining;
    }
    EXPECT_LE(remaining, 1);
}

TEST_F(SuperQuadricsScene, EveryCombinationOfMethodLightingAndShaderStagesDrawsWithoutError)
{
    std::vector<int> stageKeys = {GLUT_KEY_F7, GLUT_KEY_F8, GLUT_KEY_F9};
    if (scene->capabilities.tessellation) {
        stageKeys.insert(stageKeys.end(), {GLUT_KEY_F10, GLUT_KEY_F11, GLUT_KEY_F12});
        // The least level keeps the outlined cartoon models quick to draw;
        // the programs and switches stay the same.
        special(GLUT_KEY_F10);
        for (int i = 0; i < 31; ++i)
            press("n");
        ASSERT_EQ(1.0f, scene->settings.tessellationLevel);
    }

    CapturedOutput output;
    for (int method = 0; method < 5; ++method) {
        special(methodKeys[method]);
        for (const char lighting : std::string("123456")) {
            press({lighting});
            for (const int stages : stageKeys) {
                special(stages);
                scene->renderScene();
                EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError())
                    << methodNames[method] << ", lighting key " << lighting << ", F" << stages - GLUT_KEY_F1 + 1;
            }
        }
    }
    for (const std::string& line : output.lines())
        EXPECT_EQ(std::string::npos, line.find("glGetError() returned")) << line;
}

TEST_F(SuperQuadricsScene, ARebuildBeyondTheMemoryLimitFallsBackToThePreviousShapes)
{
    // 38 slices, one repetition: 12 shapes x 38 x 38 cells x 6 corners =
    // 103,968 corners of 3 + 3 + 2 doubles = 6,653,952 bytes.
    constexpr std::size_t oneRepetitionBytes = 6653952;
    const struct {
        const char* name;
        int key;
    } methods[] = {{"vertex arrays", GLUT_KEY_F3}, {"display list", GLUT_KEY_F4}, {"buffer objects", GLUT_KEY_F5}};
    for (int i = 0; i < 35; ++i)
        press("x");
    ASSERT_EQ(38, scene->settings.slices);

    for (const auto& method : methods) {
        special(method.key);
        frame();
        scene->memoryLimitForTests = oneRepetitionBytes;
        press("p");
        ASSERT_EQ(2, scene->settings.geometryRepetition);

        std::vector<std::string> lines;
        Image image;
        {
            CapturedOutput output;
            image = frame();
            frame(); // nothing is tried again
            lines = output.lines();
        }
        // 2 repetitions: 207,936 corners x 64 bytes = 13,307,904 bytes, 12 MiB and a bit.
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                                "Not enough memory for 2 repetitions at 38 slices: 12 MiB needed"))
            << method.name;
        for (const std::string& line : lines) {
            EXPECT_EQ(std::string::npos, line.find("glGetError() returned")) << line;
            if (line.rfind("Not enough memory", 0) == 0) {
                EXPECT_EQ("Not enough memory for 2 repetitions at 38 slices: 12 MiB needed", line) << method.name;
            }
        }
        EXPECT_EQ(1, scene->settings.geometryRepetition) << method.name;
        // 103,968 corners of 3, 3 and 2 values.
        EXPECT_EQ(311904u, scene->vertices.size()) << method.name;
        EXPECT_EQ(311904u, scene->normals.size()) << method.name;
        EXPECT_EQ(207936u, scene->texCoords.size()) << method.name;
        if (method.key == GLUT_KEY_F5) {
            GLint positionBytes = 0;
            glBindBuffer(GL_ARRAY_BUFFER, scene->cache.positionBuffer);
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &positionBytes);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            EXPECT_EQ(311904 * 8, positionBytes);
        }
        EXPECT_GT(count(coverage(image, white)), 1500) << method.name; // as at 3 slices
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << method.name;
        scene->memoryLimitForTests = std::numeric_limits<std::size_t>::max();
    }
}

TEST_F(SuperQuadricsScene, CloseReleasesEveryGLObject)
{
    // Lists and buffers never live together: a rebuild for one method
    // deletes the other's, so each is checked with a scene of its own.
    for (const int methodKey : {GLUT_KEY_F4, GLUT_KEY_F5}) {
        if (scene == nullptr)
            scene = makeScene();
        scene->showUIInformation = 1;
        special(methodKey);
        press("j");
        frame();

        std::vector<GLuint> programs;
        for (const auto* program : scene->programs.lighting)
            programs.push_back(program->getProgramObject());
        for (const auto* program : scene->programs.lod)
            if (program != nullptr)
                programs.push_back(program->getProgramObject());
        std::vector<GLuint> lists = {scene->overlayDisplayList};
        std::vector<GLuint> buffers;
        if (methodKey == GLUT_KEY_F4)
            lists.insert(lists.end(), {scene->cache.displayList, scene->cache.outlineDisplayList});
        else
            buffers = {scene->cache.positionBuffer, scene->cache.normalBuffer, scene->cache.texCoordBuffer};
        std::vector<GLuint> framebuffers;
        std::vector<GLuint> textures;
        if (scene->textureID != 0)
            textures.push_back(scene->textureID);
        if (scene->outline.highQualityOutlineFBO != nullptr) {
            framebuffers.push_back(scene->outline.highQualityOutlineFBO->frameBuffer);
            textures.push_back(scene->outline.highQualityOutlineFBO->texture);
        }
        const auto check = [&](bool alive) {
            const char* when = alive ? "before closing" : "after closing";
            for (const GLuint name : programs)
                EXPECT_EQ(alive, glIsProgram(name) == GL_TRUE) << "program " << name << " " << when;
            for (const GLuint name : lists)
                EXPECT_EQ(alive, glIsList(name) == GL_TRUE) << "list " << name << " " << when;
            for (const GLuint name : buffers)
                EXPECT_EQ(alive, glIsBuffer(name) == GL_TRUE) << "buffer " << name << " " << when;
            for (const GLuint name : framebuffers)
                EXPECT_EQ(alive, glIsFramebufferEXT(name) == GL_TRUE) << "framebuffer " << name << " " << when;
            for (const GLuint name : textures)
                EXPECT_EQ(alive, glIsTexture(name) == GL_TRUE) << "texture " << name << " " << when;
        };
        check(true);
        scene->closeFunc();
        check(false);
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
        delete scene;
        scene = nullptr;
    }
}

TEST_F(SuperQuadricsScene, TheOutlineTargetIsLimitedToTheLargestTheDriverTakes)
{
    if (scene->outline.highQualityOutlineFBO == nullptr)
        GTEST_SKIP() << "no framebuffer objects with packed depth and stencil";
    // A driver whose largest texture is 200 pixels: twice the 128-pixel
    // window is more.
    scene->driverInfo->maxTextureSize = 200;
    std::vector<std::string> lines;
    {
        CapturedOutput output;
        scene->changeSize(frameSize, frameSize);
        press("k");
        frame();
        frame();
        lines = output.lines();
    }
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            "Depth Stencil FBO limited to 200 x 200, the largest this driver takes (twice the "
                            "window is 256 x 256)"));
    for (const std::string& line : lines)
        EXPECT_EQ(std::string::npos, line.find("glGetError() returned")) << line;
    EXPECT_EQ(200, scene->outline.highQualityOutlineFBO->width);
    EXPECT_EQ(200, scene->outline.highQualityOutlineFBO->height);
    EXPECT_EQ(1, scene->settings.useHighQualityOutline);
    // The outline shows: black pixels around the shapes.
    const Image image = frame();
    EXPECT_GT(std::count(image.begin(), image.end(), black), 50);
}
