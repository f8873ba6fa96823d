/*
 * Builds the error line for the first entry point with a null address. The line names the highest
 * core version among all the listed entries.
 */
#include "gpu/EntryPointCheck.h"

#include <algorithm>

std::optional<std::string> missingEntryPointMessage(const std::vector<EntryPoint>& needed, const std::string& testName)
{
    const auto missing
        = std::find_if(needed.begin(), needed.end(), [](const EntryPoint& entry) { return entry.address == nullptr; });
    if (missing == needed.end())
        return std::nullopt;
    // The maximum is taken over the whole list, not just the missing entries: entries core in 2.0,
    // 3.3 and 3.1 give 3.3. The list is never empty here, since a missing entry was found.
    const auto newest = std::max_element(needed.begin(), needed.end(), [](const EntryPoint& a, const EntryPoint& b) {
        return a.coreMajor != b.coreMajor ? a.coreMajor < b.coreMajor : a.coreMinor < b.coreMinor;
    });
    return "OpenGL entry point " + std::string(missing->name) + " is missing: this driver is too old for the "
           + testName + " (OpenGL " + std::to_string(newest->coreMajor) + "." + std::to_string(newest->coreMinor)
           + " or later needed)";
}
