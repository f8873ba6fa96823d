// What both large scenes must do alike around a rebuild, run on each of
// them: an error raised before it stays the frame's report, and memory the
// driver refused is reported once and asked for again only after the next
// rebuild. Each scene supplies its keys and messages below.

#include "ModelLoaderScene.h"
#include "SuperQuadricsScene.h"
#include "support/CapturedOutput.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Typed characters, or a special key when `special` is not 0.
struct Key {
    const char* typed;
    int special;
};

// One key of the refusal test: how often three frames after it print the
// line.
struct RefusalStep {
    Key key;
    std::string line;
    long count;
    std::string why;
};

// A start key and a frame with memory to spare, the steps under a limit
// the driver refuses, then with memory to spare again a key that rebuilds
// and what the rebuild holds.
struct RefusalRound {
    std::string name;
    Key start;
    std::vector<RefusalStep> steps;
    Key rebuild;
    bool list;
    bool buffers;
};

enum class SharedTest { ErrorBeforeRebuild, RefusedMemory };

template <class SceneTest> class LargeScene : public SceneTest {
protected:
    void pressKey(const Key& key)
    {
        if (key.special != 0)
            this->special(key.special);
        else
            this->press(key.typed);
    }

    // The scene a shared test starts with.
    void makeSceneFor(SharedTest test);
    // Keys after which the next frame rebuilds under the method.
    void requestRebuildUnder(int methodKey);
    std::vector<RefusalRound> refusalRounds() const;
};

template <> void LargeScene<SuperQuadricsScene>::makeSceneFor(SharedTest)
{
    // SetUp made it.
}

template <> void LargeScene<SuperQuadricsScene>::requestRebuildUnder(int methodKey)
{
    special(methodKey);
    frame();
    press("x"); // more slices: a rebuild on the next frame
}

template <> std::vector<RefusalRound> LargeScene<SuperQuadricsScene>::refusalRounds() const
{
    // 3 slices, one repetition: 12 x 3 x 3 x 6 = 648 corners of 64 bytes,
    // 41,472 bytes, 0 MiB as the message rounds.
    const std::string refused = "Not enough memory for 1 repetitions at 3 slices: 0 MiB needed";
    std::vector<RefusalRound> rounds;
    for (const int methodKey : {GLUT_KEY_F4, GLUT_KEY_F5}) {
        const std::string name = "method key " + std::to_string(methodKey);
        rounds.push_back({name,
                          {"", methodKey},
                          {
                              // z stays at 3 slices but rebuilds: the set is
                              // refused, and so is the fallback to the same set.
                              {{"z", 0}, refused, 2, "a rebuild"},
                              {{"c", 0}, refused, 0, "a key that does not rebuild asks nothing again"},
                              // No set is held now to fall back to.
                              {{"z", 0}, refused, 1, "asked again after a rebuild"},
                          },
                          {"z", 0},
                          methodKey == GLUT_KEY_F4,
                          methodKey == GLUT_KEY_F5});
    }
    return rounds;
}

template <> void LargeScene<ModelLoaderScene>::makeSceneFor(SharedTest test)
{
    if (test == SharedTest::ErrorBeforeRebuild)
        makeScene(model_loader_scene::colouredFirst);
    else
        makeScene("", "quads.obj");
}

template <> void LargeScene<ModelLoaderScene>::requestRebuildUnder(int methodKey)
{
    // Pressed under display lists: a rebuild either way.
    special(GLUT_KEY_F4);
    frame();
    special(methodKey);
}

template <> std::vector<RefusalRound> LargeScene<ModelLoaderScene>::refusalRounds() const
{
    // Three quads of 4 corners with positions and normals: 288 bytes,
    // rounded up to 1 MiB.
    const std::string buffers = "Not enough memory for the models' buffer objects: 1 MiB needed";
    const std::string list = "Not enough memory for the models' display list: 1 MiB needed";
    return {{"quads",
             {"", 0},
             {
                 {{"", GLUT_KEY_F5}, buffers, 1, "leaving the list rebuilds"},
                 {{"c", 0}, buffers, 0, "no rebuild, nothing asked again"},
                 {{"", GLUT_KEY_F4}, list, 1, "back to the list"},
                 {{"c", 0}, list, 0, "no rebuild under the list"},
                 {{"3", 0}, list, 1, "a lighting model under the list rebuilds"},
             },
             {"2", 0},
             true,
             false}};
}

struct SceneNames {
    template <class SceneTest> static std::string GetName(int)
    {
        return std::is_same<SceneTest, SuperQuadricsScene>::value ? "SuperQuadrics" : "ModelLoader";
    }
};

using LargeScenes = ::testing::Types<SuperQuadricsScene, ModelLoaderScene>;
TYPED_TEST_SUITE(LargeScene, LargeScenes, SceneNames);

TYPED_TEST(LargeScene, AnErrorRaisedBeforeARebuildIsStillTheFramesReport)
{
    // The rebuild's out-of-memory check and the programs' uniform uploads
    // read the error flags; the frame must still report the first error.
    const struct {
        const char* name;
        char lightingKey;
        int methodKey;
    } cases[] = {
        {"fixed pipeline, display list", '1', GLUT_KEY_F4},
        {"fixed pipeline, buffer objects", '1', GLUT_KEY_F5},
        {"Phong, display list", '2', GLUT_KEY_F4},
        {"Phong, buffer objects", '2', GLUT_KEY_F5},
    };
    this->makeSceneFor(SharedTest::ErrorBeforeRebuild);
    for (const auto& c : cases) {
        this->press({c.lightingKey});
        this->requestRebuildUnder(c.methodKey);
        glEnable(0xBAD); // GL_INVALID_ENUM, pending as the frame starts
        CapturedOutput output;
        this->frame();
        this->frame();
        const std::vector<std::string> lines = output.lines();
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "renderScene() glGetError() returned: invalid enumerant"))
            << c.name << ": " << output.str();
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.find("glGetError() returned") != std::string::npos;
                                   }))
            << c.name;
    }
}

TYPED_TEST(LargeScene, ListsAndBuffersTheDriverRefusedAreReportedOnceAndAskedForAgainAfterARebuild)
{
    this->makeSceneFor(SharedTest::RefusedMemory);
    const auto printed = [&](const Key& key, const std::string& line) {
        CapturedOutput output;
        this->pressKey(key);
        for (int i = 0; i < 3; ++i)
            this->frame();
        const std::vector<std::string> lines = output.lines();
        return std::count(lines.begin(), lines.end(), line);
    };
    for (const RefusalRound& round : this->refusalRounds()) {
        this->pressKey(round.start);
        this->frame();
        this->scene->cache.uploadLimitForTests = 1;
        for (const RefusalStep& step : round.steps)
            EXPECT_EQ(step.count, printed(step.key, step.line)) << round.name << ": " << step.why;

        this->scene->cache.uploadLimitForTests = std::numeric_limits<std::size_t>::max();
        this->pressKey(round.rebuild);
        this->frame();
        EXPECT_EQ(round.list, this->scene->cache.hasList(ListPass::Normal)) << round.name;
        EXPECT_EQ(round.buffers, this->scene->cache.hasBuffers()) << round.name;
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << round.name;
    }
}

} // namespace
