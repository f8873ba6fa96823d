// The display-list cache decides by itself when a list holds other content
// than a pass asks for: no key's rebuild request is involved here, so a
// fault in its own comparison cannot hide behind one.

#include "scenes/GeometryCache.h"
#include "support/GLTestContext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

// One triangle over the whole target, its colour set by the loop: a list
// records the colour of the moment it was compiled.
struct ColourLoop {
    // The colour is read when the loop runs, so a compiled list keeps the colour of its compile
    // and a replay shows that colour, not the current one.
    std::array<std::uint8_t, 3> colour{0, 0, 0};
    // Counts only runs with recordingList true, which are compiles of a list; replays and buffer
    // draws leave it unchanged.
    int compiles = 0;

    DrawLoop loop()
    {
        // The callable captures this, so every loop() result feeds the same colour and counter,
        // and the ColourLoop must outlive each cache.draw call that uses it.
        return [this](const DrawRange& draw, bool recordingList) {
            compiles += recordingList ? 1 : 0;
            // Issued inside the loop so that a list being recorded stores the colour along with
            // the triangle.
            glColor3ub(colour[0], colour[1], colour[2]);
            DrawRun run;
            run.count = 3;
            run.attributes = 0;
            draw(run);
        };
    }
};

// Corners (-1,-1), (3,-1) and (-1,3) in clip coordinates: the far edge x + y = 2 passes through
// (1,1), so this one triangle covers the whole clip square and every pixel of the target.
const float wholeTarget[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};

std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Packs as 0xRRGGBBAA with alpha fixed at 0xff; for example rgba(200, 0, 0) is 0xC80000FF, the
    // form the pixel reads are compared with.
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | 0xffu;
}

TEST(GeometryCacheGL, AListIsCompiledAgainWhenItHoldsOtherContentThanAsked)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // Each case changes exactly one field of the baseline content {0, false, false, -1} that every
    // request starts from.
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
    // Lighting, texturing, depth and blending are off so the pixel is exactly the glColor3ub
    // value; everything pushed here is popped after the loop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Identity matrices make the positions clip coordinates.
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
        // A fresh cache per case, given its list names, so no compile count or list carries over
        // between cases.
        GeometryCache cache;
        cache.displayList = glGenLists(1);
        cache.outlineDisplayList = glGenLists(1);
        ColourLoop drawing;
        CacheRequest request;
        request.method = USE_DISPLAY_LISTS;
        request.content = ListContent{0, false, false, -1};
        // Clears, draws through the cache and reads the centre pixel of the 8 x 8 target.
        const auto drawn = [&] {
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_TRUE(cache.draw(request, arrays, drawing.loop())) << c.field;
            return target.pixel(4, 4);
        };

        drawing.colour = {200, 0, 0};
        EXPECT_EQ(rgba(200, 0, 0), drawn()) << c.field;
        // The same content again: the list is replayed, not compiled.
        drawing.colour = {0, 0, 200};
        // Still red although blue is set: the list was replayed, which the count of 1 confirms.
        EXPECT_EQ(rgba(200, 0, 0), drawn()) << c.field;
        EXPECT_EQ(1, drawing.compiles) << c.field;
        // Other content: compiled again, by the cache alone.
        drawing.colour = {0, 200, 0};
        request.content = c.changed;
        // Only the content changed, yet the new green shows, so the cache compared contents by
        // itself and compiled again.
        EXPECT_EQ(rgba(0, 200, 0), drawn()) << c.field;
        EXPECT_EQ(2, drawing.compiles) << c.field;
        // And back.
        drawing.colour = {0, 0, 200};
        request.content = ListContent{0, false, false, -1};
        // Returning to the baseline differs from what the list now holds, so it is a third
        // compile, not a replay of the first.
        EXPECT_EQ(rgba(0, 0, 200), drawn()) << c.field;
        EXPECT_EQ(3, drawing.compiles) << c.field;
        // The cache is released before the list names it was given are deleted.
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

// Unlit, untextured drawing in clip coordinates on a black background; the
// state and matrices come back afterwards.
class FlatDrawing {
public:
    // Sets up the same flat state as the first test plus a black clear colour; the destructor pops
    // matrices and attributes in reverse.
    FlatDrawing()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    ~FlatDrawing()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    // Copying is refused so the state is pushed and popped exactly once.
    FlatDrawing(const FlatDrawing&) = delete;
    FlatDrawing& operator=(const FlatDrawing&) = delete;
};

// A triangle wholly outside the clip volume: it covers no pixel.
const float offTarget[] = {2.0f, 2.0f, 0.0f, 3.0f, 2.0f, 0.0f, 2.0f, 3.0f, 0.0f};

// Opaque black, the clear colour FlatDrawing sets.
const std::uint32_t background = rgba(0, 0, 0);

TEST(GeometryCacheGL, BuffersAreUploadedOnceAndKeptUntilARelease)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.complete());
    const FlatDrawing flat;
    // A local copy, so the corners can be overwritten after the first upload.
    float positions[9];
    std::copy(std::begin(wholeTarget), std::end(wholeTarget), positions);
    GeometryArrays arrays;
    arrays.type = GL_FLOAT;
    arrays.positions = positions;
    arrays.cornerCount = 3;
    GeometryCache cache;
    ColourLoop drawing;
    drawing.colour = {200, 0, 0};
    CacheRequest request;
    request.method = USE_VBOS;
    const auto drawn = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(cache.draw(request, arrays, drawing.loop()));
        return target.pixel(4, 4);
    };

    EXPECT_EQ(rgba(200, 0, 0), drawn());
    ASSERT_TRUE(cache.hasBuffers());
    // Kept to show that the second draw makes no new buffer.
    const GLuint uploaded = cache.positionBuffer;
    // New corners in the arrays: the buffers keep the old ones until the
    // cache is released, as a rebuild does.
    std::copy(std::begin(offTarget), std::end(offTarget), positions);
    // Still red with off-target corners in the arrays: the buffer holds the first upload and was
    // not refreshed.
    EXPECT_EQ(rgba(200, 0, 0), drawn());
    EXPECT_EQ(uploaded, cache.positionBuffer);
    cache.release();
    EXPECT_FALSE(cache.hasBuffers());
    // After the release the draw uploads the off-target corners, so only the background shows, and
    // buffers exist again.
    EXPECT_EQ(background, drawn());
    EXPECT_TRUE(cache.hasBuffers());

    // No corners, nothing to upload.
    cache.release();
    // With zero corners the draw still succeeds but creates no buffers.
    arrays.cornerCount = 0;
    EXPECT_EQ(background, drawn());
    EXPECT_FALSE(cache.hasBuffers());
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(GeometryCacheGL, EachPassReplaysItsOwnList)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.complete());
    const FlatDrawing flat;
    GeometryArrays arrays;
    arrays.type = GL_FLOAT;
    arrays.positions = wholeTarget;
    arrays.cornerCount = 3;
    GeometryCache cache;
    cache.displayList = glGenLists(1);
    cache.outlineDisplayList = glGenLists(1);
    ColourLoop drawing;
    // Each call builds its own request for the given pass and content.
    const auto drawn = [&](ListPass pass, const ListContent& content) {
        CacheRequest request;
        request.method = USE_DISPLAY_LISTS;
        request.pass = pass;
        request.content = content;
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(cache.draw(request, arrays, drawing.loop()));
        return target.pixel(4, 4);
    };
    const ListContent coloured{2, false, false, -1};
    const ListContent uncoloured{0, false, false, -1};

    drawing.colour = {200, 0, 0};
    EXPECT_EQ(rgba(200, 0, 0), drawn(ListPass::Normal, coloured));
    drawing.colour = {0, 200, 0};
    EXPECT_EQ(rgba(0, 200, 0), drawn(ListPass::Outline, uncoloured));
    // One compile per pass, each into its own list.
    EXPECT_EQ(2, drawing.compiles);
    // Each pass in turn again: both replayed, neither compiled over the other.
    drawing.colour = {0, 0, 200};
    // Blue is set but each pass still shows its first colour: both lists were replayed.
    EXPECT_EQ(rgba(200, 0, 0), drawn(ListPass::Normal, coloured));
    EXPECT_EQ(rgba(0, 200, 0), drawn(ListPass::Outline, uncoloured));
    EXPECT_EQ(2, drawing.compiles);
    EXPECT_TRUE(cache.hasList(ListPass::Normal));
    EXPECT_TRUE(cache.hasList(ListPass::Outline));

    cache.release();
    EXPECT_FALSE(cache.hasList(ListPass::Normal));
    EXPECT_FALSE(cache.hasList(ListPass::Outline));
    glDeleteLists(cache.displayList, 1);
    glDeleteLists(cache.outlineDisplayList, 1);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(GeometryCacheGL, WhatTheDriverRefusedIsNotAskedForAgainUntilARelease)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // The display-list path runs the loop once while recording before the refusal; the buffer path
    // is refused before the loop runs.
    const struct {
        const char* name;
        int method;
        int compilesWhenRefused;
    } cases[] = {{"display list", USE_DISPLAY_LISTS, 1}, {"buffer objects", USE_VBOS, 0}};
    testing_gl::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.complete());
    const FlatDrawing flat;
    GeometryArrays arrays;
    arrays.type = GL_FLOAT;
    arrays.positions = wholeTarget;
    arrays.cornerCount = 3;
    for (const auto& c : cases) {
        GeometryCache cache;
        cache.displayList = glGenLists(1);
        cache.outlineDisplayList = glGenLists(1);
        ColourLoop drawing;
        drawing.colour = {0, 200, 0};
        CacheRequest request;
        request.method = c.method;
        const auto drawn = [&](bool accepted) {
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_EQ(accepted, cache.draw(request, arrays, drawing.loop())) << c.name;
            return target.pixel(4, 4);
        };
        const auto held
            = [&] { return c.method == USE_DISPLAY_LISTS ? cache.hasList(ListPass::Normal) : cache.hasBuffers(); };

        // A limit this small makes the driver refuse, and the first draw reports it by returning
        // false.
        cache.uploadLimitForTests = 1;
        EXPECT_EQ(background, drawn(false)) << c.name;
        EXPECT_FALSE(held()) << c.name;
        // Not asked again: no refusal to report, and nothing to draw.
        EXPECT_EQ(background, drawn(true)) << c.name;
        EXPECT_FALSE(held()) << c.name;
        EXPECT_EQ(c.compilesWhenRefused, drawing.compiles) << c.name;
        // Memory to spare changes nothing before a release...
        cache.uploadLimitForTests = static_cast<std::size_t>(-1);
        EXPECT_EQ(background, drawn(true)) << c.name;
        EXPECT_FALSE(held()) << c.name;
        // ...and the first draw after one asks again.
        cache.release();
        // The release clears the remembered refusal, so this draw uploads or compiles and shows
        // green.
        EXPECT_EQ(rgba(0, 200, 0), drawn(true)) << c.name;
        EXPECT_TRUE(held()) << c.name;

        cache.release();
        glDeleteLists(cache.displayList, 1);
        glDeleteLists(cache.outlineDisplayList, 1);
    }
    // Checked once after both cases, so an error from either one fails the test.
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

} // namespace
