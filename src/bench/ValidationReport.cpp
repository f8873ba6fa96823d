#include "bench/ValidationReport.h"

#include "scenes/SceneSettings.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

json recordJson(const ValidationRecord& record)
{
    json entry{{"test", record.test}, {"name", record.name}, {"outcome", record.outcome}};
    if (!record.driverFault.empty())
        entry["driverFault"] = record.driverFault;
    if (record.outcome == "mismatch") {
        entry["differingPixels"] = record.differingPixels;
        entry["oddOneOut"] = record.oddOneOut;
        if (!record.majority.empty())
            entry["majority"] = record.majority;
    }
    if (!record.referenceOutcome.empty()) {
        entry["reference"] = record.referenceOutcome;
        if (record.referenceOutcome != "not in the reference")
            entry["referenceFailingFraction"] = record.referenceFailingFraction;
    }
    return entry;
}

ValidationRecord recordFrom(const json& entry)
{
    ValidationRecord record;
    record.test = entry.at("test").get<int>();
    record.name = entry.at("name").get<std::string>();
    record.outcome = entry.at("outcome").get<std::string>();
    record.driverFault = entry.value("driverFault", std::string());
    record.differingPixels = entry.value("differingPixels", std::size_t{0});
    // Records written before the methods were judged together have neither.
    record.oddOneOut = entry.value("oddOneOut", false);
    record.majority = entry.value("majority", std::vector<std::string>());
    record.referenceOutcome = entry.value("reference", std::string());
    record.referenceFailingFraction = entry.value("referenceFailingFraction", 0.0);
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
        if (!sequence.outcome.empty())
            entry["outcome"] = sequence.outcome;
        list.push_back(entry);
    }
    return list;
}

std::vector<KeySequenceRecord> sequencesFrom(const json& list)
{
    std::vector<KeySequenceRecord> sequences;
    for (const json& entry : list)
        sequences.push_back({entry.at("test").get<int>(), entry.at("name").get<std::string>(),
                             entry.at("steps").get<int>(), entry.at("mismatches").get<int>(),
                             entry.at("glErrors").get<int>(), entry.value("outcome", std::string())});
    return sequences;
}

json lightingProbeJson(const LightingProbeResult& result)
{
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
    entry["wrongPixels"] = result.wrongPixels();
    entry["pixels"] = pixels;
    return entry;
}

} // namespace

std::string validationJsonText(const ValidationReport& report)
{
    json faults = json::array();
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
          {"crashedOrTimedOut", summary.childFailures}}},
        {"keys",
         {{"seed", report.keys.seed},
          {"steps", report.keys.steps},
          {"comparisons", report.keys.comparisons},
          {"mismatches", report.keys.mismatches},
          {"withoutMajority", report.keys.withoutMajority},
          {"withOpenGLErrors", report.keys.glErrors},
          {"crashedOrTimedOut", report.keys.childFailures},
          {"sequences", sequencesJson(report.keys.sequences)}}},
        {"passed", report.passed},
    };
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
                       {"records", records}}},
                     {"keys",
                      {{"seed", keys.seed},
                       {"steps", keys.steps},
                       {"comparisons", keys.comparisons},
                       {"mismatches", keys.mismatches},
                       {"withoutMajority", keys.withoutMajority},
                       {"glErrors", keys.glErrors},
                       {"childFailures", keys.childFailures},
                       {"sequences", sequencesJson(keys.sequences)}}}};
    return state.dump() + "\n";
}

bool readValidationState(const std::string& text, ValidationSummary& combinations, KeyValidationSummary& keys,
                         std::string& error)
{
    try {
        const json state = json::parse(text);
        const json& c = state.at("combinations");
        ValidationSummary summary;
        summary.combinations = c.at("combinations").get<int>();
        summary.comparisons = c.at("comparisons").get<int>();
        summary.mismatches = c.at("mismatches").get<int>();
        summary.withoutMajority = c.value("withoutMajority", 0); // absent in older states
        summary.glErrors = c.at("glErrors").get<int>();
        summary.driverFaultCombinations = c.at("driverFaultCombinations").get<int>();
        summary.referenceComparisons = c.at("referenceComparisons").get<int>();
        summary.referenceDisagreements = c.at("referenceDisagreements").get<int>();
        summary.notInReference = c.at("notInReference").get<std::vector<std::string>>();
        summary.spoiledInReference = c.value("spoiledInReference", std::vector<std::string>());
        summary.spoiledHereComparisons = c.value("spoiledHereComparisons", 0);
        summary.spoiledHereAgreements = c.value("spoiledHereAgreements", 0);
        summary.childFailures = c.at("childFailures").get<int>();
        for (const json& entry : c.at("records"))
            summary.records.push_back(recordFrom(entry));
        const json& k = state.at("keys");
        KeyValidationSummary keySummary;
        keySummary.seed = k.at("seed").get<std::uint32_t>();
        keySummary.steps = k.at("steps").get<int>();
        keySummary.comparisons = k.at("comparisons").get<int>();
        keySummary.mismatches = k.at("mismatches").get<int>();
        keySummary.withoutMajority = k.value("withoutMajority", 0);
        keySummary.glErrors = k.at("glErrors").get<int>();
        keySummary.childFailures = k.at("childFailures").get<int>();
        keySummary.sequences = sequencesFrom(k.value("sequences", json::array()));
        combinations = std::move(summary);
        keys = keySummary;
        return true;
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
}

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
    into.records.insert(into.records.end(), child.records.begin(), child.records.end());
}

void mergeKeyValidationSummary(const KeyValidationSummary& child, KeyValidationSummary& into)
{
    into.steps += child.steps;
    into.comparisons += child.comparisons;
    into.mismatches += child.mismatches;
    into.withoutMajority += child.withoutMajority;
    into.glErrors += child.glErrors;
    into.childFailures += child.childFailures;
    into.sequences.insert(into.sequences.end(), child.sequences.begin(), child.sequences.end());
}
