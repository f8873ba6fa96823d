/*
 * Checks EGL config choice and context creation. A table-driven test feeds lists of config sizes
 * to chooseConfigSizes and expects the index it picks, or none. The other tests create real
 * contexts, surfaceless and one per listed device. Each one's reported sizes are checked, and
 * expectKnownPicture draws into it and reads the bytes back. That drawing relies on create leaving
 * the new context current. The last test expects creation to refuse a device index past the list
 * and an oversized surface, with exact error text.
 */
#include "gpu/EglContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Each case expects the index of the chosen config in its list, or nullopt. For example, {tenBit,
// window} gives 1 even though tenBit is listed first, since 10-bit channels never match. {deep,
// window} gives 1 because depth 24 beats 32.
TEST(EglConfigChoice, TakesExactlyEightBitsPerChannelWithTheLeastDepthAndStencil)
{
    // Only the first six fields are named by expectWindowSizes below: red, green, blue, alpha,
    // depth, stencil. The seventh is the one multisampled sets to 4.
    const EglConfigSizes tenBit{10, 10, 10, 2, 24, 8, 0};
    const EglConfigSizes noAlpha{8, 8, 8, 0, 24, 8, 0};
    const EglConfigSizes deep{8, 8, 8, 8, 32, 8, 0};
    const EglConfigSizes window{8, 8, 8, 8, 24, 8, 0};
    const EglConfigSizes noStencil{8, 8, 8, 8, 24, 0, 0};
    const EglConfigSizes multisampled{8, 8, 8, 8, 24, 8, 4};
    const struct {
        const char* name;
        std::vector<EglConfigSizes> configs;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"deeper colour sorted first", {tenBit, window}, 1},
        {"least depth of the matching", {deep, window}, 1},
        {"deeper depth when alone", {tenBit, deep}, 1},
        {"none without alpha, stencil or single sampling", {tenBit, noAlpha, noStencil, multisampled}, std::nullopt},
        {"none at all", {}, std::nullopt},
    };
    // The case name is streamed onto a failure so the failing row is identifiable.
    for (const auto& c : cases)
        EXPECT_EQ(c.chosen, chooseConfigSizes(c.configs)) << c.name;
}

// A green quad over the left half of a red clear, read back: the exact
// bytes, so a config of other sizes or a wrong surface shows.
void expectKnownPicture(int width, int height)
{
    // Both matrices are identity, so vertex coordinates are clip coordinates and x from -1 to 0
    // covers exactly the left half of the viewport.
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(10, 200, 30);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(0.0f, -1.0f);
    glVertex2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    // Alignment 1 keeps rows tightly packed for any width, which the index formula in the lambda
    // assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // glReadPixels fills rows from the bottom, so y counts up from the bottom edge.
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return std::array<int, 4>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    // Bottom, middle and top rows, at columns either side of the edge. With width 64, column 31
    // has its centre at x = -0.016 (green) and column 32 at +0.016 (red).
    for (const int y : {0, height / 2, height - 1}) {
        EXPECT_EQ((std::array<int, 4>{10, 200, 30, 255}), at(0, y)) << y;
        EXPECT_EQ((std::array<int, 4>{10, 200, 30, 255}), at(width / 2 - 1, y)) << y;
        EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), at(width / 2, y)) << y;
        EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), at(width - 1, y)) << y;
    }
}

// Colour must be exactly 8 bits per channel with alpha, while depth and stencil only need to be at
// least 24 and 8.
void expectWindowSizes(const EglContext& context)
{
    const EglConfigSizes& s = context.configSizes();
    EXPECT_EQ(8, s.red);
    EXPECT_EQ(8, s.green);
    EXPECT_EQ(8, s.blue);
    EXPECT_EQ(8, s.alpha);
    EXPECT_GE(s.depth, 24);
    EXPECT_GE(s.stencil, 8);
}

TEST(EglContext, SurfacelessDrawsAKnownPictureWithNoWindowSystem)
{
    std::string error;
    // No device index asks for a surfaceless context, which needs no window system.
    const std::unique_ptr<EglContext> context = EglContext::create(std::nullopt, 64, 48, error);
    ASSERT_NE(nullptr, context) << error;
    EXPECT_EQ("egl surfaceless", context->description());
    expectWindowSizes(*context);
    EXPECT_NE(nullptr, glGetString(GL_RENDERER));
    expectKnownPicture(64, 48);
}

// Opens every device listListEglDevices reports, by index, and runs the full picture check on
// each.
TEST(EglContext, EachListedDeviceOpensAndDraws)
{
    std::string error;
    const auto devices = listEglDevices(error);
    ASSERT_TRUE(devices) << error;
    ASSERT_FALSE(devices->empty());
    const std::string text = eglDeviceListText(*devices);
    for (const EglDeviceDescription& d : *devices) {
        // A renderer naming this text would mean the listing could not make a context on that
        // device.
        EXPECT_EQ(std::string::npos, d.renderer.find("no OpenGL context")) << d.renderer;
        EXPECT_NE(std::string::npos, text.find("device " + std::to_string(d.index) + ": " + d.renderer)) << text;
        const std::unique_ptr<EglContext> context = EglContext::create(d.index, 32, 16, error);
        ASSERT_NE(nullptr, context) << error;
        // rfind with start 0 is a prefix test: the description must begin with "egl device N (".
        EXPECT_EQ(0u, context->description().rfind("egl device " + std::to_string(d.index) + " (", 0))
            << context->description();
        expectWindowSizes(*context);
        expectKnownPicture(32, 16);
    }
}

TEST(EglContext, RefusesAMissingDeviceAndAnImpossibleSurface)
{
    std::string error;
    const auto devices = listEglDevices(error);
    ASSERT_TRUE(devices) << error;
    // Indices run from 0 to size - 1, so the size is the first index that does not exist, and the
    // message repeats it as the machine's count.
    const int missing = static_cast<int>(devices->size());
    EXPECT_EQ(nullptr, EglContext::create(missing, 16, 16, error));
    EXPECT_EQ("no EGL device " + std::to_string(missing) + ": this machine has " + std::to_string(missing)
                  + " (--device list shows them)",
              error);
    error.clear();
    // Creation must fail with an explanation rather than a null pointer alone.
    EXPECT_EQ(nullptr, EglContext::create(std::nullopt, 99999, 99999, error));
    EXPECT_NE(std::string::npos, error.find("a 99999x99999 surface is beyond EGL's pbuffers")) << error;
}

} // namespace
