// Merging one child's repeat of a combination into what the parent knows:
// means weighted by repeats, passes not drawn in a repeat, and the first
// repeat arriving after the parent noted a status or errors.

#include "measure/BenchReport.h"
#include "measure/ReportFigures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Passes = std::vector<std::pair<std::string, double>>;

// One repeat of a combination with its per-frame figures.
CombinationResult repeatOf(std::vector<double> frames, double cpuUser, double wall, double drawCalls,
                           std::optional<double> gpu, Passes passes)
{
    CombinationResult result;
    result.test = 2;
    result.name = "VBOs / Phong";
    result.repeatFrameMilliseconds = {std::move(frames)};
    result.cpuUserMsPerFrame = cpuUser;
    result.wallMsPerFrame = wall;
    result.drawCallsPerFrame = drawCalls;
    result.gpuMsPerFrame = gpu;
    result.gpuPassMs = std::move(passes);
    return result;
}

void expectPasses(const Passes& expected, const Passes& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, actual[i].first) << "pass " << i;
        EXPECT_NEAR(expected[i].second, actual[i].second, 1e-12) << expected[i].first;
    }
}

// Every field of a combination.
void expectSameCombination(const CombinationResult& expected, const CombinationResult& actual)
{
    EXPECT_EQ(expected.test, actual.test);
    EXPECT_EQ(expected.name, actual.name);
    EXPECT_EQ(expected.cachingMethod, actual.cachingMethod);
    EXPECT_EQ(expected.lightingModel, actual.lightingModel);
    EXPECT_EQ(expected.geometryShader, actual.geometryShader);
    EXPECT_EQ(expected.lod, actual.lod);
    EXPECT_EQ(expected.effect, actual.effect);
    EXPECT_EQ(expected.trianglesPerFrame, actual.trianglesPerFrame);
    EXPECT_EQ(expected.repeatFrameMilliseconds, actual.repeatFrameMilliseconds);
    EXPECT_EQ(expected.glErrors, actual.glErrors);
    EXPECT_EQ(expected.debugMessages, actual.debugMessages);
    EXPECT_EQ(expected.firstError, actual.firstError);
    EXPECT_EQ(expected.status, actual.status);
    EXPECT_EQ(expected.cpuUserMsPerFrame, actual.cpuUserMsPerFrame);
    EXPECT_EQ(expected.cpuSystemMsPerFrame, actual.cpuSystemMsPerFrame);
    EXPECT_EQ(expected.wallMsPerFrame, actual.wallMsPerFrame);
    EXPECT_EQ(expected.drawThreadMsPerFrame, actual.drawThreadMsPerFrame);
    EXPECT_EQ(expected.gpuMsPerFrame, actual.gpuMsPerFrame);
    expectPasses(expected.gpuPassMs, actual.gpuPassMs);
    EXPECT_EQ(expected.gpuTimeUnavailable, actual.gpuTimeUnavailable);
    EXPECT_EQ(expected.drawCallsPerFrame, actual.drawCallsPerFrame);
    EXPECT_EQ(expected.stateChangesPerFrame, actual.stateChangesPerFrame);
    EXPECT_EQ(expected.bytesUploadedPerFrame, actual.bytesUploadedPerFrame);
    EXPECT_EQ(expected.firstFrameMs, actual.firstFrameMs);
    ASSERT_EQ(expected.scalingPoints.size(), actual.scalingPoints.size());
    for (std::size_t i = 0; i < expected.scalingPoints.size(); ++i) {
        EXPECT_EQ(expected.scalingPoints[i].pixels, actual.scalingPoints[i].pixels);
        EXPECT_EQ(expected.scalingPoints[i].milliseconds, actual.scalingPoints[i].milliseconds);
    }
}

} // namespace

// Two repeats: each per-frame figure the mean of both; errors summed; the
// first repeat's first error, first frame and window sizes stand.
TEST(MergeRepeats, TwoRepeatsGiveTheMeanOfEachFigure)
{
    CombinationResult into = repeatOf({10, 20}, 12, 30, 1200, 6, {{"scene", 4}, {"overlay", 0.5}});
    into.cpuSystemMsPerFrame = 3;
    into.drawThreadMsPerFrame = 9;
    into.stateChangesPerFrame = 40;
    into.bytesUploadedPerFrame = 1000;
    into.firstFrameMs = 85.5;
    into.scalingPoints = {{307200, 3.5}};
    into.glErrors = 1;
    into.firstError = "GL_INVALID_ENUM";
    into.trianglesPerFrame = 1000;
    CombinationResult done = repeatOf({30}, 18, 40, 1000, 8, {{"scene", 6}, {"overlay", 1.5}});
    done.cpuSystemMsPerFrame = 5;
    done.drawThreadMsPerFrame = 11;
    done.stateChangesPerFrame = 50;
    done.bytesUploadedPerFrame = 3000;
    done.firstFrameMs = 20;
    done.scalingPoints = {{921600, 9}};
    done.glErrors = 2;
    done.debugMessages = 1;
    done.firstError = "GL_INVALID_VALUE";
    done.trianglesPerFrame = 1000;

    mergeRepeats(into, done);

    CombinationResult expected = repeatOf({10, 20}, 15, 35, 1100, 7, {{"scene", 5}, {"overlay", 1.0}});
    expected.repeatFrameMilliseconds.push_back({30});
    expected.cpuSystemMsPerFrame = 4;
    expected.drawThreadMsPerFrame = 10;
    expected.stateChangesPerFrame = 45;
    expected.bytesUploadedPerFrame = 2000;
    expected.firstFrameMs = 85.5;
    expected.scalingPoints = {{307200, 3.5}};
    expected.glErrors = 3;
    expected.debugMessages = 1;
    expected.firstError = "GL_INVALID_ENUM";
    expected.trianglesPerFrame = 1000;
    expectSameCombination(expected, into);
}

// Three repeats one child at a time: CPU 12, 18 and 6 ms give 12; wall 30,
// 40 and 20 give 30; draw calls 1200, 1000 and 800 give 1000; GPU 6, 8 and
// 1 ms give 5. A child bringing two repeats counts twice: 12 then 18 and
// 18 give (12 + 2 * 18) / 3 = 16.
TEST(MergeRepeats, ThreeRepeatsWeighEachRepeatOnce)
{
    struct Case {
        const char* name;
        std::vector<CombinationResult> children;
        double cpuUser;
        double wall;
        double drawCalls;
        double gpu;
        std::size_t repeats;
    };
    CombinationResult twoRepeats = repeatOf({5}, 18, 40, 1000, 8, {});
    twoRepeats.repeatFrameMilliseconds.push_back({6});
    const Case cases[] = {
        {"one repeat each",
         {repeatOf({1}, 12, 30, 1200, 6, {}), repeatOf({2}, 18, 40, 1000, 8, {}), repeatOf({3}, 6, 20, 800, 1, {})},
         12,
         30,
         1000,
         5,
         3},
        {"two repeats from one child",
         {repeatOf({1}, 12, 30, 1200, 6, {}), twoRepeats},
         16,
         110.0 / 3,
         3200.0 / 3,
         22.0 / 3,
         3},
    };
    for (const Case& c : cases) {
        CombinationResult merged;
        merged.test = 2;
        merged.name = "VBOs / Phong";
        for (const CombinationResult& child : c.children)
            mergeRepeats(merged, child);
        EXPECT_NEAR(c.cpuUser, merged.cpuUserMsPerFrame, 1e-12) << c.name;
        EXPECT_NEAR(c.wall, merged.wallMsPerFrame, 1e-12) << c.name;
        EXPECT_NEAR(c.drawCalls, merged.drawCallsPerFrame, 1e-9) << c.name;
        ASSERT_TRUE(merged.gpuMsPerFrame) << c.name;
        EXPECT_NEAR(c.gpu, *merged.gpuMsPerFrame, 1e-12) << c.name;
        EXPECT_EQ(c.repeats, merged.repeatFrameMilliseconds.size()) << c.name;
    }
}

// A pass a repeat did not draw counts as no time there, as a pass drawn in
// some frames of a repeat counts its share: outline 2, none and 5 ms give
// 7 / 3. One first drawn in the second repeat comes in drawing order with
// half its time.
TEST(MergeRepeats, APassMissingInOneRepeatCountsNoTimeThere)
{
    CombinationResult merged;
    merged.test = 2;
    merged.name = "VBOs / Phong";
    mergeRepeats(merged, repeatOf({1}, 1, 1, 1, 6, {{"environment", 1}, {"scene", 4}, {"outline", 2}}));
    mergeRepeats(merged, repeatOf({1}, 1, 1, 1, 6, {{"environment", 1}, {"scene", 4}}));
    mergeRepeats(merged, repeatOf({1}, 1, 1, 1, 6, {{"environment", 1}, {"scene", 4}, {"outline", 5}}));
    expectPasses({{"environment", 1}, {"scene", 4}, {"outline", 7.0 / 3}}, merged.gpuPassMs);

    CombinationResult later;
    later.test = 2;
    later.name = "VBOs / Phong";
    mergeRepeats(later, repeatOf({1}, 1, 1, 1, 6, {{"scene", 4}, {"overlay", 1}}));
    mergeRepeats(later, repeatOf({1}, 1, 1, 1, 6, {{"environment", 3}, {"scene", 6}, {"outline", 2}, {"overlay", 1}}));
    expectPasses({{"environment", 1.5}, {"scene", 5}, {"outline", 1}, {"overlay", 1}}, later.gpuPassMs);
}

// The parent knows the combination without a repeat: a child timed out in
// it after counting errors. The next child's first repeat brings the
// settings and figures; the errors of both count once each, and the status
// and first error told first stay.
TEST(MergeRepeats, TheFirstRepeatKeepsWhatTheParentAlreadyKnew)
{
    CombinationResult known;
    known.test = 2;
    known.name = "VBOs / Phong";
    known.status = "timed out";
    known.glErrors = 2;
    known.debugMessages = 1;
    known.firstError = "GL_INVALID_ENUM in glBegin";

    CombinationResult done = repeatOf({4, 5}, 3, 5, 10, 2, {{"scene", 2}});
    done.cachingMethod = "VBOs";
    done.lightingModel = "Phong";
    done.geometryShader = "none";
    done.lod = true;
    done.effect = "fog";
    done.trianglesPerFrame = 5000;
    done.glErrors = 1;
    done.firstError = "GL_INVALID_VALUE";
    done.status = "too slow: one frame took 4.20 s";
    done.cpuSystemMsPerFrame = 0.5;
    done.drawThreadMsPerFrame = 1.5;
    done.stateChangesPerFrame = 20;
    done.bytesUploadedPerFrame = 512;
    done.firstFrameMs = 40;
    done.scalingPoints = {{307200, 5}};

    CombinationResult merged = known;
    mergeRepeats(merged, done);

    CombinationResult expected = done;
    expected.glErrors = 3;
    expected.debugMessages = 1;
    expected.firstError = "GL_INVALID_ENUM in glBegin";
    expected.status = "timed out";
    expectSameCombination(expected, merged);

    // Without a status or error of its own, the child's are taken.
    CombinationResult bare;
    bare.test = 2;
    bare.name = "VBOs / Phong";
    mergeRepeats(bare, done);
    expectSameCombination(done, bare);
}

// A child's report of a combination without frame times (it was too slow
// before its first measured frame) adds its status and errors only.
TEST(MergeRepeats, AReportWithoutFrameTimesAddsOnlyItsStatusAndErrors)
{
    CombinationResult merged = repeatOf({10}, 12, 30, 1200, 6, {{"scene", 4}});
    merged.cachingMethod = "VBOs";
    CombinationResult done;
    done.test = 2;
    done.name = "VBOs / Phong";
    done.cachingMethod = "other";
    done.status = "too slow: one frame took 4.20 s";
    done.glErrors = 1;
    done.firstError = "GL_OUT_OF_MEMORY";
    done.cpuUserMsPerFrame = 99;
    mergeRepeats(merged, done);

    CombinationResult expected = repeatOf({10}, 12, 30, 1200, 6, {{"scene", 4}});
    expected.cachingMethod = "VBOs";
    expected.status = "too slow: one frame took 4.20 s";
    expected.glErrors = 1;
    expected.firstError = "GL_OUT_OF_MEMORY";
    expectSameCombination(expected, merged);
}

// Each CSV column has one place, each JSON key one row.
TEST(ReportFigures, EachColumnAndKeyOnce)
{
    std::set<int> places;
    std::set<std::string> columns;
    std::set<std::string> keys;
    int withColumn = 0;
    for (const ReportFigure& row : reportFigures()) {
        if (row.column) {
            ++withColumn;
            places.insert(row.place);
            columns.insert(row.column);
            EXPECT_TRUE(row.cell) << row.column;
        }
        if (row.key) {
            EXPECT_TRUE(keys.insert(row.key).second) << row.key;
            EXPECT_TRUE(row.json) << row.key;
        }
    }
    EXPECT_EQ(58, withColumn);
    EXPECT_EQ(58u, places.size());
    EXPECT_EQ(0, *places.begin());
    EXPECT_EQ(57, *places.rbegin());
    EXPECT_EQ(58u, columns.size());
    EXPECT_EQ(43u, keys.size());
}
