/*
 * Turns a validation's findings into JSON and reads them back. recordJson, sequencesJson and
 * lightingProbeJson write single entries, and validationJsonText puts them into the indented
 * report document. validationStateJson writes the compact state a child leaves for its parent.
 * readValidationState parses that state through FieldReader, and the two merge functions add each
 * child's figures to those of the children before it. Fields that older states lack are read
 * through OptionalFields, so their absence is accepted.
 */
#include "bench/ValidationReport.h"

#include "measure/JsonFields.h"
#include "scenes/SceneSettings.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Writes only what applies to the outcome. driverFault appears only when one is named. The pixel
// count, oddOneOut and majority appear only for a "mismatch". The reference fields appear only
// when the record was looked up in a reference run.
json recordJson(const ValidationRecord& record)
{
    json entry{{"test", record.test}, {"name", record.name}, {"outcome", record.outcome}};
    if (!record.driverFault.empty())
        entry["driverFault"] = record.driverFault;
    // The test is on the exact text "mismatch". Every other outcome leaves these keys out, which
    // is why recordFrom reads them as optional.
    if (record.outcome == "mismatch") {
        entry["differingPixels"] = record.differingPixels;
        entry["oddOneOut"] = record.oddOneOut;
        if (!record.majority.empty())
            entry["majority"] = record.majority;
    }
    if (!record.referenceOutcome.empty()) {
        entry["reference"] = record.referenceOutcome;
        // A combination missing from the reference has no frame to compare, so it gets no
        // fraction. Every other reference outcome writes the fraction the record holds.
        if (record.referenceOutcome != "not in the reference")
            entry["referenceFailingFraction"] = record.referenceFailingFraction;
    }
    return entry;
}

// test, name and outcome go through the plain reader. The rest go through OptionalFields, so an
// entry without them is still accepted as a record.
ValidationRecord recordFrom(FieldReader& entry)
{
    ValidationRecord record;
    entry.whole("test", record.test);
    entry.text("name", record.name);
    entry.text("outcome", record.outcome);
    OptionalFields optional(entry);
    optional.text("driverFault", record.driverFault);
    optional.whole("differingPixels", record.differingPixels);
    // Records written before the methods were judged together have neither.
    optional.flag("oddOneOut", record.oddOneOut);
    optional.texts("majority", record.majority);
    optional.text("reference", record.referenceOutcome);
    optional.number("referenceFailingFraction", record.referenceFailingFraction);
    return record;
}

json sequencesJson(const std::vector<KeySequenceRecord>& sequences)
{
    json list = json::array();
    for (const KeySequenceRecord& sequence : sequences) {
        json entry{{"test", sequence.test},
                   {"name", sequence.name},
                   {"steps", sequence.steps},
                   {"mismatches", sequence.mismatches},
                   {"glErrors", sequence.glErrors}};
        // An empty outcome is left out, matching the optional read in sequenceFrom.
        if (!sequence.outcome.empty())
            entry["outcome"] = sequence.outcome;
        list.push_back(entry);
    }
    return list;
}

KeySequenceRecord sequenceFrom(FieldReader& entry)
{
    KeySequenceRecord sequence;
    entry.whole("test", sequence.test);
    entry.text("name", sequence.name);
    entry.whole("steps", sequence.steps);
    entry.whole("mismatches", sequence.mismatches);
    entry.whole("glErrors", sequence.glErrors);
    // A temporary OptionalFields is enough here, since outcome is the only optional field.
    OptionalFields(entry).text("outcome", sequence.outcome);
    return sequence;
}

json lightingProbeJson(const LightingProbeResult& result)
{
    // lightingModel indexes lightingModelNames, so it must be a valid index into that table. A
    // probe that did not run records only its whyNot, with no pixels or counts.
    json entry{{"model", lightingModelNames[result.lightingModel]}, {"ran", result.ran}};
    if (!result.ran) {
        entry["whyNot"] = result.whyNot;
        return entry;
    }
    json pixels = json::array();
    for (const LightingProbePixel& p : result.pixels)
        pixels.push_back({{"x", p.x},
                          {"y", p.y},
                          {"drawn", {p.drawn[0], p.drawn[1], p.drawn[2]}},
                          {"formula", {p.formula[0], p.formula[1], p.formula[2]}}});
    entry["toleranceLevels"] = lightingProbeToleranceLevels;
    // wrongPixels is computed by the result itself from its pixels, so the count and the listed
    // pixels come from the same data.
    entry["wrongPixels"] = result.wrongPixels();
    entry["pixels"] = pixels;
    return entry;
}

} // namespace

// The report for readers, indented two spaces and ending in a newline. Several counters are
// renamed from the state's keys: glErrors becomes withOpenGLErrors, childFailures becomes
// crashedOrTimedOut and tooSlow becomes notComparedTooSlow. The reference counters move into a
// separate "reference" object.
std::string validationJsonText(const ValidationReport& report)
{
    json faults = json::array();
    // Each FaultCheck's fault pointer is dereferenced, so it must be set. "checked" is false when
    // the detection did not run.
    for (const FaultCheck& check : report.faults)
        faults.push_back({{"name", check.fault->name},
                          {"cause", check.fault->cause},
                          {"checked", check.detection.ran},
                          {"present", check.detection.present},
                          {"detail", check.detection.detail},
                          {"seconds", check.seconds}});
    json probes = json::array();
    for (const LightingProbeResult& result : report.lightingProbes)
        probes.push_back(lightingProbeJson(result));
    json combinations = json::array();
    for (const ValidationRecord& record : report.combinations.records)
        combinations.push_back(recordJson(record));
    // The same summary feeds both the "summary" block and the reference figures below.
    const ValidationSummary& summary = report.combinations;
    json document{
        {"platform", report.platform},
        {"renderer", report.renderer},
        {"version", report.version},
        {"driverFaults", faults},
        {"lightingProbes", probes},
        {"combinations", combinations},
        {"summary",
         {{"combinations", summary.combinations},
          {"comparisons", summary.comparisons},
          {"mismatches", summary.mismatches},
          {"withoutMajority", summary.withoutMajority},
          {"driverFaultCombinations", summary.driverFaultCombinations},
          {"withOpenGLErrors", summary.glErrors},
          {"crashedOrTimedOut", summary.childFailures},
          {"notComparedTooSlow", summary.tooSlow}}},
        {"keys",
         {{"seed", report.keys.seed},
          {"steps", report.keys.steps},
          {"comparisons", report.keys.comparisons},
          {"mismatches", report.keys.mismatches},
          {"withoutMajority", report.keys.withoutMajority},
          {"withOpenGLErrors", report.keys.glErrors},
          {"crashedOrTimedOut", report.keys.childFailures},
          {"notComparedTooSlow", report.keys.tooSlow},
          {"sequences", sequencesJson(report.keys.sequences)}}},
        {"passed", report.passed},
    };
    // partial and reference are written only when set, so a full run without --reference has
    // neither key.
    if (!report.partial.empty())
        document["partial"] = report.partial;
    if (!report.referenceDriver.empty())
        document["reference"] = {{"driver", report.referenceDriver},
                                 {"renderer", report.referenceRenderer},
                                 {"run", report.referenceRun},
                                 {"seconds", report.referenceSeconds},
                                 {"comparisons", summary.referenceComparisons},
                                 {"disagreements", summary.referenceDisagreements},
                                 {"notInReference", summary.notInReference},
                                 {"spoiledInReference", summary.spoiledInReference},
                                 {"spoiledHereComparisons", summary.spoiledHereComparisons},
                                 {"spoiledHereAgreements", summary.spoiledHereAgreements},
                                 {"methodMismatches", report.referenceMismatches}};
    return document.dump(2) + "\n";
}

// Unlike the report, this holds every counter, including the reference ones, under the exact names
// readValidationState expects. It is dumped on one line. runValidation passes an empty keys
// summary, so its state carries only combination figures.
std::string validationStateJson(const ValidationSummary& combinations, const KeyValidationSummary& keys)
{
    json records = json::array();
    for (const ValidationRecord& record : combinations.records)
        records.push_back(recordJson(record));
    const json state{{"combinations",
                      {{"combinations", combinations.combinations},
                       {"comparisons", combinations.comparisons},
                       {"mismatches", combinations.mismatches},
                       {"withoutMajority", combinations.withoutMajority},
                       {"glErrors", combinations.glErrors},
                       {"driverFaultCombinations", combinations.driverFaultCombinations},
                       {"referenceComparisons", combinations.referenceComparisons},
                       {"referenceDisagreements", combinations.referenceDisagreements},
                       {"notInReference", combinations.notInReference},
                       {"spoiledInReference", combinations.spoiledInReference},
                       {"spoiledHereComparisons", combinations.spoiledHereComparisons},
                       {"spoiledHereAgreements", combinations.spoiledHereAgreements},
                       {"childFailures", combinations.childFailures},
                       {"tooSlow", combinations.tooSlow},
                       {"records", records}}},
                     {"keys",
                      {{"seed", keys.seed},
                       {"steps", keys.steps},
                       {"comparisons", keys.comparisons},
                       {"mismatches", keys.mismatches},
                       {"withoutMajority", keys.withoutMajority},
                       {"glErrors", keys.glErrors},
                       {"childFailures", keys.childFailures},
                       {"tooSlow", keys.tooSlow},
                       {"sequences", sequencesJson(keys.sequences)}}}};
    return state.dump() + "\n";
}

// Both sections are built in locals and copied out only when no field failed. A failed read
// therefore leaves the caller's combinations and keys as they were.
bool readValidationState(const std::string& text, ValidationSummary& combinations, KeyValidationSummary& keys,
                         std::string& error)
{
    // Cleared first because the single check at the end takes any text in error as a failure.
    error.clear();
    const std::optional<ReadJson> state = parseJson(text, error);
    if (!state)
        return false;
    FieldReader top(*state, "", error);
    ValidationSummary summary;
    // When top.object returns null for a section, the section is skipped and keeps its defaults.
    if (const ReadJson* found = top.object("combinations")) {
        FieldReader c(*found, "combinations", error);
        c.whole("combinations", summary.combinations);
        c.whole("comparisons", summary.comparisons);
        c.whole("mismatches", summary.mismatches);
        OptionalFields later(c); // absent in older states
        later.whole("withoutMajority", summary.withoutMajority);
        c.whole("glErrors", summary.glErrors);
        c.whole("driverFaultCombinations", summary.driverFaultCombinations);
        c.whole("referenceComparisons", summary.referenceComparisons);
        c.whole("referenceDisagreements", summary.referenceDisagreements);
        c.texts("notInReference", summary.notInReference);
        later.texts("spoiledInReference", summary.spoiledInReference);
        later.whole("spoiledHereComparisons", summary.spoiledHereComparisons);
        later.whole("spoiledHereAgreements", summary.spoiledHereAgreements);
        c.whole("childFailures", summary.childFailures);
        later.whole("tooSlow", summary.tooSlow);
        // records is read with readObjects, while the key sequences below use later.objects. So a
        // state must carry combination records, but may lack sequences.
        readObjects(c, "records", [&](FieldReader& entry) { summary.records.push_back(recordFrom(entry)); });
    }
    KeyValidationSummary keySummary;
    if (const ReadJson* found = top.object("keys")) {
        FieldReader k(*found, "keys", error);
        k.whole("seed", keySummary.seed);
        k.whole("steps", keySummary.steps);
        k.whole("comparisons", keySummary.comparisons);
        k.whole("mismatches", keySummary.mismatches);
        OptionalFields later(k);
        later.whole("withoutMajority", keySummary.withoutMajority);
        k.whole("glErrors", keySummary.glErrors);
        k.whole("childFailures", keySummary.childFailures);
        later.whole("tooSlow", keySummary.tooSlow);
        later.objects("sequences", [&](FieldReader& entry) { keySummary.sequences.push_back(sequenceFrom(entry)); });
    }
    // Faults from any field, in either section, are caught by this one check.
    if (!error.empty())
        return false;
    // Moved only after success, so the outputs are never half filled.
    combinations = std::move(summary);
    keys = std::move(keySummary);
    return true;
}

// Counters are summed and lists appended in the order children finish. For example, 2 mismatches
// so far and a child with 3 give 5, and the child's records follow the earlier ones.
void mergeValidationSummary(const ValidationSummary& child, ValidationSummary& into)
{
    into.combinations += child.combinations;
    into.comparisons += child.comparisons;
    into.mismatches += child.mismatches;
    into.withoutMajority += child.withoutMajority;
    into.glErrors += child.glErrors;
    into.driverFaultCombinations += child.driverFaultCombinations;
    into.referenceComparisons += child.referenceComparisons;
    into.referenceDisagreements += child.referenceDisagreements;
    into.notInReference.insert(into.notInReference.end(), child.notInReference.begin(), child.notInReference.end());
    into.spoiledInReference.insert(into.spoiledInReference.end(), child.spoiledInReference.begin(),
                                   child.spoiledInReference.end());
    into.spoiledHereComparisons += child.spoiledHereComparisons;
    into.spoiledHereAgreements += child.spoiledHereAgreements;
    into.childFailures += child.childFailures;
    into.tooSlow += child.tooSlow;
    into.records.insert(into.records.end(), child.records.begin(), child.records.end());
}

void mergeKeyValidationSummary(const KeyValidationSummary& child, KeyValidationSummary& into)
{
    // The seed is not merged. into keeps the seed it already had, while steps and the other counts
    // add up.
    into.steps += child.steps;
    into.comparisons += child.comparisons;
    into.mismatches += child.mismatches;
    into.withoutMajority += child.withoutMajority;
    into.glErrors += child.glErrors;
    into.childFailures += child.childFailures;
    into.tooSlow += child.tooSlow;
    into.sequences.insert(into.sequences.end(), child.sequences.begin(), child.sequences.end());
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
// runValidation writes notComparedTooSlow followed by " under " and a method name, and any such
// outcome returns true. An outcome such as "matches" returns false.
bool notComparedForSlowness(const std::string& outcome)
{
    return outcome.rfind(notComparedTooSlow, 0) == 0;
}
