/*
 * Tests for CapturedOutput, which takes over std::cout while it lives and gives it back when it is
 * destroyed. Captures nest: an outer one sees only what an inner one let through. str() holds the
 * text not yet taken, takeNew() hands that text over and drops it, and original() reaches wherever
 * cout wrote before the capture began.
 */
#include "platform/CapturedOutput.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// An outer capture stands in for the terminal, so the tests can see what
// reaches it.

TEST(CapturedOutput, KeepsWhatIsWrittenWhileItLivesFromWhereCoutWrote)
{
    // Made first, so it catches "before" and "after" but none of the inner capture's text.
    CapturedOutput terminal;
    std::cout << "before\n";
    {
        CapturedOutput captured;
        std::cout << "first line\nsecond";
        EXPECT_EQ("first line\nsecond", captured.str());
        EXPECT_EQ((std::vector<std::string>{"first line", "second"}), captured.lines());
    }
    std::cout << "after\n";
    // Nothing written while the inner capture lived shows up here, and cout wrote to the outer
    // capture again once the inner one was destroyed.
    EXPECT_EQ("before\nafter\n", terminal.str());
}

TEST(CapturedOutput, TakeNewGivesOnlyWhatCameSinceTheLastCall)
{
    CapturedOutput terminal;
    CapturedOutput captured;
    std::cout << "one\n";
    EXPECT_EQ("one\n", captured.takeNew());
    EXPECT_EQ("", captured.takeNew());
    std::cout << "two\n";
    // After takeNew, str() holds only the later "two\n" and not "one\n": taking the text drops it.
    EXPECT_EQ("two\n", captured.str());
    EXPECT_EQ("two\n", captured.takeNew());
}

TEST(CapturedOutput, OriginalStillReachesWhereCoutWroteBefore)
{
    CapturedOutput terminal;
    CapturedOutput captured;
    // Built on original(), this stream writes past the inner capture into the outer one.
    std::ostream own(captured.original());
    own << "the bench's own line\n";
    std::cout << "a scene's message\n";
    EXPECT_EQ("the bench's own line\n", terminal.str());
    EXPECT_EQ("a scene's message\n", captured.str());
}

} // namespace
