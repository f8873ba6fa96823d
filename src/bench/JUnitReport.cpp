/*
 * Turns bench results into JUnit XML text. sweepJUnitSuite makes one case per sweep combination,
 * and validationJUnitSuites makes one per validated combination and one per key sequence. Each
 * case is marked passed, failed or skipped from its record's status or outcome. junitXmlText then
 * writes the suites: it sums tests, failures, skipped and seconds over every case for the root
 * element, writes each suite's own counts on its element, and passes every name, message and
 * detail through xmlEscaped. The builders and the writer share only JUnitSuite and JUnitCase, so
 * suites can be built, combined and written in separate steps.
 */
#include "bench/JUnitReport.h"

#include "measure/TextTable.h"

#include <sstream>

// Works byte by byte, so UTF-8 sequences pass through unchanged, because all their bytes are 0x80
// or above. The reserve is only a start, since each entity can add up to five bytes.
std::string xmlEscaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The switch tests the char, but the range test below needs the unsigned value: with a
        // signed char, bytes 0x80 and above would be negative and would fall below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        case '\n': escaped += "&#10;"; break;
        case '\r': escaped += "&#13;"; break;
        case '\t': escaped += "&#9;"; break;
        default:
            // Any other byte below 0x20 becomes four plain characters (a backslash, x and two hex
            // digits), e.g. byte 0x07 gives \x07. This is literal text, not a character reference.
            if (byte < 0x20)
                escaped += formatText("\\x%02X", byte);
            else
                escaped += c;
        }
    }
    return escaped;
}

namespace {

// Counts the cases whose result equals the given one exactly; an empty suite gives zero.
int countOf(const JUnitSuite& suite, JUnitCase::Result result)
{
    int count = 0;
    for (const JUnitCase& c : suite.cases)
        count += c.result == result ? 1 : 0;
    return count;
}

// Sums each case's seconds, so a suite's time attribute is this sum rather than a measured
// wall-clock time.
double secondsOf(const JUnitSuite& suite)
{
    double seconds = 0.0;
    for (const JUnitCase& c : suite.cases)
        seconds += c.seconds;
    return seconds;
}

} // namespace

// The totals are gathered in a first pass over every suite before anything is written, because
// they appear in the opening root tag.
std::string junitXmlText(const std::vector<JUnitSuite>& suites)
{
    int tests = 0;
    int failures = 0;
    int skipped = 0;
    double seconds = 0.0;
    for (const JUnitSuite& suite : suites) {
        // tests counts every case, passed ones included: a suite of 5 cases with 1 failed and 2
        // skipped adds 5, 1 and 2.
        tests += static_cast<int>(suite.cases.size());
        failures += countOf(suite, JUnitCase::Result::Failed);
        skipped += countOf(suite, JUnitCase::Result::Skipped);
        seconds += secondsOf(suite);
    }
    std::ostringstream xml;
    // Result has no error value, so errors is written as 0 at both levels.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << formatText("<testsuites name=\"velmora-bench\" tests=\"%d\" failures=\"%d\" errors=\"0\" skipped=\"%d\" "
                      "time=\"%.3f\">\n",
                      tests, failures, skipped, seconds);
    for (const JUnitSuite& suite : suites) {
        // A suite's counts are computed again for its own element; tests uses %zu because
        // cases.size() is a size_t.
        xml << "  <testsuite name=\"" << xmlEscaped(suite.name) << "\""
            << formatText(" tests=\"%zu\" failures=\"%d\" errors=\"0\" skipped=\"%d\" time=\"%.3f\">\n",
                          suite.cases.size(), countOf(suite, JUnitCase::Result::Failed),
                          countOf(suite, JUnitCase::Result::Skipped), secondsOf(suite));
        for (const JUnitCase& c : suite.cases) {
            xml << "    <testcase classname=\"" << xmlEscaped(c.className) << "\" name=\"" << xmlEscaped(c.name)
                << "\"" << formatText(" time=\"%.3f\"", c.seconds);
            // A passed case is self-closed with no child element, whatever its message or detail
            // hold.
            if (c.result == JUnitCase::Result::Passed) {
                xml << "/>\n";
                continue;
            }
            // Any result other than Passed or Failed is written as a skipped element.
            const char* element = c.result == JUnitCase::Result::Failed ? "failure" : "skipped";
            xml << ">\n      <" << element << " message=\"" << xmlEscaped(c.message) << "\"";
            // Without detail the child is self-closed; otherwise detail becomes its escaped text,
            // with line breaks kept as &#10; references.
            if (c.detail.empty())
                xml << "/>\n";
            else
                xml << ">" << xmlEscaped(c.detail) << "</" << element << ">\n";
            xml << "    </testcase>\n";
        }
        xml << "  </testsuite>\n";
    }
    xml << "</testsuites>\n";
    return xml.str();
}

namespace {

// rfind starting at position 0 can only match at position 0, so this tests for the prefix without
// scanning the rest of text.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Groups the cases of one test: test 2 gives "test 2", and with part " keys" it gives "test 2
// keys".
std::string testClass(int test, const char* part = "")
{
    return "test " + std::to_string(test) + part;
}

} // namespace

// One case per combination, in report order. A case keeps its default Passed only when status is
// empty and there are no OpenGL errors or debug messages.
JUnitSuite sweepJUnitSuite(const BenchReport& report)
{
    JUnitSuite suite{"sweep", {}};
    for (const CombinationResult& result : report.combinations) {
        JUnitCase c;
        c.className = testClass(result.test);
        c.name = result.name;
        // The time is every frame of every repeat in milliseconds, divided by 1000: two repeats of
        // 10 ms and 20 ms frames give 0.06 s.
        for (const std::vector<double>& repeat : result.repeatFrameMilliseconds)
            for (double ms : repeat)
                c.seconds += ms / 1000.0;
        // Slowness and missing features are the driver's limits, not faults;
        // any other status (a crash, a hang, an exit) is.
        if (!result.status.empty()) {
            // Only a status starting with one of these three phrases is skipped; any other
            // non-empty status fails, and the GL counters are then not checked.
            const bool limit = startsWith(result.status, "too slow") || startsWith(result.status, "not supported")
                               || startsWith(result.status, "not drawn");
            c.result = limit ? JUnitCase::Result::Skipped : JUnitCase::Result::Failed;
            c.message = result.status;
        } else if (result.glErrors > 0 || result.debugMessages > 0) {
            c.result = JUnitCase::Result::Failed;
            // Both counts go into the message, e.g. "2 OpenGL errors, 0 debug messages", and the
            // first error's text becomes the failure's detail.
            c.message = std::to_string(result.glErrors) + " OpenGL errors, " + std::to_string(result.debugMessages)
                        + " debug messages";
            c.detail = result.firstError;
        }
        suite.cases.push_back(std::move(c));
    }
    return suite;
}

namespace {

// Puts ", " only between names; an empty list gives an empty string.
std::string joinedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The result is first chosen from outcome; a reference disagreement below then forces Failed, even
// for a case first skipped.
JUnitCase validationCase(const ValidationRecord& record)
{
    JUnitCase c;
    c.className = testClass(record.test);
    c.name = record.name;
    const std::string& outcome = record.outcome;
    // With oddOneOut the message names the majority, e.g. "mismatch: 120 pixels differ from the
    // majority (A, B)"; otherwise it says no majority exists.
    if (outcome == "mismatch") {
        c.result = JUnitCase::Result::Failed;
        c.message = "mismatch: " + std::to_string(record.differingPixels) + " pixels differ "
                    + (record.oddOneOut ? "from the majority (" + joinedNames(record.majority) + ")"
                                        : "with no majority among the methods");
    } else if (outcome == "driver fault") {
        // A driver fault is a skip, and its description follows the prefix.
        c.result = JUnitCase::Result::Skipped;
        c.message = "driver fault: " + record.driverFault;
    } else if (notComparedForSlowness(outcome)) {
        // The driver's limit, as in the sweep: skipped, not failed.
        c.result = JUnitCase::Result::Skipped;
        c.message = outcome;
    } else if (outcome != "matches" && outcome != "nothing to compare with" && outcome != "not compared") {
        // How its child process ended, or an outcome this writer does not know.
        c.result = JUnitCase::Result::Failed;
        c.message = outcome;
    }
    // The disagreement is appended with "; " after a failure's own message and replaces any other
    // message, e.g. "disagrees with the reference: 0.0125 of the pixels fail". %.4g keeps four
    // significant digits.
    if (record.referenceOutcome == "disagrees") {
        const std::string disagreement
            = formatText("disagrees with the reference: %.4g of the pixels fail", record.referenceFailingFraction);
        c.message = c.result == JUnitCase::Result::Failed ? c.message + "; " + disagreement : disagreement;
        c.result = JUnitCase::Result::Failed;
    }
    return c;
}

// The " keys" suffix sets sequences of a test apart from its combinations. An empty outcome with
// no mismatches and no GL errors passes.
JUnitCase keySequenceCase(const KeySequenceRecord& sequence)
{
    JUnitCase c;
    c.className = testClass(sequence.test, " keys");
    c.name = sequence.name;
    if (notComparedForSlowness(sequence.outcome)) {
        c.result = JUnitCase::Result::Skipped;
        c.message = sequence.outcome;
    } else if (!sequence.outcome.empty()) {
        c.result = JUnitCase::Result::Failed;
        c.message = sequence.outcome;
    } else if (sequence.mismatches > 0 || sequence.glErrors > 0) {
        c.result = JUnitCase::Result::Failed;
        // Mismatches are reported against the sequence's total steps, e.g. "1 mismatches in 12 key
        // steps, 0 with OpenGL errors".
        c.message = std::to_string(sequence.mismatches) + " mismatches in " + std::to_string(sequence.steps)
                    + " key steps, " + std::to_string(sequence.glErrors) + " with OpenGL errors";
    }
    return c;
}

} // namespace

// Returns two suites, combinations first and key sequences second, each in record order; both are
// returned even when empty.
std::vector<JUnitSuite> validationJUnitSuites(const ValidationSummary& combinations, const KeyValidationSummary& keys)
{
    JUnitSuite pictures{"validation: combinations", {}};
    for (const ValidationRecord& record : combinations.records)
        pictures.cases.push_back(validationCase(record));
    JUnitSuite sequences{"validation: key sequences", {}};
    for (const KeySequenceRecord& sequence : keys.sequences)
        sequences.cases.push_back(keySequenceCase(sequence));
    return {pictures, sequences};
}
