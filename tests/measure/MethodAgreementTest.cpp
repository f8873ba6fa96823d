/*
 * Checks judgeMethods, which groups methods by the picture each drew. Each case gives one picture
 * id per method and expects the groups in order of first appearance, with members ascending, the
 * majority group, the odd methods outside it, the mismatch count and whether all agree.
 */
#include "measure/MethodAgreement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Methods = std::vector<std::size_t>;

} // namespace

TEST(MethodAgreement, GroupsIdenticalPicturesAndNamesTheOddOnes)
{
    const struct {
        const char* name;
        Methods pictures; // method i drew picture pictures[i]
        std::vector<Methods> groups;
        // Index into groups, set only when more than half the methods share a picture: 2 of 4 is
        // not enough.
        std::optional<std::size_t> majority;
        Methods oddOnes;
        // Methods outside the largest group, majority or not: 2-2-1 gives 5 - 2 = 3.
        std::size_t mismatches;
    } cases[] = {
        {"all agree", {5, 5, 5, 5, 5}, {{0, 1, 2, 3, 4}}, 0, {}, 0},
        {"the first is odd", {7, 3, 3, 3, 3}, {{0}, {1, 2, 3, 4}}, 1, {0}, 1},
        {"the last is odd", {3, 3, 3, 3, 7}, {{0, 1, 2, 3}, {4}}, 0, {4}, 1},
        {"two odd of five", {1, 2, 1, 1, 3}, {{0, 2, 3}, {1}, {4}}, 0, {1, 4}, 2},
        {"two odd of five drew the same", {1, 2, 2, 1, 1}, {{0, 3, 4}, {1, 2}}, 0, {1, 2}, 2},
        {"2-2-1: no majority", {1, 1, 2, 2, 3}, {{0, 1}, {2, 3}, {4}}, std::nullopt, {}, 3},
        {"2-2 of four: half is no majority", {1, 2, 2, 1}, {{0, 3}, {1, 2}}, std::nullopt, {}, 2},
        {"all different", {1, 2, 3, 4, 5}, {{0}, {1}, {2}, {3}, {4}}, std::nullopt, {}, 4},
        {"only two methods that differ", {1, 2}, {{0}, {1}}, std::nullopt, {}, 1},
        {"only two methods that agree", {4, 4}, {{0, 1}}, 0, {}, 0},
        {"one method alone", {9}, {{0}}, 0, {}, 0},
        {"no method", {}, {}, std::nullopt, {}, 0},
    };
    for (const auto& c : cases) {
        const MethodAgreement agreement = judgeMethods(c.pictures);
        EXPECT_EQ(c.groups, agreement.groups) << c.name;
        EXPECT_EQ(c.majority, agreement.majority) << c.name;
        EXPECT_EQ(c.oddOnes, agreement.oddOnes) << c.name;
        EXPECT_EQ(c.mismatches, agreement.mismatches()) << c.name;
        // With no method or a single method there is at most one group, so both count as agreeing.
        EXPECT_EQ(c.groups.size() <= 1, agreement.allAgree()) << c.name;
    }
}
