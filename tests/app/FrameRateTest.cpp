#include "app/FrameTiming.h"

#include <gtest/gtest.h>

TEST(FrameRate, TextHasOneDecimal)
{
    EXPECT_EQ("60.0 FPS", frameRateText(60));
    EXPECT_EQ("30.0 FPS", frameRateText(30));
    EXPECT_EQ("0.0 FPS", frameRateText(0));
    EXPECT_EQ("1234.0 FPS", frameRateText(1234));
}

TEST(FrameRate, FirstFrameClosesAnIntervalOf60)
{
    FrameRateCounter counter;
    counter.performanceFrequency = 1000000000;
    std::int64_t now = 5000000000; // any counter value past one second
    EXPECT_TRUE(countFrame(counter, now, [&] { return now + 7; }));
    EXPECT_EQ(std::string("60.0 FPS") + '\0', counter.fpsText);
    EXPECT_EQ(9u, counter.fpsText.size());
    EXPECT_EQ(0, counter.framesCounted);
    // The next interval starts at the second counter read, not the frame's.
    EXPECT_EQ(now + 7, counter.fpsStartCounter);
    // 1536-wide window: the text starts 81 pixels from the right edge.
    EXPECT_EQ(1455, frameRateTextX(1536, counter.fpsText.size()));
}

TEST(FrameRate, RateIsTheFrameCountOfTheInterval)
{
    FrameRateCounter counter;
    counter.performanceFrequency = 1000; // millisecond ticks
    counter.framesCounted = 0;
    counter.fpsStartCounter = 0;
    // 45 frames over 1.5 s still read 45.0, and nothing closes before 1 s.
    for (int frame = 1; frame < 45; ++frame)
        EXPECT_FALSE(countFrame(counter, frame * 22, [] { return 0; })) << frame;
    EXPECT_TRUE(countFrame(counter, 1500, [] { return 1500; }));
    EXPECT_EQ(std::string("45.0 FPS") + '\0', counter.fpsText);
}
