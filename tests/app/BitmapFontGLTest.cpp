#include "app/BitmapFont.h"
#include "support/GLTestContext.h"

#include <GL/freeglut.h>

#include <cstring>
#include <memory>

namespace {

const BitmapFont& systemFont()
{
    static const BitmapFont font = [] {
        std::string error;
        auto loaded = loadBitmapFont(fixed9x15FontPath, error);
        if (!loaded)
            ADD_FAILURE() << error;
        return loaded.value_or(BitmapFont{});
    }();
    return font;
}

constexpr int originX = 4;
constexpr int originY = 6;
// GLUT's cells: 9 wide, 16 high, 4 rows below the baseline.
constexpr int cellWidth = 9;
constexpr int cellBottom = originY - 4;
constexpr int cellTop = originY + 12;

// The X font revised these glyphs after GLUT's copy of it was taken (seen
// by drawing each character both ways): nine ASCII ones and Latin-1's Eth.
constexpr const char* revisedGlyphs = "$'*7BDEF`\xd0";

struct UnpackState {
    GLint swapBytes, lsbFirst, rowLength, skipRows, skipPixels, alignment;
    bool operator==(const UnpackState& o) const
    {
        return swapBytes == o.swapBytes && lsbFirst == o.lsbFirst && rowLength == o.rowLength && skipRows == o.skipRows
               && skipPixels == o.skipPixels && alignment == o.alignment;
    }
};

// None of these is GL's default, so a glyph drawn without setting its own
// unpack state comes out garbled, and one not restored is noticed.
constexpr UnpackState hostileUnpack{GL_TRUE, GL_TRUE, 5, 2, 3, 8};

void setUnpack(const UnpackState& s)
{
    glPixelStorei(GL_UNPACK_SWAP_BYTES, s.swapBytes);
    glPixelStorei(GL_UNPACK_LSB_FIRST, s.lsbFirst);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, s.rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, s.skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, s.skipPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.alignment);
}

UnpackState unpack()
{
    UnpackState s{};
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &s.swapBytes);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &s.lsbFirst);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &s.rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &s.skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &s.skipPixels);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.alignment);
    return s;
}

class BitmapFontGL : public testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        target = std::make_unique<testing_gl::OffscreenTarget>(400, 24);
        ASSERT_TRUE(target->complete());
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glClearColor(0, 0, 0, 1);
        glColor3f(1, 1, 1);
    }
    void TearDown() override { setUnpack(UnpackState{GL_FALSE, GL_FALSE, 0, 0, 0, 4}); }

    template <typename Draw> std::vector<std::uint8_t> drawn(Draw draw)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glWindowPos2i(originX, originY);
        setUnpack(hostileUnpack);
        draw();
        return target->readPixels();
    }

    std::unique_ptr<testing_gl::OffscreenTarget> target;
};

struct TextCase {
    const char* name;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class SameAsGlut : public BitmapFontGL, public testing::WithParamInterface<TextCase> { };

TEST_P(SameAsGlut, ExceptTheRevisedGlyphs)
{
    const char* text = GetParam().text;
    const auto glut = drawn([&] {
        for (const char* c = text; *c != '\0'; ++c)
            glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(*c));
    });
    const auto ours = drawn([&] { drawBitmapGlyphs(systemFont(), text); });
    ASSERT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    ASSERT_EQ(glut.size(), ours.size());

    std::vector<bool> cellDiffers(std::strlen(text), false);
    int litByGlut = 0;
    int differentOutsideCells = 0;
    for (std::size_t i = 0; i < glut.size(); i += 4) {
        litByGlut += glut[i] != 0 ? 1 : 0;
        if (std::memcmp(&glut[i], &ours[i], 4) == 0)
            continue;
        const int x = static_cast<int>(i / 4) % target->width - originX;
        const int y = static_cast<int>(i / 4) / target->width;
        const auto cell = static_cast<std::size_t>(x / cellWidth);
        if (x >= 0 && cell < cellDiffers.size() && y >= cellBottom && y < cellTop)
            cellDiffers[cell] = true;
        else
            ++differentOutsideCells;
    }
    std::string expected, differing;
    for (std::size_t cell = 0; cell < cellDiffers.size(); ++cell) {
        if (std::strchr(revisedGlyphs, text[cell]) != nullptr)
            expected += text[cell];
        if (cellDiffers[cell])
            differing += text[cell];
    }
    EXPECT_GT(litByGlut, 0);
    EXPECT_EQ(0, differentOutsideCells);
    EXPECT_EQ(expected, differing);
}

INSTANTIATE_TEST_SUITE_P(BitmapFont, SameAsGlut,
                         testing::Values(TextCase{"PrintableFirstThird", "!\"#$%&'()*+,-./0123456789:;<=>?"},
                                         TextCase{"PrintableSecondThird", "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"},
                                         TextCase{"PrintableLastThird", "`abcdefghijklmnopqrstuvwxyz{|}~"},
                                         TextCase{"FrameRateLine", "Current framerate: 59.94 fps"},
                                         TextCase{"FrameTimeLine", "Frame time: 16.7 ms (min 15.2, max 18.0)"},
                                         TextCase{"DigitsAndPunctuation", "0123456789 +-*/=.,:;%()[]"},
                                         TextCase{"Latin1", "\xe4\xf6\xfc\xdf\xb0\xb1\xe9\xc7\xd0\xa9"}),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(BitmapFontGL, LeavesTheUnpackStateAsItWas)
{
    drawn([] { drawBitmapGlyphs(systemFont(), "Current framerate"); });
    EXPECT_TRUE(hostileUnpack == unpack());
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST_F(BitmapFontGL, AdvancesTheRasterPositionNinePerCharacter)
{
    glWindowPos2i(originX, originY);
    drawBitmapGlyphs(systemFont(), "59.94 fps");
    GLfloat position[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    EXPECT_EQ(float(originX + 9 * 9), position[0]);
    EXPECT_EQ(float(originY), position[1]);
}

} // namespace
