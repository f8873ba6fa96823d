#include "bench/ValidationReport.h"

#include <nlohmann/json.hpp>

std::string validationJsonText(const ValidationReport& report)
{
    using nlohmann::json;
    json faults = json::array();
    for (const FaultCheck& check : report.faults)
        faults.push_back({{"name", check.fault->name},
                          {"cause", check.fault->cause},
                          {"checked", check.detection.ran},
                          {"present", check.detection.present},
                          {"detail", check.detection.detail},
                          {"seconds", check.seconds}});
    json combinations = json::array();
    for (const ValidationRecord& record : report.combinations.records) {
        json entry{{"test", record.test}, {"name", record.name}, {"outcome", record.outcome}};
        if (!record.driverFault.empty())
            entry["driverFault"] = record.driverFault;
        if (record.outcome == "mismatch")
            entry["differingPixels"] = record.differingPixels;
        if (!record.referenceOutcome.empty()) {
            entry["reference"] = record.referenceOutcome;
            if (record.referenceOutcome != "not in the reference")
                entry["referenceFailingFraction"] = record.referenceFailingFraction;
        }
        combinations.push_back(entry);
    }
    const ValidationSummary& summary = report.combinations;
    json document{
        {"renderer", report.renderer},
        {"version", report.version},
        {"driverFaults", faults},
        {"combinations", combinations},
        {"summary",
         {{"combinations", summary.combinations},
          {"comparisons", summary.comparisons},
          {"mismatches", summary.mismatches},
          {"driverFaultCombinations", summary.driverFaultCombinations},
          {"withOpenGLErrors", summary.glErrors}}},
        {"keys",
         {{"seed", report.keys.seed},
          {"steps", report.keys.steps},
          {"comparisons", report.keys.comparisons},
          {"mismatches", report.keys.mismatches},
          {"withOpenGLErrors", report.keys.glErrors}}},
        {"passed", report.passed},
    };
    if (!report.referenceDriver.empty())
        document["reference"] = {{"driver", report.referenceDriver},
                                 {"renderer", report.referenceRenderer},
                                 {"run", report.referenceRun},
                                 {"seconds", report.referenceSeconds},
                                 {"comparisons", summary.referenceComparisons},
                                 {"disagreements", summary.referenceDisagreements},
                                 {"notInReference", summary.notInReference}};
    return document.dump(2) + "\n";
}
