#pragma once
// JUnit XML for CI: one test case per combination of a sweep, a validation
// or a comparison, and per key sequence of a validation. Plain data, no
// OpenGL.

#include "bench/BenchRunner.h"
#include "measure/BenchReport.h"

#include <string>
#include <vector>

struct JUnitCase {
    enum class Result { Passed, Failed, Skipped };
    std::string className; // "test 1", "test 2 keys", ...
    std::string name;
    double seconds = 0.0;
    Result result = Result::Passed;
    // Failed or skipped: why, on one line; detail is the element's text.
    std::string message;
    std::string detail;
};

struct JUnitSuite {
    std::string name;
    std::vector<JUnitCase> cases;
};

// Text for an XML attribute or element: markup characters as entities,
// line breaks and tabs as character references (an attribute keeps them),
// and the control characters XML 1.0 cannot hold at all as "\xNN".
std::string xmlEscaped(const std::string& text);

// A <testsuites> document with the counts each CI reads.
std::string junitXmlText(const std::vector<JUnitSuite>& suites);

// A case per combination: crashed, hung or exited (or OpenGL errors) fail;
// too slow, not supported and not drawn are skipped.
JUnitSuite sweepJUnitSuite(const BenchReport& report);

// A case per combination (a mismatch, a disagreement with the reference or
// a child's crash or hang fails; a driver fault or too slow a setting is
// skipped) and one per key sequence (the same for its end).
std::vector<JUnitSuite> validationJUnitSuites(const ValidationSummary& combinations, const KeyValidationSummary& keys);
