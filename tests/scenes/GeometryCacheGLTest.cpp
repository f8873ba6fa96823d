// The display-list cache decides by itself when a list holds other content
// than a pass asks for: no key's rebuild request is involved here, so a
// fault in its own comparison cannot hide behind one.

#include "scenes/GeometryCache.h"
#include "support/GLTestContext.h"

#include <array>
#include <cstdint>

namespace {

// One triangle over the whole target, its colour set by the loop: a list
// records the colour of the moment it was compiled.
struct ColourLoop {
    std::array<std::uint8_t, 3> colour{0, 0, 0};
    int compiles = 0;

    DrawLoop loop()
    {
        return [this](const DrawRange& draw, bool recordingList) {
            compiles += recordingList ? 1 : 0;
            glColor3ub(colour[0], colour[1], colour[2]);
            DrawRun run;
            run.count = 3;
            run.attributes = 0;
            draw(run);
        };
    }
};

const float wholeTarget[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};

std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | 0xffu;
}

TEST(GeometryCacheGL, AListIsCompiledAgainWhenItHoldsOtherContentThanAsked)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    const struct {
        const char* field;
        ListContent changed;
    } cases[] = {
        {"colours", {2, false, false, -1}},
        {"tessellated", {0, true, false, -1}},
        {"geometry stage", {0, false, true, -1}},
        {"program switches", {0, false, false, 1}},
    };
    testing_gl::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.complete());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GeometryArrays arrays;
    arrays.type = GL_FLOAT;
    arrays.positions = wholeTarget;
    arrays.cornerCount = 3;
    for (const auto& c : cases) {
        GeometryCache cache;
        cache.displayList = glGenLists(1);
        cache.outlineDisplayList = glGenLists(1);
        ColourLoop drawing;
        CacheRequest request;
        request.method = USE_DISPLAY_LISTS;
        request.content = ListContent{0, false, false, -1};
        const auto drawn = [&] {
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_TRUE(cache.draw(request, arrays, drawing.loop())) << c.field;
            return target.pixel(4, 4);
        };

        drawing.colour = {200, 0, 0};
        EXPECT_EQ(rgba(200, 0, 0), drawn()) << c.field;
        // The same content again: the list is replayed, not compiled.
        drawing.colour = {0, 0, 200};
        EXPECT_EQ(rgba(200, 0, 0), drawn()) << c.field;
        EXPECT_EQ(1, drawing.compiles) << c.field;
        // Other content: compiled again, by the cache alone.
        drawing.colour = {0, 200, 0};
        request.content = c.changed;
        EXPECT_EQ(rgba(0, 200, 0), drawn()) << c.field;
        EXPECT_EQ(2, drawing.compiles) << c.field;
        // And back.
        drawing.colour = {0, 0, 200};
        request.content = ListContent{0, false, false, -1};
        EXPECT_EQ(rgba(0, 0, 200), drawn()) << c.field;
        EXPECT_EQ(3, drawing.compiles) << c.field;
        cache.release();
        glDeleteLists(cache.displayList, 1);
        glDeleteLists(cache.outlineDisplayList, 1);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

} // namespace
