/*
 * Builds the validation's HTML page from a ValidationPage. The page opens with the run's details,
 * verdict lines and exit status, followed by tables of combinations, key sequences, lighting
 * probes and driver faults, figures for each mismatch, and a reference section when a reference
 * driver was named. Each section function returns one closed section, and validationPageHtml joins
 * them in a fixed order between pageStart and pageEnd. Pictures appear only where
 * page.pictureSource maps a file to a non-empty source.
 */
#include "bench/ValidationPage.h"

#include "pages/HtmlText.h"
#include "pages/PageParts.h"
#include "measure/TextTable.h"
#include "scenes/SceneSettings.h"

#include <set>

namespace {

// The data-test and data-name attributes put on both table rows and mismatch figures, so one
// combination's row and figure carry the same pair. The name is passed through htmlAttribute; the
// test number is plain digits.
std::string testAttributes(int test, const std::string& name)
{
    return " data-test=\"" + std::to_string(test) + "\"" + htmlAttribute("data-name", name);
}

// Returns an empty string when there is no pictureSource or it maps the file to an empty source,
// so no image and no dead link appear. Otherwise it returns the image wrapped in a link to the
// same escaped source.
std::string picture(const ValidationPage& page, const std::string& file, const std::string& attributes,
                    const std::string& alt)
{
    const std::string source = page.pictureSource ? page.pictureSource(file) : std::string();
    if (source.empty())
        return "";
    return "<a href=\"" + htmlEscaped(source) + "\"><img" + attributes + " src=\"" + htmlEscaped(source)
           + "\" alt=\"" + htmlEscaped(alt) + "\"></a>";
}

std::string combinationsSection(const ValidationReport& report)
{
    std::string html = "<section id=\"combinations\">\n<h2>Combinations</h2>\n";
    html += tableStart("combinations",
                       {{"test", "test"}, {"name", "combination"}, {"outcome", "outcome"}, {"reference", "reference"}});
    for (const ValidationRecord& record : report.combinations.records) {
        PageCell outcome = textCell("outcome", record.outcome);
        // Only these two outcomes get a CSS class, for example outcome-mismatch. Every other
        // outcome is left plain.
        if (record.outcome == "mismatch" || record.outcome == "matches")
            outcome.cssClass = "outcome-" + record.outcome;
        // The driver fault is escaped and appended to the cell's HTML, after the outcome text.
        if (!record.driverFault.empty())
            outcome.html += " (" + htmlEscaped(record.driverFault) + ")";
        html += tableRow("combination",
                         testAttributes(record.test, record.name) + htmlAttribute("data-outcome", record.outcome),
                         {textCell("test", std::to_string(record.test)), textCell("name", record.name), outcome,
                          textCell("reference", record.referenceOutcome)});
    }
    return html + tableEnd() + "</section>\n";
}

std::string keysSection(const ValidationReport& report)
{
    std::string html = "<section id=\"keys\">\n<h2>Key sequences</h2>\n";
    html += tableStart("keys", {{"test", "test"},
                                {"name", "key sequence"},
                                {"steps", "steps"},
                                {"mismatches", "mismatches"},
                                {"errors", "OpenGL errors"},
                                {"outcome", "outcome"}});
    for (const KeySequenceRecord& sequence : report.keys.sequences) {
        // An empty outcome means the sequence ran through all its steps, so it is shown as "drawn
        // to the end".
        const std::string outcome = sequence.outcome.empty() ? "drawn to the end" : sequence.outcome;
        html += tableRow("key-sequence", testAttributes(sequence.test, sequence.name),
                         {textCell("test", std::to_string(sequence.test)), textCell("name", sequence.name),
                          textCell("steps", std::to_string(sequence.steps)),
                          textCell("mismatches", std::to_string(sequence.mismatches)),
                          textCell("errors", std::to_string(sequence.glErrors)), textCell("outcome", outcome)});
    }
    return html + tableEnd() + "</section>\n";
}

std::string mismatchesSection(const ValidationPage& page)
{
    std::string html = "<section id=\"mismatches\">\n<h2>Mismatches</h2>\n";
    // Without a majority every method of the settings shares one pair of
    // pictures: shown once.
    std::set<std::string> shown;
    // Counts the figures actually written; when it stays zero, a single placeholder paragraph
    // replaces them.
    int figures = 0;
    for (const ValidationRecord& record : page.report->combinations.records) {
        // Records that are not a mismatch are skipped before the set is touched. For a mismatch,
        // insert returns false when its difference file was already shown, so each later record
        // sharing that file is skipped.
        if (record.outcome != "mismatch" || !shown.insert(record.images.differenceFile).second)
            continue;
        ++figures;
        html += "<figure class=\"mismatch\"" + testAttributes(record.test, record.name) + ">\n";
        const MismatchImages& images = record.images;
        // When images.written is false, no img elements are emitted and the caption says no
        // pictures were written instead.
        if (images.written) {
            html += picture(page, images.firstFile,
                            " class=\"method-picture\"" + htmlAttribute("data-method", images.firstMethod),
                            images.firstMethod);
            html += picture(page, images.secondFile,
                            " class=\"method-picture\"" + htmlAttribute("data-method", images.secondMethod),
                            images.secondMethod);
            html += picture(page, images.differingFile, " class=\"difference\"", "the differing pixels in white");
        }
        html += "<figcaption>test " + std::to_string(record.test) + " " + htmlEscaped(record.name)
                + ": <span class=\"differing-pixels\">" + std::to_string(record.differingPixels)
                + "</span> pixels differ, largest channel difference <span class=\"largest-difference\">"
                + std::to_string(record.largestDifference) + "</span>; odd one out: <span class=\"odd-method\">"
                + htmlEscaped(record.oddOneOut ? record.method : std::string("no majority")) + "</span>";
        // The agreeing methods are joined with ", ", so {"a", "b"} becomes "a, b". This is added
        // only when one method is the odd one out.
        if (record.oddOneOut && !record.majority.empty()) {
            std::string majority;
            for (const std::string& method : record.majority)
                majority += (majority.empty() ? "" : ", ") + method;
            html += " (" + htmlEscaped(majority) + " agree)";
        }
        if (images.written) {
            // The per-channel difference link is added only when the source maps to a non-empty
            // path; otherwise the caption simply ends.
            const std::string difference = page.pictureSource ? page.pictureSource(images.differenceFile) : "";
            if (!difference.empty())
                html += "; <a href=\"" + htmlEscaped(difference) + "\">difference per channel</a>";
        } else {
            html += "; no pictures were written";
        }
        html += "</figcaption>\n</figure>\n";
    }
    if (figures == 0)
        html += "<p>No mismatch among the methods.</p>\n";
    return html + "</section>\n";
}

std::string referenceSection(const ValidationReport& report)
{
    // Without a reference driver, the whole section is left out.
    if (report.referenceDriver.empty())
        return "";
    const ValidationSummary& summary = report.combinations;
    std::string html = "<section id=\"reference\">\n<h2>Reference " + htmlEscaped(report.referenceDriver) + "</h2>\n";
    // An empty referenceRun is shown as "drew its frames", and the seconds are shown with one
    // decimal, so 12.34 becomes "12.3".
    html += descriptionList({
        {"renderer", report.referenceRenderer},
        {"run", report.referenceRun.empty() ? "drew its frames" : report.referenceRun},
        {"seconds", formatText("%.1f", report.referenceSeconds)},
        {"compared", std::to_string(summary.referenceComparisons)},
        {"disagreements", std::to_string(summary.referenceDisagreements)},
        {"not in the reference", std::to_string(summary.notInReference.size())},
        {"spoiled in the reference", std::to_string(summary.spoiledInReference.size())},
    });
    if (!report.referenceMismatches.empty()) {
        html += "<h3>Its methods among themselves</h3>\n<ul>\n";
        for (const std::string& line : report.referenceMismatches)
            html += "<li>" + htmlEscaped(line) + "</li>\n";
        html += "</ul>\n";
    }
    return html + "</section>\n";
}

// Builds a coloured span whose background and tooltip carry the same three channel values, so a
// reader can hover to get the exact numbers.
std::string swatch(const char* which, const int (&colour)[3])
{
    return formatText("<span class=\"swatch %s\" style=\"background: rgb(%d, %d, %d)\" title=\"%d %d %d\"></span>",
                      which, colour[0], colour[1], colour[2], colour[0], colour[1], colour[2]);
}

std::string lightingSection(const ValidationReport& report)
{
    std::string html = "<section id=\"lighting-probes\">\n<h2>Lighting probes</h2>\n";
    html += tableStart("probes", {{"model", "lighting model"},
                                  {"pixel", "pixel"},
                                  {"colours", "expected / drawn"},
                                  {"difference", "largest difference"},
                                  {"verdict", "verdict"}});
    for (const LightingProbeResult& result : report.lightingProbes) {
        const int model = result.lightingModel;
        // Only indexes 0 to 5 are looked up in lightingModelNames; any other value is shown as its
        // number, so model 7 becomes "7".
        const std::string name = model >= 0 && model < 6 ? lightingModelNames[model] : std::to_string(model);
        // A probe that did not run gets one row, with empty pixel, colours and difference cells
        // and its reason in the verdict. It then moves on without reading its pixels.
        if (!result.ran) {
            html += tableRow("probe", htmlAttribute("data-model", name),
                             {textCell("model", name), {"pixel", std::nullopt, "", ""}, {"colours", std::nullopt, "", ""},
                              {"difference", std::nullopt, "", ""}, textCell("verdict", "not run: " + result.whyNot)});
            continue;
        }
        // A probe that ran gets one row per probed pixel.
        for (const LightingProbePixel& pixel : result.pixels) {
            // A difference equal to lightingProbeToleranceLevels still counts as within tolerance.
            const bool within = pixel.difference() <= lightingProbeToleranceLevels;
            html += tableRow("probe", htmlAttribute("data-model", name),
                             {textCell("model", name),
                              textCell("pixel", std::to_string(pixel.x) + "," + std::to_string(pixel.y)),
                              {"colours", std::nullopt, swatch("expected", pixel.formula) + " " + swatch("drawn", pixel.drawn),
                               ""},
                              textCell("difference", std::to_string(pixel.difference())),
                              textCell("verdict", within ? "within tolerance" : "wrong")});
        }
    }
    return html + tableEnd() + "</section>\n";
}

std::string faultsSection(const ValidationReport& report)
{
    std::string html = "<section id=\"driver-faults\">\n<h2>Driver faults</h2>\n";
    html += tableStart("faults", {{"name", "fault"}, {"state", "on this driver"}, {"spoils", "what it spoils"},
                                  {"detail", "what the check saw"}});
    for (const FaultCheck& check : report.faults) {
        // A check that did not run is "not checked" whatever its present flag says; only a check
        // that ran can be present or not present.
        const std::string state = !check.detection.ran       ? "not checked"
                                  : check.detection.present ? "present"
                                                            : "not present";
        // The state is also written as data-state, so rows can be picked out by it.
        html += tableRow("fault", htmlAttribute("data-state", state),
                         {textCell("name", check.fault->name), textCell("state", state),
                          textCell("spoils", check.fault->cause), textCell("detail", check.detection.detail)});
    }
    return html + tableEnd() + "</section>\n";
}

} // namespace

std::string validationPageHtml(const ValidationPage& page)
{
    const ValidationReport& report = *page.report;
    std::string html = pageStart("validate", "velmora-bench validation");
    html += "<section id=\"run\">\n<h2>Run</h2>\n";
    html += descriptionList({
        {"renderer", report.renderer},
        {"version", report.version},
        {"platform", report.platform},
        {"window size", std::to_string(page.width) + "x" + std::to_string(page.height)},
        {"seed", std::to_string(page.seed)},
        {"date", page.date},
        {"command line", page.commandLine},
    });
    // The partial paragraph appears only when the run was stopped before finishing.
    if (!report.partial.empty())
        html += "<p id=\"partial\">" + htmlEscaped(report.partial) + "</p>\n";
    html += "<p id=\"summary\">";
    // The verdict lines share one paragraph, each escaped and separated by a line break.
    for (std::size_t i = 0; i < page.summaryLines.size(); ++i)
        html += (i == 0 ? "" : "<br>\n") + htmlEscaped(page.summaryLines[i]);
    // Status 0 reads as passed and 1 as failed. Any other value, such as 130 from 128 plus the
    // signal, reads as stopped from outside.
    html += "</p>\n<p id=\"exit-status\">exit status " + std::to_string(page.exitStatus)
            + (page.exitStatus == 0   ? ": passed"
               : page.exitStatus == 1 ? ": failed"
                                      : ": stopped from outside") + "</p>\n</section>\n";
    html += combinationsSection(report) + keysSection(report) + mismatchesSection(page) + referenceSection(report)
            + lightingSection(report) + faultsSection(report);
    return html + pageEnd();
}
