#include "scenes/VBOTests.h"
#include "support/GLTestContext.h"

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t white = 0xffffffffu;
constexpr std::uint32_t black = 0x000000ffu;

std::uint8_t red(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 24);
}
std::uint8_t green(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 16);
}
std::uint8_t blue(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 8);
}

// The cube scene drawing into a 64 x 64 off-screen target, tilted so that
// the front, one side and the bottom face show, without the overlay.
class VBOScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        target = std::make_unique<testing_gl::OffscreenTarget>(64, 64);
        ASSERT_TRUE(target->complete());
        scene = std::make_unique<VBOTests>(testing_gl::sceneHost(), 64, 64, false);
        scene->changeSize(64, 64);
        scene->showUIInformation = 0;
        scene->cameraAngleX = 30;
        scene->cameraAngleY = 20;
    }

    void TearDown() override
    {
        if (scene)
            scene->closeFunc();
    }

    std::vector<std::uint32_t> render(int path)
    {
        scene->currentVBOTest = path;
        scene->renderScene();
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << "path " << path;
        std::vector<std::uint32_t> image;
        for (int y = 0; y < target->height; ++y)
            for (int x = 0; x < target->width; ++x)
                image.push_back(target->pixel(x, y));
        return image;
    }

    std::unique_ptr<testing_gl::OffscreenTarget> target;
    std::unique_ptr<VBOTests> scene;
};

} // namespace

TEST_F(VBOScene, ArraysAndElementsDrawTheSameFullCube)
{
    const auto arrays = render(DRAW_ARRAYS);
    const auto elements = render(DRAW_ELEMENTS);
    EXPECT_EQ(arrays, elements);
    // The front face (z = 1, so blue is full) covers the centre.
    const std::uint32_t centre = arrays[32 * 64 + 32];
    EXPECT_EQ(255, blue(centre));
    EXPECT_NE(white, centre);
    EXPECT_EQ(white, arrays[0]);
}

TEST_F(VBOScene, RangeElementsDrawOnlyTopAndBottomFromBothSides)
{
    const auto range = render(DRAW_RANGE_ELEMENTS);
    // Where the front face was, the gap between top and bottom shows.
    EXPECT_EQ(white, range[32 * 64 + 32]);
    // The top face (y = +1) is full green with blue varying along z; the
    // bottom face (y = -1) has no green.
    const auto isTop = [](std::uint32_t p) { return p != white && green(p) >= 250 && blue(p) < 200; };
    int topPixels = 0;
    int bottomPixels = 0;
    for (std::uint32_t p : range) {
        topPixels += isTop(p) ? 1 : 0;
        bottomPixels += p != white && green(p) == 0 ? 1 : 0;
    }
    // From below, the top face is seen from inside: back-face culling would
    // have removed it, the range path keeps it.
    EXPECT_GT(topPixels, 50);
    EXPECT_GT(bottomPixels, 50);
    const auto arrays = render(DRAW_ARRAYS);
    int arraysTop = 0; // at most a corner of the side face comes close
    for (std::uint32_t p : arrays)
        arraysTop += isTop(p) ? 1 : 0;
    EXPECT_LT(arraysTop * 10, topPixels);
}

TEST_F(VBOScene, WireframeAndBackgroundKeysChangeThePicture)
{
    const auto filled = render(DRAW_ARRAYS);
    scene->keyboard('w', 0, 0);
    const auto lines = render(DRAW_ARRAYS);
    EXPECT_EQ(white, lines[32 * 64 + 32]);
    EXPECT_NE(filled, lines);

    scene->keyboard('W', 0, 0);
    scene->keyboard('b', 0, 0);
    const auto onBlack = render(DRAW_ARRAYS);
    EXPECT_EQ(black, onBlack[0]);
    EXPECT_EQ(filled[32 * 64 + 32], onBlack[32 * 64 + 32]);
    EXPECT_FALSE(scene->whiteBackground);
    EXPECT_EQ(0, scene->wireframe);
}

TEST_F(VBOScene, VertexColoursFollowPositions)
{
    // Straight on, only the front face shows: its corners are the colours of
    // (x, y, 1) with negative components clamped to 0.
    scene->cameraAngleX = scene->cameraAngleY = 0;
    const auto image = render(DRAW_ELEMENTS);
    const std::uint32_t upperRight = image[44 * 64 + 44];
    const std::uint32_t lowerLeft = image[20 * 64 + 20];
    EXPECT_GT(red(upperRight), 200);
    EXPECT_GT(green(upperRight), 200);
    EXPECT_LT(red(lowerLeft), 60);
    EXPECT_LT(green(lowerLeft), 60);
    EXPECT_EQ(255, blue(lowerLeft));
}
