// The frames a validation keeps and the parent's judgement of them, on
// tiny frames with no context: what the parent of the validation's children
// does after a test's last child.

#include "bench/KeptFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Frame = std::vector<std::uint8_t>;

// 2 x 1 pixels.
const Frame plain{10, 20, 30, 255, 40, 50, 60, 255};
const Frame redder{110, 20, 30, 255, 40, 50, 60, 255}; // pixel 0's red 100 more
const Frame bluer{10, 20, 30, 255, 40, 50, 65, 255}; // pixel 1's blue 5 more

// Each test gets a fresh directory under the temporary path, with "frames" for kept raw frames and
// "images" for the judgement's PNGs. TearDown removes it.
class KeptFramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        directory = fs::temp_directory_path() / ("velmora-kept-" + std::to_string(getpid()));
        // Leftovers from an earlier run with the same id are cleared before the directories are
        // made.
        fs::remove_all(directory);
        fs::create_directories(directory / "frames");
        fs::create_directories(directory / "images");
    }
    void TearDown() override { fs::remove_all(directory); }

    // Only files ending in ".rgba" in "frames" are counted as kept raw frames.
    std::size_t rawFiles() const
    {
        std::size_t count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory / "frames"))
            count += entry.path().extension() == ".rgba" ? 1 : 0;
        return count;
    }

    fs::path directory;
};

} // namespace

TEST_F(KeptFramesTest, IdenticalFramesOfASettingsShareOneFile)
{
    // The size passed in is each frame's byte count, 8 for these 2 x 1 frames.
    KeptFrames kept((directory / "frames").string(), plain.size());
    kept.keep("A", "M1", "M1 / A", plain);
    kept.keep("A", "M2", "M2 / A", plain);
    kept.keep("A", "M3", "M3 / A", redder);
    kept.keep("B", "M1", "M1 / B", plain); // another settings: a file of its own
    // The four frames need three files. M1 and M2 share one for A, M3's redder frame needs its
    // own, and B needs its own.
    EXPECT_EQ(3u, rawFiles());
    const std::vector<KeptFrame> frames = kept.frames();
    ASSERT_EQ(4u, frames.size());
    EXPECT_EQ(frames[0].file, frames[1].file);
    EXPECT_NE(frames[0].file, frames[2].file);
    // picture reads back the pixels kept for a record.
    EXPECT_EQ(redder, kept.picture(frames[2]));
    kept.clear();
    EXPECT_EQ(0u, rawFiles());
    EXPECT_TRUE(kept.frames().empty());
}

// Frames kept by two children in one directory: every settings is judged
// with all its methods, whichever child drew them; a frame whose child
// crashed before recording it is left out.
TEST_F(KeptFramesTest, EachSettingsIsJudgedWithAllItsMethods)
{
    const struct {
        const char* settings;
        std::vector<std::pair<std::string, Frame>> methods;
        std::string outcomes; // of the records, in the methods' order
    } cases[] = {
        {"the first is odd",
         {{"M1", redder}, {"M2", plain}, {"M3", plain}, {"M4", plain}, {"M5", plain}},
         "M1 mismatch 1 odd of M2 M3 M4 M5; M2 matches; M3 matches; M4 matches; M5 matches; "},
        {"all agree", {{"M1", plain}, {"M2", plain}, {"M3", plain}}, "M1 matches; M2 matches; M3 matches; "},
        {"2-2: no majority",
         {{"M1", plain}, {"M2", bluer}, {"M3", bluer}, {"M4", plain}},
         "M1 mismatch 1 no majority; M2 mismatch 1 no majority; M3 mismatch 1 no majority; M4 mismatch 1 no "
         "majority; "},
        {"alone", {{"M1", plain}}, "M1 nothing to compare with; "},
    };
    KeptFrames kept((directory / "frames").string(), plain.size());
    ValidationSummary summary;
    // Methods outermost, as the combinations come.
    for (std::size_t method = 0; method < 5; ++method)
        for (const auto& c : cases) {
            // Settings with fewer methods are skipped at the higher indices, so "alone" only gets
            // M1.
            if (method >= c.methods.size())
                continue;
            const std::string name = c.methods[method].first + " / " + c.settings;
            kept.keep(c.settings, c.methods[method].first, name, c.methods[method].second);
            ValidationRecord record;
            record.test = 2;
            record.name = name;
            // drawnOutcome marks a record as drawn and waiting for judgeKeptCombinations to
            // replace its outcome.
            record.outcome = drawnOutcome;
            summary.records.push_back(record);
        }
    // M4's frame for "all agree" is kept, but its record says it crashed. It is left out, so the
    // redder picture does not spoil the agreement.
    kept.keep("all agree", "M4", "M4 / all agree", redder);
    ValidationRecord crashed;
    crashed.test = 2;
    crashed.name = "M4 / all agree";
    crashed.outcome = "crashed: SIGSEGV";
    summary.records.push_back(crashed);

    std::ostringstream findings;
    judgeKeptCombinations(kept, 2, 2, 1, (directory / "images").string(), summary, findings);

    // Each settings counts one comparison fewer than its methods. Five methods give 4, three give
    // 2, four give 3, and "alone" gives 0.
    EXPECT_EQ(4 + 2 + 3, summary.comparisons);
    EXPECT_EQ(1 + 2, summary.mismatches); // the odd one; two of 2-2 must be wrong
    EXPECT_EQ(1, summary.withoutMajority);
    std::map<std::string, std::string> outcomes;
    for (const ValidationRecord& r : summary.records) {
        // The crashed record is checked apart from the others, at the end.
        if (&r == &summary.records.back())
            continue; // the crashed one
        // The names read "method / settings", so the text after " / " picks the case.
        const std::size_t split = r.name.find(" / ");
        std::string& text = outcomes[r.name.substr(split + 3)];
        text += r.name.substr(0, split) + " " + r.outcome;
        if (r.outcome == "mismatch") {
            text += " " + std::to_string(r.differingPixels);
            text += r.oddOneOut ? " odd of" : " no majority";
            for (const std::string& method : r.majority)
                text += " " + method;
        }
        text += "; ";
    }
    for (const auto& c : cases)
        EXPECT_EQ(c.outcomes, outcomes[c.settings]) << c.settings;
    // Judgement leaves a record that was not drawn as it was.
    EXPECT_EQ("crashed: SIGSEGV", summary.records.back().outcome);

    const std::string images = (directory / "images").string();
    // Image names put the settings after "test2-", with spaces and the colon turned into
    // underscores. The odd one out shows the majority's picture, the odd one's picture and their
    // difference. Without a majority, the first method of each group is shown. The largest channel
    // differences are 100 for redder and 5 for bluer.
    EXPECT_EQ("MISMATCH test 2 the first is odd: M1 differs from the other 4 methods (M2, M3, M4, M5 agree), largest "
              "channel difference 100, 1 pixels differ\n"
              "  images: "
                  + images + "/test2-the_first_is_odd-M2.png, " + images + "/test2-the_first_is_odd-M1.png, " + images
                  + "/test2-the_first_is_odd-M2-vs-M1-difference.png\n"
                    "MISMATCH test 2 2-2: no majority: no majority among 4 methods: group 1 (M1, M4), group 2 (M2, "
                    "M3); group 2 differs from group 1: largest channel difference 5, 1 pixels differ\n"
                    "  images: "
                  + images + "/test2-2-2_no_majority-M1.png, " + images + "/test2-2-2_no_majority-M2.png, " + images
                  + "/test2-2-2_no_majority-M1-vs-M2-difference.png\n",
              findings.str());
}
