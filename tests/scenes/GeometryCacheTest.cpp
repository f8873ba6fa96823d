// The cache's decision to compile a list or upload buffers before a draw,
// as plain data: a fault here shows as a stale picture only in the one
// method and state that meets it.

#include "scenes/GeometryCache.h"

#include <gtest/gtest.h>

namespace {

const ListContent plain{0, false, false, -1};

HeldList held(bool compiled, bool refused, const ListContent& content)
{
    HeldList list;
    list.compiled = compiled;
    list.refused = refused;
    list.content = content;
    return list;
}

TEST(GeometryCache, AListIsStaleWhenMissingOrRecordingOtherContentUnlessRefused)
{
    const struct {
        const char* name;
        HeldList held;
        ListContent asked;
        bool stale;
    } cases[] = {
        {"none compiled yet", held(false, false, plain), plain, true},
        {"the same content", held(true, false, plain), plain, false},
        {"other colours", held(true, false, plain), {2, false, false, -1}, true},
        {"white instead of none", held(true, false, plain), {1, false, false, -1}, true},
        {"tessellated now", held(true, false, plain), {0, true, false, -1}, true},
        {"no longer tessellated", held(true, false, {0, true, false, -1}), plain, true},
        {"a geometry stage now", held(true, false, plain), {0, false, true, -1}, true},
        {"program switches now", held(true, false, plain), {0, false, false, 0}, true},
        {"another mode's program switches", held(true, false, {0, true, false, 1}), {0, true, false, 2}, true},
        {"everything recorded, the same", held(true, false, {2, true, true, 3}), {2, true, true, 3}, false},
        {"refused, none compiled", held(false, true, plain), plain, false},
        {"refused, other content asked", held(false, true, plain), {2, true, true, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stale, listIsStale(c.held, c.asked)) << c.name;
}

TEST(GeometryCache, BuffersAreStaleWhenNoneAreHeldForCornersUnlessRefused)
{
    const struct {
        const char* name;
        bool held;
        bool refused;
        std::size_t corners;
        bool stale;
    } cases[] = {
        {"none held", false, false, 648, true},
        {"held", true, false, 648, false},
        {"none held, no corners", false, false, 0, false},
        {"refused", false, true, 648, false},
        {"one corner", false, false, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stale, buffersAreStale(c.held, c.refused, c.corners)) << c.name;
}

} // namespace
