// The report pages without a browser or a window: escaping, a sweep page
// from a hand-made report with hostile names and every kind of ending, its
// figures against hand-computed values, and the comparison page's order.

#include "pages/ComparePage.h"
#include "pages/HtmlText.h"
#include "pages/SweepPage.h"

#include "support/Occurrences.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The <tr> whose data-name attribute is name (already escaped), whole.
std::string rowNamed(const std::string& page, const std::string& escapedName)
{
    // The whole attribute, so that one name cannot match inside a longer one.
    const std::string attribute = "data-name=\"" + escapedName + "\"";
    // Each match is tried in turn, searching on from just past the last one. On the comparison
    // page the same data-name also sits on <g class="forest-row">, and this loop skips it.
    for (std::size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
        // The nearest '<' before the attribute opens the element carrying it. Only a "<tr "
        // element counts, and it is cut through its "</tr>" (5 characters).
        const std::size_t start = page.rfind('<', at);
        if (page.compare(start, 4, "<tr ") == 0)
            return page.substr(start, page.find("</tr>", at) + 5 - start);
    }
    // No row carries the name; callers assert that the result is not empty.
    return "";
}

// The data-value of the cell with data-key key in row, or "(none)".
std::string valueOf(const std::string& row, const std::string& key)
{
    std::smatch match;
    // The key goes into the pattern as written, so keys must be plain words. Group 1 is the
    // optional data-value attribute and group 2 is its text.
    const std::regex cell("<td data-key=\"" + key + "\"( data-value=\"([^\"]*)\")?");
    // A row without that cell at all gives "(missing)", which is told apart from a valueless
    // "(none)".
    if (!std::regex_search(row, match, cell))
        return "(missing)";
    return match[1].matched ? match[2].str() : "(none)";
}

// The cases cover &, <, >, " and '. Text that is already escaped ("&amp;") is escaped again, and
// the empty string stays empty.
TEST(HtmlText, EscapesEveryCharacterThatEndsTextOrAnAttribute)
{
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain VBOs / Phong", "plain VBOs / Phong"},
        {"<script>alert(1)</script>.ply", "&lt;script&gt;alert(1)&lt;/script&gt;.ply"},
        {"Mesa \"llvmpipe\" & co", "Mesa &quot;llvmpipe&quot; &amp; co"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlEscaped(c.text), c.escaped) << c.text;
    // The attribute comes with its leading space, and a value of nullopt gives no attribute at
    // all.
    EXPECT_EQ(htmlAttribute("data-name", std::string("a\"b")), " data-name=\"a&quot;b\"");
    EXPECT_EQ(htmlAttribute("data-name", std::nullopt), "");
}

// Three repeats of two frames: sorted 10 10 20 20 40 50 ms.
CombinationResult measuredRow(int test, const std::string& name)
{
    CombinationResult row;
    row.test = test;
    row.name = name;
    // In frame order 10 20 40 10 50 20, the fifth frame (index 4) is the slowest, which the bar
    // check relies on.
    row.repeatFrameMilliseconds = {{10.0, 20.0}, {40.0, 10.0}, {50.0, 20.0}};
    row.cpuUserMsPerFrame = 3.0;
    // User 3 plus system 1.5 gives the 4.5 ms cpu figure.
    row.cpuSystemMsPerFrame = 1.5;
    row.wallMsPerFrame = 20.0;
    row.gpuMsPerFrame = 12.5;
    return row;
}

// Only a status: with no frames, none of the row's figures can be computed.
CombinationResult endedRow(int test, const std::string& name, const std::string& status)
{
    CombinationResult row;
    row.test = test;
    row.name = name;
    row.status = status;
    return row;
}

// The driver strings and row names carry markup, quotes and ampersands, and the statuses cover
// each kind of ending the page tells apart. No row has frames.
BenchReport hostileReport()
{
    BenchReport report;
    report.driver = {"Mesa & co", "llvmpipe \"<b>\" renderer", "4.5 'compat'", "4.50", "egl surfaceless"};
    report.width = 64;
    report.height = 48;
    report.measuredFrames = 2;
    report.repeats = 3;
    report.combinations = {
        endedRow(1, "VBOs / <script>alert(1)</script>.ply", "crashed: SIGSEGV"),
        endedRow(1, "Display Lists / Phong", "timed out"),
        endedRow(1, "Vertex Arrays / \"fog\" & 'haze'", "not supported on this host (no accumulation buffer)"),
        endedRow(2, "VBOs / Gouraud", "too slow: one frame took 4.20 s"),
        endedRow(2, "VBOs / Flat", "not drawn: its settings were too slow under VBOs"),
        endedRow(3, "Immediate / Phong", "exited with status 3"),
        // Cut short before its first frame: counted as measured, with no figure.
        endedRow(3, "Immediate / Gouraud", ""),
    };
    return report;
}

TEST(SweepPage, AReportWithNoMeasuredFrameMakesAWholePageWithEveryRow)
{
    const BenchReport report = hostileReport();
    SweepPage page;
    page.report = &report;
    page.commandLine = "velmora-bench --model '<script>.ply'";
    page.exitStatus = 1;
    const std::string html = sweepPageHtml(page);

    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // The page's last 8 characters are "</html>\n", so nothing follows the closing tag.
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
    EXPECT_NE(html.find("<body data-page=\"sweep\">"), std::string::npos);
    // All seven combinations get a row, whatever their ending.
    EXPECT_EQ(occurrences(html, "<tr class=\"row combination\""), 7u);
    // Only the page's own script tag: none of the data's.
    EXPECT_EQ(occurrences(html, "<script"), 1u);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("llvmpipe &quot;&lt;b&gt;&quot; renderer"), std::string::npos);
    // With no measured frames, the time breakdown section is left out; compare the measured test.
    EXPECT_EQ(html.find("where-time-goes"), std::string::npos);

    const struct {
        const char* escapedName;
        const char* status;
    } rows[] = {
        {"VBOs / &lt;script&gt;alert(1)&lt;/script&gt;.ply", "crashed"},
        {"Display Lists / Phong", "timed out"},
        {"Vertex Arrays / &quot;fog&quot; &amp; &#39;haze&#39;", "not supported"},
        {"VBOs / Gouraud", "too slow"},
        {"VBOs / Flat", "not drawn"},
        {"Immediate / Phong", "crashed"},
        {"Immediate / Gouraud", "measured"},
    };
    // Every row is found by its escaped name. Its figure cells are present but have no value, and
    // it has no frame strip.
    for (const auto& row : rows) {
        const std::string tr = rowNamed(html, row.escapedName);
        ASSERT_FALSE(tr.empty()) << row.escapedName;
        // A non-zero exit ("exited with status 3") counts as "crashed", and an empty status counts
        // as "measured".
        EXPECT_NE(tr.find(std::string("data-status=\"") + row.status + "\""), std::string::npos) << tr;
        for (const char* key : {"fps", "p50", "p95", "p99", "max", "low1", "cpu", "gpu"})
            EXPECT_EQ(valueOf(tr, key), "(none)") << row.escapedName << " " << key;
        EXPECT_EQ(tr.find("<svg"), std::string::npos) << tr;
    }
    // The cell shows the kind of ending followed by the status text.
    EXPECT_NE(rowNamed(html, "Immediate / Phong").find(">crashed: exited with status 3</td>"), std::string::npos);
}

TEST(SweepPage, FiguresInDataValuesAreTheHandComputedOnes)
{
    BenchReport report;
    report.combinations = {measuredRow(1, "VBOs / Phong")};
    // 2 GL errors plus 1 debug message give the errors figure of 3.
    report.combinations[0].glErrors = 2;
    report.combinations[0].debugMessages = 1;
    SweepPage page;
    page.report = &report;
    // Screenshots are looked up by test number and name.
    page.screenshots[{1, "VBOs / Phong"}] = "shots/test1-VBOs_Phong.png";
    const std::string html = sweepPageHtml(page);
    const std::string tr = rowNamed(html, "VBOs / Phong");
    ASSERT_FALSE(tr.empty());
    // Sorted 10 10 20 20 40 50 at rank p (n - 1) / 100, linearly between.
    const struct {
        const char* key;
        double value;
    } figures[] = {
        {"p50", 20.0}, // the ranks 2 and 3
        {"fps", 50.0}, // 1000 / 20
        {"p95", 47.5}, // rank 4.75: 40 + 0.75 * 10
        {"p99", 49.5}, // rank 4.95
        {"max", 50.0},
        {"low1", 1000.0 / 49.5},
        {"cpu", 4.5}, // 3 + 1.5
        {"gpu", 12.5},
        {"errors", 3.0},
    };
    for (const auto& figure : figures) {
        const std::string value = valueOf(tr, figure.key);
        // Only digits, a point, an exponent and a minus are allowed: no units, grouping or locale
        // commas.
        ASSERT_EQ(value.find_first_not_of("0123456789.e-"), std::string::npos) << figure.key << " " << value;
        // Enough digits to read back the double: within a rounding of it.
        EXPECT_NEAR(std::stod(value), figure.value, figure.value * 1e-12) << figure.key;
    }
    // The shortest form that reads back exactly, not a fixed number of decimals.
    EXPECT_EQ(valueOf(tr, "p95"), "47.5");
    EXPECT_NE(tr.find("data-status=\"measured\""), std::string::npos);
    // One bar per frame of every repeat in order, the tallest (50 ms, the fifth)
    // the strip's full height.
    EXPECT_EQ(occurrences(tr, "<rect "), 6u);
    // Bar x=4 is the fifth frame. At y 0 and height 32 it fills the whole strip.
    EXPECT_NE(tr.find("<rect x=\"4\" y=\"0.000\" width=\"1\" height=\"32.000\"/>"), std::string::npos);
    EXPECT_NE(tr.find("<img class=\"thumbnail\" src=\"shots/test1-VBOs_Phong.png\""), std::string::npos);
    EXPECT_NE(html.find("<section id=\"where-time-goes\">"), std::string::npos);
}

ComparisonRow comparedRow(const std::string& name, RowVerdict verdict, double ratio)
{
    // Five equal repeats. For ratio 1.6, the new median is 16 and the interval is {1.6, 1.44,
    // 1.76}; p is 0.01 in every row.
    ComparisonRow row;
    row.name = name;
    row.verdict = verdict;
    row.oldRepeatMs = {10.0, 10.0, 10.0, 10.0, 10.0};
    row.newRepeatMs = row.oldRepeatMs;
    row.oldMedianMs = 10.0;
    row.newMedianMs = 10.0 * ratio;
    row.interval = {ratio, ratio * 0.9, ratio * 1.1};
    row.rankTest.p = 0.01;
    return row;
}

// The rows go in as unchanged, faster, too few, slower and must come out slower first, then
// faster, unchanged and too few repeats.
TEST(ComparePage, ListsTheCalledChangesFirstSlowerBeforeFaster)
{
    Comparison comparison;
    comparison.warnings = {"the renderers differ: \"a\" & <b>"};
    comparison.rows = {comparedRow("steady", RowVerdict::Unchanged, 1.01),
                       comparedRow("quicker", RowVerdict::Faster, 0.5),
                       comparedRow("few", RowVerdict::TooFewRepeats, 1.3),
                       comparedRow("slower one", RowVerdict::Slower, 1.6)};
    const std::string html = comparePageHtml(comparison, "velmora-bench --compare a.json b.json", 1);
    EXPECT_NE(html.find("<body data-page=\"compare\">"), std::string::npos);
    EXPECT_NE(html.find("<li class=\"warning\">the renderers differ: &quot;a&quot; &amp; &lt;b&gt;</li>"),
              std::string::npos);
    // The forest plot and the table must list the rows in the same order.
    for (const std::string element : {"<g class=\"forest-row\"", "<tr class=\"row ratio\""}) {
        std::vector<std::string> order;
        // Assumes data-verdict comes right after data-name on each element.
        const std::regex named(element + "[^>]*data-name=\"([^\"]*)\" data-verdict=\"([^\"]*)\"");
        for (std::sregex_iterator it(html.begin(), html.end(), named), end; it != end; ++it)
            order.push_back((*it)[1].str() + ":" + (*it)[2].str());
        EXPECT_EQ(order, (std::vector<std::string>{"slower one:slower", "quicker:faster", "steady:unchanged",
                                                   "few:too few repeats"}))
            << element;
    }
    // rowNamed skips the forest <g> that carries the same name and reads the table row's ratio as
    // the shortest "0.5".
    EXPECT_EQ(valueOf(rowNamed(html, "quicker"), "ratio"), "0.5");
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

} // namespace
