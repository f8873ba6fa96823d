#pragma once
// Which of the methods that drew one settings agree, and which is the odd
// one: a picture most methods drew is taken as right, so that a fault in
// the first method is not blamed on the others. Plain data, no pictures:
// the caller says which methods drew identical pictures.

#include <cstddef>
#include <optional>
#include <vector>

struct MethodAgreement {
    // The methods (their positions in the input) by picture: each group in
    // input order, the groups in the order of their first method.
    std::vector<std::vector<std::size_t>> groups;
    // The group that holds more than half of the methods, if one does.
    std::optional<std::size_t> majority;
    // The methods outside the majority, in input order; none without one.
    std::vector<std::size_t> oddOnes;

    bool allAgree() const { return groups.size() <= 1; }
    // The fewest methods that must have drawn wrongly: those outside one of
    // the largest groups. With a majority, the odd ones.
    std::size_t mismatches() const;
};

// pictures[i] names method i's picture: equal names, identical pictures
// (a file it was kept in, an index among the distinct pictures).
MethodAgreement judgeMethods(const std::vector<std::size_t>& pictures);
