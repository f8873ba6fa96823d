// The validation's page from a hand-made report, no context: a mismatch
// with an odd one out and one without a majority, each shown once with its
// pictures, hostile names as text, the probes' colours and the faults.

#include "bench/ValidationPage.h"

#include "support/Occurrences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a record of test 2 with only its name and outcome set.
ValidationRecord record(const std::string& name, const std::string& outcome)
{
    ValidationRecord r;
    r.test = 2;
    r.name = name;
    r.outcome = outcome;
    return r;
}

// A mismatch whose pixel counts, 586 and 255, the page must print as given. It has a majority of A
// and B only when it is the odd one out. Its pictures sit under "out/PAIR-", so two records given
// the same pair share file names.
ValidationRecord mismatch(const std::string& name, const std::string& method, bool odd, const std::string& pair)
{
    ValidationRecord r = record(name, "mismatch");
    r.method = method;
    r.oddOneOut = odd;
    r.differingPixels = 586;
    r.largestDifference = 255;
    r.majority = odd ? std::vector<std::string>{"A", "B"} : std::vector<std::string>{};
    r.images = {"A", method, "out/" + pair + "-A.png", "out/" + pair + "-" + method + ".png",
                "out/" + pair + "-difference.png", "out/" + pair + "-differing.png", true};
    return r;
}

TEST(ValidationPage, ShowsEachMismatchOnceWithItsPicturesAndEveryNameAsText)
{
    // The fault's name and description hold markup characters and quotes, which the page must
    // escape.
    static const KnownDriverFault fault{"lines <wide>", "wide lines drawn \"thin\"", nullptr, nullptr};
    ValidationReport report;
    report.renderer = "llvmpipe & <co>";
    // Four records become four combination rows, and the matching one is among them.
    report.combinations.records = {
        record("A / PHONG", "matches"),
        mismatch("C / <script>alert(1)</script>", "C", true, "odd"),
        // Two methods without a majority share one pair of pictures.
        mismatch("D / GOURAUD", "D", false, "pair"),
        mismatch("E / GOURAUD", "E", false, "pair"),
    };
    // A probe of model 1 with one pixel, whose red channel is drawn at 200 against 190 from the
    // formula; these show up as the swatches rgb(200, 0, 0) and rgb(190, 0, 0).
    LightingProbeResult probe;
    probe.lightingModel = 1;
    probe.ran = true;
    LightingProbePixel pixel;
    pixel.drawn[0] = 200;
    pixel.formula[0] = 190;
    probe.pixels = {pixel};
    report.lightingProbes = {probe};
    report.faults = {{&fault, {true, true, "saw 1-pixel lines"}, 0.1}};
    ValidationPage page;
    page.report = &report;
    page.summaryLines = {"Validation on x: FAILED", "Key validation: passed"};
    page.exitStatus = 1;
    // Returning the file unchanged makes every picture's src the path stored in the record.
    page.pictureSource = [](const std::string& file) { return file; };
    const std::string html = validationPageHtml(page);

    EXPECT_NE(html.find("<body data-page=\"validate\">"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<tr class=\"row combination\""), 4u);
    // Only one "<script" may appear, so the hostile name's tag must come out escaped.
    EXPECT_EQ(occurrences(html, "<script"), 1u);
    EXPECT_NE(html.find("data-name=\"C / &lt;script&gt;alert(1)&lt;/script&gt;\""), std::string::npos);
    // There are two figures, one for C and one shared by D and E, because each mismatch is shown
    // once.
    EXPECT_EQ(occurrences(html, "<figure class=\"mismatch\""), 2u);
    EXPECT_NE(html.find("<span class=\"odd-method\">C</span>"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"odd-method\">no majority</span>"), std::string::npos);
    // Two method pictures per figure gives four.
    EXPECT_EQ(occurrences(html, "class=\"method-picture\""), 4u);
    EXPECT_NE(html.find("<img class=\"difference\" src=\"out/odd-differing.png\""), std::string::npos);
    EXPECT_NE(html.find("<span class=\"differing-pixels\">586</span>"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"largest-difference\">255</span>"), std::string::npos);
    // The summary lines are joined with "<br>" and a newline inside one paragraph.
    EXPECT_NE(html.find("<p id=\"summary\">Validation on x: FAILED<br>\nKey validation: passed</p>"),
              std::string::npos);
    EXPECT_NE(html.find("<span class=\"swatch expected\" style=\"background: rgb(190, 0, 0)\""), std::string::npos);
    EXPECT_NE(html.find("<span class=\"swatch drawn\" style=\"background: rgb(200, 0, 0)\""), std::string::npos);
    EXPECT_NE(html.find("lines &lt;wide&gt;"), std::string::npos);
    EXPECT_NE(html.find("wide lines drawn &quot;thin&quot;"), std::string::npos);
    // The report sets no reference data, and the page must leave the reference section out.
    EXPECT_EQ(html.find("<section id=\"reference\">"), std::string::npos);
    // The page must end with the closing html tag and a newline.
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

} // namespace
