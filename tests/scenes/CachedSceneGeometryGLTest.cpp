// The rebuild and draw step both large scenes take, with a stand-in scene
// that records what the step asks of it and in which order.

#include "scenes/CachedSceneGeometry.h"
#include "gpu/OpenGLDriverInfo.h"
#include "support/GLTestContext.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Corners (-1,-1), (3,-1) and (-1,3): the edge from (3,-1) to (-1,3) passes through (1,1), so the
// triangle covers the whole clip square.
const float wholeTarget[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};

// One triangle; every call of the step on the scene is an event.
class RecordingScene : public CachedSceneGeometry {
public:
    // Holds a reference to the cache so that rebuildArrays can check what the cache still held;
    // the cache must outlive the scene.
    explicit RecordingScene(const GeometryCache& cache)
        : cache(cache)
    {
    }

    // Three float positions and no other arrays, which is just enough for one triangle.
    GeometryArrays arrays() const override
    {
        GeometryArrays view;
        view.type = GL_FLOAT;
        view.positions = wholeTarget;
        view.cornerCount = 3;
        return view;
    }

    // Both passes report the same content, and it changes only in rebuildArrays.
    ListContent listContent(ListPass) const override { return content; }

    DrawLoop drawLoop(ListPass pass) override
    {
        // Logs "compile" when a list is being recorded and "draw" otherwise, then draws one run of
        // the three corners through the step's callback.
        return [this, pass](const DrawRange& draw, bool recordingList) {
            events.push_back(std::string(recordingList ? "compile " : "draw ")
                             + (pass == ListPass::Outline ? "outline" : "normal"));
            DrawRun run;
            run.count = 3;
            run.attributes = 0;
            draw(run);
        };
    }

    void rebuildArrays(const std::function<bool()>& buildCache) override
    {
        events.push_back("rebuild");
        // True if any buffer or list was still in the cache when the rebuild began; the second
        // test expects none.
        heldDuringRebuild = cache.hasBuffers() || cache.hasList(ListPass::Normal) || cache.hasList(ListPass::Outline);
        // The content is switched before buildCache is called, so what gets built matches the new
        // arrays.
        content = contentOfNewArrays;
        // buildCache's result tells whether the cache accepted the new geometry.
        events.push_back(buildCache() ? "built" : "refused");
    }

    void reportRefusedDraw() override { events.push_back("refused draw"); }

    const GeometryCache& cache;
    ListContent content{0, false, false, -1};
    // What the lists record once the arrays are made anew.
    ListContent contentOfNewArrays{0, false, false, -1};
    std::vector<std::string> events;
    bool heldDuringRebuild = false;
};

// A driver whose memory figure is 3 MiB: NVIDIA reports kibibytes.
OpenGLDriverInfo driverWithThreeMebibytes()
{
    OpenGLDriverInfo info(OpenGLDriverInfo::Unprobed{});
    info.isNvidia = true;
    // 3 * 1024 = 3072 KiB; after the rebuild, settings.gpuMemoryMegabytes must read 3.
    info.nvxMemoryInfo[2] = 3 * 1024;
    return info;
}

using Events = std::vector<std::string>;

TEST(CachedSceneGeometryGL, ARebuildComesBeforeTheDrawAndOnlyWhenAsked)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // Every case that uses this limit expects its build to be refused.
    const std::size_t refuseAll = 1;
    // The largest size_t, so no upload is refused.
    const std::size_t noLimit = static_cast<std::size_t>(-1);
    const struct {
        const char* name;
        int method;
        ListPass pass;
        bool rebuildPending;
        std::size_t uploadLimit;
        Events events;
    } cases[] = {
        {"list, rebuild pending",
         USE_DISPLAY_LISTS,
         ListPass::Normal,
         true,
         noLimit,
         {"rebuild", "compile normal", "built"}},
        {"outline list, rebuild pending",
         USE_DISPLAY_LISTS,
         ListPass::Outline,
         true,
         noLimit,
         {"rebuild", "compile outline", "built"}},
        {"buffers, rebuild pending", USE_VBOS, ListPass::Normal, true, noLimit, {"rebuild", "built", "draw normal"}},
        {"vertex arrays, rebuild pending",
         USE_VERTEX_ARRAYS,
         ListPass::Normal,
         true,
         noLimit,
         {"rebuild", "built", "draw normal"}},
        {"immediate mode, nothing pending", USE_NO_CACHING_METHOD_1, ListPass::Normal, false, noLimit, {"draw normal"}},
        {"list, nothing pending", USE_DISPLAY_LISTS, ListPass::Normal, false, noLimit, {"compile normal"}},
        // The scene reports what its rebuild could not make; the draw after
        // it does not ask again, so it reports nothing.
        {"list refused in the rebuild",
         USE_DISPLAY_LISTS,
         ListPass::Normal,
         true,
         refuseAll,
         {"rebuild", "compile normal", "refused"}},
        {"list refused in a draw",
         USE_DISPLAY_LISTS,
         ListPass::Normal,
         false,
         refuseAll,
         {"compile normal", "refused draw"}},
        {"buffers refused in the rebuild", USE_VBOS, ListPass::Normal, true, refuseAll, {"rebuild", "refused"}},
        {"buffers refused in a draw", USE_VBOS, ListPass::Normal, false, refuseAll, {"refused draw"}},
    };
    // An 8x8 offscreen target must be complete before any GL call in the loop.
    testing_gl::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.complete());
    const OpenGLDriverInfo info = driverWithThreeMebibytes();
    for (const auto& c : cases) {
        GeometryCache cache;
        // Fresh list names for each case, deleted after release at the end of the case.
        cache.displayList = glGenLists(1);
        cache.outlineDisplayList = glGenLists(1);
        cache.uploadLimitForTests = c.uploadLimit;
        RecordingScene scene(cache);
        SceneSettings settings;
        settings.currentVBOTest = c.method;
        settings.rebuildGeometry = c.rebuildPending;
        // Preset values: a rebuild must reset them to 0 and to the driver's 3 MiB, and a draw
        // without one must leave them alone.
        settings.framesSinceRebuild = 5;
        settings.gpuMemoryMegabytes = 99;

        drawCachedGeometry(cache, settings, info, scene, c.pass);
        EXPECT_EQ(c.events, scene.events) << c.name;
        // The step clears the request in every case, refused or not.
        EXPECT_FALSE(settings.rebuildGeometry) << c.name;
        EXPECT_EQ(c.rebuildPending ? 0 : 5, settings.framesSinceRebuild) << c.name;
        EXPECT_EQ(c.rebuildPending ? 3 : 99, settings.gpuMemoryMegabytes) << c.name;
        const bool accepted = c.uploadLimit == noLimit;
        EXPECT_EQ(accepted && c.method == USE_DISPLAY_LISTS && c.pass == ListPass::Normal,
                  cache.hasList(ListPass::Normal))
            << c.name;
        EXPECT_EQ(accepted && c.method == USE_DISPLAY_LISTS && c.pass == ListPass::Outline,
                  cache.hasList(ListPass::Outline))
            << c.name;
        EXPECT_EQ(accepted && c.method == USE_VBOS, cache.hasBuffers()) << c.name;

        // The cache lets go of what it holds before the GL list names are deleted.
        cache.release();
        glDeleteLists(cache.displayList, 1);
        glDeleteLists(cache.outlineDisplayList, 1);
    }
    // Checked once, after all cases, so an error in any case fails here.
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(CachedSceneGeometryGL, TheSceneMakesItsArraysAfterTheCacheLetGoAndTheRequestFollowsThem)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.complete());
    const OpenGLDriverInfo info = driverWithThreeMebibytes();
    GeometryCache cache;
    cache.displayList = glGenLists(1);
    cache.outlineDisplayList = glGenLists(1);
    RecordingScene scene(cache);
    SceneSettings settings;
    settings.currentVBOTest = USE_DISPLAY_LISTS;
    settings.rebuildGeometry = false;
    // The first draw compiles the normal list without any rebuild.
    drawCachedGeometry(cache, settings, info, scene, ListPass::Normal);
    ASSERT_TRUE(cache.hasList(ListPass::Normal));

    // New arrays whose list records other content: the list compiled in
    // the rebuild is the one the draw then asks for, not compiled again.
    scene.events.clear();
    // Content that differs from the first list's, so a stale list would not match it.
    scene.contentOfNewArrays = ListContent{2, false, false, -1};
    settings.rebuildGeometry = true;
    drawCachedGeometry(cache, settings, info, scene, ListPass::Normal);
    // The cache let go of its list before the scene rebuilt its arrays.
    EXPECT_FALSE(scene.heldDuringRebuild);
    // The list compiled during the rebuild serves the draw, so no second "compile normal" follows
    // "built".
    EXPECT_EQ((Events{"rebuild", "compile normal", "built"}), scene.events);

    cache.release();
    glDeleteLists(cache.displayList, 1);
    glDeleteLists(cache.outlineDisplayList, 1);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

} // namespace
