/*
 * Checks missingEntryPointMessage. It returns nothing when every listed entry point has an
 * address. Otherwise it names the first missing one in list order, together with the highest
 * version that any entry in the list requires, for the named feature.
 */
#include "gpu/EntryPointCheck.h"

#include <gtest/gtest.h>

namespace {

// Stands in for any function GLEW found.
void present() {}

// The address of a real function is never null, so entries using it count as present.
const auto found = entryPointAddress(&present);

// Each entry is name, address, major, minor. The version in a message is the highest over the
// whole list, present entries included. Minor numbers compare as integers, so 1.10 beats 1.2.
TEST(EntryPointCheck, NamesTheFirstMissingOneAndTheVersionTheListNeeds)
{
    const struct {
        const char* name;
        std::vector<EntryPoint> needed;
        std::optional<std::string> expected;
    } cases[] = {
        {"all present", {{"glGenBuffers", found, 1, 5}, {"glCreateProgram", found, 2, 0}}, std::nullopt},
        {"an empty list", {}, std::nullopt},
        {"the buffer entry points of a 1.4 driver",
         {{"glGenBuffers", nullptr, 1, 5}, {"glBindBuffer", nullptr, 1, 5}},
         "OpenGL entry point glGenBuffers is missing: this driver is too old for the VBO Tests (OpenGL 1.5 or later "
         "needed)"},
        {"the first missing one, the newest version of all",
         {{"glActiveTexture", found, 1, 3},
          {"glGenBuffers", found, 1, 5},
          {"glCreateProgram", nullptr, 2, 0},
          {"glUseProgram", nullptr, 2, 0}},
         "OpenGL entry point glCreateProgram is missing: this driver is too old for the VBO Tests (OpenGL 2.0 or later "
         "needed)"},
        {"minor versions compare as numbers",
         {{"glDrawRangeElements", nullptr, 1, 2}, {"glGenBuffers", found, 1, 10}},
         "OpenGL entry point glDrawRangeElements is missing: this driver is too old for the VBO Tests (OpenGL 1.10 or "
         "later needed)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, missingEntryPointMessage(c.needed, "VBO Tests")) << c.name;
}

} // namespace
