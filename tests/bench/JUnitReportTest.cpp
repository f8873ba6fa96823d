// The JUnit XML as CI reads it: parsed by python3's xml.etree, each case's
// result and message compared with hand-written expectations.

#include "bench/JUnitReport.h"
#include "bench/ValidationReport.h"

#include "support/PythonScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every case as "classname | name | result | message", then the counts the
// root and each suite declare; or the parser's complaint.
std::string parsedCases(const std::string& xml)
{
    // The script asserts that each suite's declared tests, failures and skipped counts equal its
    // actual testcase children, so a wrong count stops it at an assert rather than printing a
    // wrong line. A case's message is the failure or skipped element's message attribute, with any
    // element text added in square brackets.
    return runPythonScript("velmora-junit-test", "cases.xml", xml, R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'testsuites', root.tag
for suite in root.findall('testsuite'):
    cases = suite.findall('testcase')
    failed = [c for c in cases if c.find('failure') is not None]
    skipped = [c for c in cases if c.find('skipped') is not None]
    assert int(suite.get('tests')) == len(cases), suite.get('name')
    assert int(suite.get('failures')) == len(failed), suite.get('name')
    assert int(suite.get('skipped')) == len(skipped), suite.get('name')
    print('suite', suite.get('name'))
    for c in cases:
        result, message = 'passed', ''
        for tag in ('failure', 'skipped'):
            element = c.find(tag)
            if element is not None:
                result, message = tag, element.get('message')
                if element.text:
                    message += ' [' + element.text + ']'
        print(c.get('classname'), '|', c.get('name'), '|', result, '|', message)
print('total', root.get('tests'), root.get('failures'), root.get('skipped'))
)");
}

// Every row belongs to test 1, so each case's classname reads "test 1". An empty status with no GL
// errors is the passing row.
CombinationResult sweepRow(const std::string& name, const std::string& status, int glErrors = 0)
{
    CombinationResult row;
    row.test = 1;
    row.name = name;
    row.status = status;
    row.glErrors = glErrors;
    // Only rows with errors get a first error. It comes back as the bracketed text of the failure,
    // as in "[GL_INVALID_ENUM in glBegin]".
    if (glErrors > 0)
        row.firstError = "GL_INVALID_ENUM in glBegin";
    return row;
}

// Only test, name and outcome are set here. Each case adds the mismatch, reference or driver-fault
// fields it needs.
ValidationRecord record(int test, const std::string& name, const std::string& outcome)
{
    ValidationRecord r;
    r.test = test;
    r.name = name;
    r.outcome = outcome;
    return r;
}

} // namespace

// The five XML specials become entities, and tab, newline and carriage return become numeric
// references. Other control characters become a backslash and two upper-case hex digits, because
// XML 1.0 cannot hold them even as references. An existing entity is escaped again, so "&lt;"
// comes out as "&amp;lt;".
TEST(JUnitReport, EscapesMarkupQuotesAndControlCharacters)
{
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain / text", "plain / text"},
        {"a<b>c", "a&lt;b&gt;c"},
        {"R&D", "R&amp;D"},
        {"\"quoted\" 'too'", "&quot;quoted&quot; &apos;too&apos;"},
        {"line\nbreak\ttab\r", "line&#10;break&#9;tab&#13;"},
        {"bell\x07 escape\x1b", "bell\\x07 escape\\x1B"},
        {"&lt; stays text", "&amp;lt; stays text"},
    };
    // The raw text is streamed after a failure, so a mismatched control character can be seen in
    // the output.
    for (const auto& c : cases)
        EXPECT_EQ(c.escaped, xmlEscaped(c.text)) << c.text;
}

// The expected lines give the mapping from a row to a result. Crashes, time-outs, non-zero exits
// and GL errors fail. "too slow", "not supported" and "not drawn" skip. An empty status passes.
// That gives 8 cases, 4 failures and 3 skipped.
TEST(JUnitReport, SweepFailsCrashesHangsAndErrorsAndSkipsTheDriversLimits)
{
    BenchReport report;
    // A name with markup, an ampersand and quotes must come back from the parser unchanged, which
    // shows the attribute was escaped.
    report.combinations = {
        sweepRow("Immediate mode / fixed", ""),
        sweepRow("VBOs / Phong", "crashed: SIGSEGV"),
        sweepRow("VAOs / Toon", "timed out"),
        sweepRow("Lists / <cartoon> & \"fog\"", "too slow: one frame took 4.20 s"),
        sweepRow("Lists / accum", "not supported on this host (no accumulation buffer)"),
        sweepRow("VBOs / Toon", "not drawn: timed out under VAOs"),
        sweepRow("Vertex Arrays / fixed", "", 2),
        sweepRow("Lists / fixed", "exited with status 3"),
    };
    // Only the first row has measured frames, so the suite's time of 1.000 s comes from this row's
    // two repeats alone.
    report.combinations[0].repeatFrameMilliseconds = {{250, 250}, {500}};
    EXPECT_EQ("suite sweep\n"
              "test 1 | Immediate mode / fixed | passed | \n"
              "test 1 | VBOs / Phong | failure | crashed: SIGSEGV\n"
              "test 1 | VAOs / Toon | failure | timed out\n"
              "test 1 | Lists / <cartoon> & \"fog\" | skipped | too slow: one frame took 4.20 s\n"
              "test 1 | Lists / accum | skipped | not supported on this host (no accumulation buffer)\n"
              "test 1 | VBOs / Toon | skipped | not drawn: timed out under VAOs\n"
              "test 1 | Vertex Arrays / fixed | failure | 2 OpenGL errors, 0 debug messages "
              "[GL_INVALID_ENUM in glBegin]\n"
              "test 1 | Lists / fixed | failure | exited with status 3\n"
              "total 8 4 3\n",
              parsedCases(junitXmlText({sweepJUnitSuite(report)})));
    // The measured frames' time: 250 + 250 + 500 ms.
    EXPECT_NE(std::string::npos, junitXmlText({sweepJUnitSuite(report)}).find("time=\"1.000\">\n    <testcase"));
}

// The validation has two suites. The 11 combination records and the 5 key sequences give 16 cases.
// Failures are 4 combinations plus 3 sequences, and skips are 3 plus 1.
TEST(JUnitReport, ValidationHasACasePerCombinationAndPerKeySequence)
{
    ValidationSummary combinations;
    // A record marked as the odd one out names its majority, giving "differ from the majority
    // (Lists, VAOs)".
    ValidationRecord odd = record(2, "VBOs / Phong", "mismatch");
    odd.differingPixels = 120;
    odd.oddOneOut = true;
    odd.majority = {"Lists", "VAOs"};
    // The same outcome without oddOneOut is reported as having no majority among the methods.
    ValidationRecord split = record(2, "VBOs / Toon", "mismatch");
    split.differingPixels = 7;
    // A driver fault is skipped rather than failed, with the fault's text after "driver fault: ".
    ValidationRecord fault = record(2, "VBOs / cartoon", "driver fault");
    fault.driverFault = "llvmpipe lines";
    // A record that matches its peers still fails when its reference outcome is "disagrees". The
    // message carries the failing fraction, 0.25.
    ValidationRecord disagrees = record(3, "Lists / fixed", "matches");
    disagrees.referenceOutcome = "disagrees";
    disagrees.referenceFailingFraction = 0.25;
    // This reference outcome gives a reason, and the record is expected to pass, while the bare
    // "disagrees" above fails.
    ValidationRecord explained = record(3, "VAOs / fixed", "matches");
    explained.referenceOutcome = "disagrees as this driver's fault spoils it";
    // "nothing to compare with" and a bare "not compared" both pass. "not compared: too slow ..."
    // skips.
    combinations.records = {record(1, "Immediate mode", "matches"),
                            odd,
                            split,
                            fault,
                            record(2, "Lists / Phong", "nothing to compare with"),
                            record(2, "Immediate / LOD", "not compared"),
                            record(3, "VBOs / <fog>", "crashed: SIGABRT"),
                            disagrees,
                            explained,
                            record(3, "Immediate / Toon", "not compared: too slow (no frame in 10 s, still drawing)"),
                            record(3, "Lists / Toon", "not compared: too slow under Immediate")};
    KeyValidationSummary keys;
    // The fields are test, name, key steps, mismatches, steps with OpenGL errors, and outcome. A
    // sequence fails on any mismatch or GL error, or on an outcome such as "timed out". A "not
    // compared: too slow" outcome skips. Their classnames add " keys" to the test.
    keys.sequences = {{1, "keys walk", 24, 0, 0, ""},
                      {2, "keys walk", 24, 3, 0, ""},
                      {2, "keys lighting", 6, 0, 1, ""},
                      {3, "keys walk", 0, 0, 0, "timed out"},
                      {3, "keys lighting", 0, 0, 0, "not compared: too slow (no frame in 10 s, still drawing)"}};
    EXPECT_EQ("suite validation: combinations\n"
              "test 1 | Immediate mode | passed | \n"
              "test 2 | VBOs / Phong | failure | mismatch: 120 pixels differ from the majority (Lists, VAOs)\n"
              "test 2 | VBOs / Toon | failure | mismatch: 7 pixels differ with no majority among the methods\n"
              "test 2 | VBOs / cartoon | skipped | driver fault: llvmpipe lines\n"
              "test 2 | Lists / Phong | passed | \n"
              "test 2 | Immediate / LOD | passed | \n"
              "test 3 | VBOs / <fog> | failure | crashed: SIGABRT\n"
              "test 3 | Lists / fixed | failure | disagrees with the reference: 0.25 of the pixels fail\n"
              "test 3 | VAOs / fixed | passed | \n"
              "test 3 | Immediate / Toon | skipped | not compared: too slow (no frame in 10 s, still drawing)\n"
              "test 3 | Lists / Toon | skipped | not compared: too slow under Immediate\n"
              "suite validation: key sequences\n"
              "test 1 keys | keys walk | passed | \n"
              "test 2 keys | keys walk | failure | 3 mismatches in 24 key steps, 0 with OpenGL errors\n"
              "test 2 keys | keys lighting | failure | 0 mismatches in 6 key steps, 1 with OpenGL errors\n"
              "test 3 keys | keys walk | failure | timed out\n"
              "test 3 keys | keys lighting | skipped | not compared: too slow (no frame in 10 s, still drawing)\n"
              "total 16 7 4\n",
              parsedCases(junitXmlText(validationJUnitSuites(combinations, keys))));
}

// Key sequences are written into a child's state JSON with an empty combination summary, read
// back, and merged into the parent's summary.
TEST(JUnitReport, KeySequencesTravelThroughAChildsStateAndMerge)
{
    KeyValidationSummary keys;
    keys.sequences = {{2, "keys walk", 24, 3, 1, ""}, {2, "keys fog", 4, 0, 0, "crashed: SIGSEGV"}};
    ValidationSummary combinations;
    KeyValidationSummary read;
    std::string error;
    // The string from validationStateJson must parse back through readValidationState. On failure,
    // the reason is left in error.
    ASSERT_TRUE(readValidationState(validationStateJson({}, keys), combinations, read, error)) << error;
    KeyValidationSummary merged;
    merged.sequences = {{1, "keys walk", 24, 0, 0, ""}};
    // The merge keeps the parent's test 1 sequence first and appends both of the child's, in their
    // order.
    mergeKeyValidationSummary(read, merged);
    ASSERT_EQ(3u, merged.sequences.size());
    const struct {
        int test;
        const char* name;
        int steps, mismatches, glErrors;
        const char* outcome;
    } expected[] = {{1, "keys walk", 24, 0, 0, ""}, {2, "keys walk", 24, 3, 1, ""}, {2, "keys fog", 4, 0, 0, "crashed: SIGSEGV"}};
    // Every field is compared, so anything lost or reordered on the way through the JSON shows up
    // here.
    for (std::size_t i = 0; i < 3; ++i) {
        const KeySequenceRecord& s = merged.sequences[i];
        EXPECT_EQ(expected[i].test, s.test) << i;
        EXPECT_EQ(expected[i].name, s.name) << i;
        EXPECT_EQ(expected[i].steps, s.steps) << i;
        EXPECT_EQ(expected[i].mismatches, s.mismatches) << i;
        EXPECT_EQ(expected[i].glErrors, s.glErrors) << i;
        EXPECT_EQ(expected[i].outcome, s.outcome) << i;
    }
}
