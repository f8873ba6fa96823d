// The validation's records as a child writes them and its parent reads them
// back, and the JSON report's record of an odd method.

#include "bench/ValidationReport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Builds a mismatch record of test 2 with the given pixel count, odd-one-out flag and majority.
ValidationRecord mismatch(const std::string& name, std::size_t pixels, bool oddOneOut,
                          const std::vector<std::string>& majority)
{
    ValidationRecord record;
    record.test = 2;
    record.name = name;
    record.outcome = "mismatch";
    record.differingPixels = pixels;
    record.oddOneOut = oddOneOut;
    record.majority = majority;
    return record;
}

} // namespace

// The state a child writes with validationStateJson is read back by readValidationState, and the
// counts, the odd flags and the majorities must all survive.
TEST(ValidationReport, AChildsStateReadsBackWithTheOddOnesAndTheirMajority)
{
    ValidationSummary written;
    written.combinations = 9;
    written.comparisons = 7;
    written.mismatches = 3;
    written.withoutMajority = 1;
    // One record is odd with a two-method majority and the other has none, so both shapes of
    // record are covered.
    written.records = {mismatch("M1 / A", 100, true, {"M2", "M3"}), mismatch("M1 / B", 50, false, {})};
    KeyValidationSummary keys;
    keys.steps = 4;
    keys.mismatches = 2;
    keys.withoutMajority = 2;
    ValidationSummary read;
    KeyValidationSummary readKeys;
    std::string error;
    // The reader reports failure through its return value and fills error, which is printed when
    // the assertion fails.
    ASSERT_TRUE(readValidationState(validationStateJson(written, keys), read, readKeys, error)) << error;
    EXPECT_EQ(3, read.mismatches);
    EXPECT_EQ(1, read.withoutMajority);
    EXPECT_EQ(2, readKeys.withoutMajority);
    ASSERT_EQ(2u, read.records.size());
    // The expected values are listed in writing order, since the records must read back in that
    // order.
    const struct {
        const char* name;
        std::size_t pixels;
        bool oddOneOut;
        std::vector<std::string> majority;
    } expected[] = {{"M1 / A", 100, true, {"M2", "M3"}}, {"M1 / B", 50, false, {}}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(expected[i].name, read.records[i].name);
        EXPECT_EQ("mismatch", read.records[i].outcome) << expected[i].name;
        EXPECT_EQ(expected[i].pixels, read.records[i].differingPixels) << expected[i].name;
        EXPECT_EQ(expected[i].oddOneOut, read.records[i].oddOneOut) << expected[i].name;
        EXPECT_EQ(expected[i].majority, read.records[i].majority) << expected[i].name;
    }
}

// A state written before the methods were judged together: no
// withoutMajority, oddOneOut or majority.
TEST(ValidationReport, AnOlderStateStillReads)
{
    // Text in the older form, with no withoutMajority, oddOneOut or majority. Its first record has
    // outcome "reference" and no differingPixels.
    const std::string older
        = R"({"combinations":{"combinations":2,"comparisons":1,"mismatches":1,"glErrors":0,)"
          R"("driverFaultCombinations":0,"referenceComparisons":0,"referenceDisagreements":0,"notInReference":[],)"
          R"("childFailures":0,"records":[{"test":2,"name":"M1 / A","outcome":"reference"},)"
          R"({"test":2,"name":"M2 / A","outcome":"mismatch","differingPixels":7}]},)"
          R"("keys":{"seed":1,"steps":3,"comparisons":3,"mismatches":0,"glErrors":0,"childFailures":0}})";
    ValidationSummary read;
    KeyValidationSummary keys;
    std::string error;
    // The fields that are missing take 0, false and empty, as the checks below require.
    ASSERT_TRUE(readValidationState(older, read, keys, error)) << error;
    EXPECT_EQ(1, read.mismatches);
    EXPECT_EQ(0, read.withoutMajority);
    EXPECT_EQ(0, keys.withoutMajority);
    ASSERT_EQ(2u, read.records.size());
    EXPECT_EQ(7u, read.records[1].differingPixels);
    EXPECT_FALSE(read.records[1].oddOneOut);
    EXPECT_TRUE(read.records[1].majority.empty());
}

// A state that is not whole says which field is wrong and changes nothing
// read before.
TEST(ValidationReport, ABrokenStateNamesItsFirstWrongField)
{
    // A complete state, including one key sequence, from which each case below changes a single
    // piece.
    const std::string whole
        = R"({"combinations":{"combinations":2,"comparisons":1,"mismatches":1,"glErrors":0,)"
          R"("driverFaultCombinations":0,"referenceComparisons":0,"referenceDisagreements":0,"notInReference":[],)"
          R"("childFailures":0,"records":[{"test":2,"name":"M1 / A","outcome":"reference"},)"
          R"({"test":2,"name":"M2 / A","outcome":"mismatch","differingPixels":7}]},)"
          R"("keys":{"seed":1,"steps":3,"comparisons":3,"mismatches":0,"glErrors":0,"childFailures":0,)"
          R"("sequences":[{"test":1,"name":"keys walk","steps":3,"mismatches":0,"glErrors":0}]}})";
    // This copies the complete text and replaces the first occurrence of from. If from is absent,
    // find returns npos and std::string::replace throws std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"no keys", replaced(R"(,"keys":{)", R"(,"kees":{)"), "'keys' is missing"},
        {"a record without its outcome", replaced(R"("outcome":"mismatch",)", ""),
         "'combinations.records[1].outcome' is missing"},
        {"pixels as text", replaced(R"("differingPixels":7)", R"("differingPixels":"7")"),
         "'combinations.records[1].differingPixels' should be a whole number"},
        {"a majority of numbers", replaced(R"("differingPixels":7)", R"("majority":[1])"),
         "'combinations.records[1].majority' should hold strings"},
        {"a negative count", replaced(R"("mismatches":1,)", R"("mismatches":-1,)"),
         "'combinations.mismatches' is out of range"},
        {"a sequence's steps missing", replaced(R"("keys walk","steps":3,)", R"("keys walk",)"),
         "'keys.sequences[0].steps' is missing"},
        {"cut short", "{",
         "parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; "
         "expected string literal"},
    };
    // Each case starts with mismatches at 5 and steps at 6, values the text never holds (it has 1
    // and 3). Any partial write before the failure would therefore show.
    for (const auto& c : cases) {
        ValidationSummary read;
        read.mismatches = 5;
        KeyValidationSummary keys;
        keys.steps = 6;
        std::string error;
        EXPECT_FALSE(readValidationState(c.text, read, keys, error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
        EXPECT_EQ(5, read.mismatches) << c.name;
        EXPECT_EQ(6, keys.steps) << c.name;
    }
    ValidationSummary read;
    KeyValidationSummary keys;
    std::string error;
    // The unedited text reads, which shows each failure above came from its edit. It also checks
    // that the key sequence is read.
    ASSERT_TRUE(readValidationState(whole, read, keys, error)) << error;
    ASSERT_EQ(1u, keys.sequences.size());
    EXPECT_EQ("keys walk", keys.sequences[0].name);
    EXPECT_EQ(3, keys.sequences[0].steps);
}

// validationJsonText writes oddOneOut on every combination but writes majority only when it is not
// empty.
TEST(ValidationReport, TheJsonNamesTheOddOneAndItsMajority)
{
    ValidationReport report;
    report.combinations.mismatches = 1;
    report.combinations.records = {mismatch("M1 / A", 100, true, {"M2", "M3"}), mismatch("M1 / B", 50, false, {})};
    const nlohmann::json document = nlohmann::json::parse(validationJsonText(report));
    // Combinations appear in the JSON in record order.
    const nlohmann::json& odd = document.at("combinations").at(0);
    EXPECT_EQ(true, odd.at("oddOneOut"));
    EXPECT_EQ((std::vector<std::string>{"M2", "M3"}), odd.at("majority").get<std::vector<std::string>>());
    const nlohmann::json& none = document.at("combinations").at(1);
    EXPECT_EQ(false, none.at("oddOneOut"));
    EXPECT_FALSE(none.contains("majority"));
    // The summary's withoutMajority stays 0 even though the second record has no majority, so it
    // is not counted from the records.
    EXPECT_EQ(0, document.at("summary").at("withoutMajority"));
}

TEST(ValidationReport, TheJsonGivesEachLightingProbesPixelsOrWhyItDidNotRun)
{
    ValidationReport report;
    LightingProbeResult drawn;
    drawn.lightingModel = 1;
    drawn.ran = true;
    LightingProbePixel pixel;
    pixel.x = 16;
    pixel.y = 47;
    pixel.drawn[0] = 100; // 10 levels from the formula: wrong
    pixel.formula[0] = 90;
    drawn.pixels = {pixel};
    LightingProbeResult skipped;
    // Model 5 is written as "GOOCH" and model 1 as "PHONG". This probe keeps ran false and has no
    // pixels, so the JSON gives its reason and no pixels array.
    skipped.lightingModel = 5;
    skipped.whyNot = "no GLSL 3.30";
    report.lightingProbes = {drawn, skipped};

    const nlohmann::json document = nlohmann::json::parse(validationJsonText(report));
    const nlohmann::json& phong = document.at("lightingProbes").at(0);
    EXPECT_EQ("PHONG", phong.at("model"));
    // The one pixel away from its formula counts as one wrong pixel.
    EXPECT_EQ(1, phong.at("wrongPixels"));
    EXPECT_EQ(47, phong.at("pixels").at(0).at("y"));
    // Each colour is an array of three channels, and channels left unset read as 0.
    EXPECT_EQ((std::vector<int>{100, 0, 0}), phong.at("pixels").at(0).at("drawn").get<std::vector<int>>());
    EXPECT_EQ((std::vector<int>{90, 0, 0}), phong.at("pixels").at(0).at("formula").get<std::vector<int>>());
    const nlohmann::json& gooch = document.at("lightingProbes").at(1);
    EXPECT_EQ("GOOCH", gooch.at("model"));
    EXPECT_EQ(false, gooch.at("ran"));
    EXPECT_EQ("no GLSL 3.30", gooch.at("whyNot"));
    EXPECT_FALSE(gooch.contains("pixels"));
}
