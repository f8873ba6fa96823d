#pragma once
// What the GL tests of a whole scene share: the scene's keys, its frames
// read back as RGB images at a size small enough to compare whole, and the
// clean-up. Each test builds its own scene into `scene` in SetUp.

#include "gpu/FrameReadBack.h"
#include "support/GLTestContext.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_gl {

// About ten pixels per scene unit.
constexpr int frameSize = 128;

using Pixel = std::array<int, 3>;
// RGB of the whole frame, bottom row first.
using Image = std::vector<Pixel>;

const Pixel white = {255, 255, 255};
const Pixel black = {0, 0, 0};

inline int maxDifference(const Image& a, const Image& b)
{
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(a[i][c] - b[i][c]));
    return most;
}

// The keys of the five caching methods, and their names for messages.
const int methodKeys[] = {GLUT_KEY_F1, GLUT_KEY_F2, GLUT_KEY_F3, GLUT_KEY_F4, GLUT_KEY_F5};
const char* const methodNames[]
    = {"immediate by value", "immediate by pointer", "vertex arrays", "display list", "buffer objects"};

template <class Scene> class SceneFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (scene != nullptr) {
            scene->closeFunc();
            delete scene;
        }
        takeError();
    }

    void press(const std::string& keys)
    {
        for (const char key : keys)
            scene->keyboard(static_cast<unsigned char>(key), 0, 0);
    }

    void special(int key) { scene->specialKeys(key, 0, 0); }

    Image frame()
    {
        scene->renderScene();
        // The window's own framebuffer, whatever the scene bound last.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        // The test window is never mapped; Mesa's software swap copies the
        // back buffer out and leaves it as it was.
        const std::vector<std::uint8_t> rgba = readBackBuffer(frameSize, frameSize);
        Image image(static_cast<std::size_t>(frameSize * frameSize));
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]};
        return image;
    }

    // Renders one frame and counts what it submits under `submittedQuery`
    // (vertices or primitives) and the patches that reach the tessellation
    // control stage. Needs GL_ARB_pipeline_statistics_query.
    void countPrimitives(GLenum submittedQuery, GLuint& submitted, GLuint& patches)
    {
        GLuint queries[2] = {0, 0};
        glGenQueries(2, queries);
        glBeginQuery(submittedQuery, queries[0]);
        glBeginQuery(GL_TESS_CONTROL_SHADER_PATCHES_ARB, queries[1]);
        scene->renderScene();
        glEndQuery(GL_TESS_CONTROL_SHADER_PATCHES_ARB);
        glEndQuery(submittedQuery);
        glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &submitted);
        glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &patches);
        glDeleteQueries(2, queries);
    }

    Scene* scene = nullptr;
};

} // namespace testing_gl
