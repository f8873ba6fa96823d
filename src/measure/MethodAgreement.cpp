/*
 * Sorts the methods into groups by the picture they drew, finding each picture by a linear search
 * over those seen so far. It then names the group holding more than half of the methods, if any,
 * and lists every method outside it.
 */
#include "measure/MethodAgreement.h"

#include <algorithm>

std::size_t MethodAgreement::mismatches() const
{
    std::size_t methods = 0;
    std::size_t largest = 0;
    for (const std::vector<std::size_t>& group : groups) {
        methods += group.size();
        largest = std::max(largest, group.size());
    }
    // Example: group sizes 3, 1 and 1 give 5 - 3 = 2. With no groups both counts stay 0, so the
    // result is 0.
    return methods - largest;
}

MethodAgreement judgeMethods(const std::vector<std::size_t>& pictures)
{
    MethodAgreement agreement;
    std::vector<std::size_t> groupPicture;
    for (std::size_t method = 0; method < pictures.size(); ++method) {
        const auto known = std::find(groupPicture.begin(), groupPicture.end(), pictures[method]);
        if (known == groupPicture.end()) {
            groupPicture.push_back(pictures[method]);
            agreement.groups.push_back({method});
        } else {
            agreement.groups[static_cast<std::size_t>(known - groupPicture.begin())].push_back(method);
        }
    }
    // At most one group can hold more than half, so at most one assignment happens; with groups of
    // 2 and 2 out of 4, none does.
    for (std::size_t group = 0; group < agreement.groups.size(); ++group)
        if (2 * agreement.groups[group].size() > pictures.size())
            agreement.majority = group;
    if (!agreement.majority)
        return agreement;
    for (std::size_t method = 0; method < pictures.size(); ++method)
        if (pictures[method] != groupPicture[*agreement.majority])
            agreement.oddOnes.push_back(method);
    return agreement;
}
