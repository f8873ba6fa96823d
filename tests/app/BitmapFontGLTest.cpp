/*
 * Draws text with drawBitmapGlyphs and with GLUT's 9 by 15 bitmap font into a 400 by 24 offscreen
 * target and compares the pixels cell by cell. Ours must match GLUT except in the revised glyphs,
 * and must be identical when drawn on a surfaceless EGL context. Each drawing starts from a
 * cleared black target, a fixed raster position and an unpack state far from GL's defaults, so a
 * glyph that relies on those defaults shows up. Two smaller tests check that the unpack state
 * survives a drawing and that the raster position advances nine pixels per character.
 */
#include "app/BitmapFont.h"
#include "support/SystemFont.h"
#include "gpu/EglContext.h"
#include "support/GLTestContext.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstring>
#include <memory>

namespace {

using testing_gl::systemFont;

constexpr int originX = 4;
constexpr int originY = 6;
// GLUT's cells: 9 wide, 16 high, 4 rows below the baseline.
constexpr int cellWidth = 9;
// With the baseline at row 6, a cell covers rows 2 to 17: cellBottom is 2, and cellTop, which is
// exclusive, is 18.
constexpr int cellBottom = originY - 4;
constexpr int cellTop = originY + 12;

// The X font revised these glyphs after GLUT's copy of it was taken (seen
// by drawing each character both ways): nine ASCII ones and Latin-1's Eth.
constexpr const char* revisedGlyphs = "$'*7BDEF`\xd0";

// These are the six pixel-store parameters that govern how bitmap rows are read. == compares all
// six, so a test can check that a drawing left every one as it found it.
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
    // Lighting, texturing, depth testing, blending and fog are off, and the colour is white on
    // black. A lit pixel can then come only from a glyph, and it reads the same in every drawing.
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
    // Puts back GL's initial unpack values, so a test that ends with the hostile state does not
    // leave it for the next one.
    void TearDown() override { setUnpack(UnpackState{GL_FALSE, GL_FALSE, 0, 0, 0, 4}); }

    // Every drawing starts the same way: a cleared target, the raster position at the origin and
    // the hostile unpack state. The draw callback runs after that, and the target is read back
    // afterwards.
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

// The text drawn with the font on a surfaceless EGL context of the
// target's size, read back the same way; the X context is current again
// afterwards.
std::vector<std::uint8_t> drawnOnEgl(const char* text, int width, int height)
{
    // The current GLX display, drawable and context are saved so they can be made current again at
    // the end, whether or not the EGL context could be made.
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    const GLXContext xContext = glXGetCurrentContext();
    std::vector<std::uint8_t> pixels;
    // libglvnd refuses an EGL context on a thread with a GLX one current.
    glXMakeCurrent(display, None, nullptr);
    std::string error;
    if (const std::unique_ptr<EglContext> egl = EglContext::create(std::nullopt, width, height, error)) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glWindowPos2i(originX, originY);
        setUnpack(hostileUnpack);
        drawBitmapGlyphs(systemFont(), text);
        pixels.resize(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        // Without an EGL context the failure is recorded, and the empty pixel vector makes the
        // caller's size assertions fail.
        ADD_FAILURE() << error;
    }
    glXMakeCurrent(display, drawable, xContext);
    return pixels;
}

// The characters of text whose cells differ between two drawings, and how
// many differing pixels lie outside every cell.
struct CellDifferences {
    std::string characters;
    int outsideCells = 0;
};

CellDifferences differingCells(const char* text, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                               int width)
{
    std::vector<bool> cellDiffers(std::strlen(text), false);
    CellDifferences result;
    for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 4) == 0)
            continue;
        const int x = static_cast<int>(i / 4) % width - originX;
        const int y = static_cast<int>(i / 4) / width;
        // Example in the 400-wide target: byte offset 4936 is pixel 1234, so x = 1234 % 400 - 4 =
        // 30 and y = 3, giving cell 30 / 9 = 3, the fourth character. The x >= 0 test is needed
        // because division truncates toward zero, so an x from -8 to -1 would otherwise land in
        // cell 0.
        const auto cell = static_cast<std::size_t>(x / cellWidth);
        if (x >= 0 && cell < cellDiffers.size() && y >= cellBottom && y < cellTop)
            cellDiffers[cell] = true;
        else
            ++result.outsideCells;
    }
    for (std::size_t cell = 0; cell < cellDiffers.size(); ++cell)
        if (cellDiffers[cell])
            result.characters += text[cell];
    return result;
}

class SameAsGlut : public BitmapFontGL, public testing::WithParamInterface<TextCase> { };

// GLUT's font exists only on X, so its drawing is the X context's; ours is
// drawn there and on EGL.
TEST_P(SameAsGlut, OnXAndOnEglExceptTheRevisedGlyphs)
{
    if (testing_gl::onEgl())
        GTEST_SKIP() << "GLUT's font needs the X context (run with an X display)";
    const char* text = GetParam().text;
    // Each byte is passed as unsigned char so that Latin-1 bytes above 127 reach GLUT as character
    // codes 128 to 255, not as negative values.
    const auto glut = drawn([&] {
        for (const char* c = text; *c != '\0'; ++c)
            glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(*c));
    });
    const auto ours = drawn([&] { drawBitmapGlyphs(systemFont(), text); });
    ASSERT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    const auto oursOnEgl = drawnOnEgl(text, target->width, target->height);
    ASSERT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    ASSERT_EQ(glut.size(), ours.size());
    ASSERT_EQ(glut.size(), oursOnEgl.size());
    EXPECT_TRUE(ours == oursOnEgl) << "differing cells: "
                                   << differingCells(text, ours, oursOnEgl, target->width).characters;

    // Counts the pixels GLUT lit, by their red byte, so a GLUT drawing that came out blank is
    // reported on its own.
    int litByGlut = 0;
    for (std::size_t i = 0; i < glut.size(); i += 4)
        litByGlut += glut[i] != 0 ? 1 : 0;
    // The expected differences are the text's characters found in revisedGlyphs. They are kept in
    // text order to match the order in which differingCells reports them.
    std::string expected;
    for (const char* c = text; *c != '\0'; ++c)
        if (std::strchr(revisedGlyphs, *c) != nullptr)
            expected += *c;
    EXPECT_GT(litByGlut, 0);
    for (const auto* drawing : {&ours, &oursOnEgl}) {
        const CellDifferences d = differingCells(text, glut, *drawing, target->width);
        EXPECT_EQ(0, d.outsideCells) << (drawing == &ours ? "on X" : "on EGL");
        EXPECT_EQ(expected, d.characters) << (drawing == &ours ? "on X" : "on EGL");
    }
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

// The text is nine characters long, so the raster position must end 81 pixels right of where it
// started, at x = 85, with y unchanged.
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
