#pragma once
// Frame-rate text and bitmap text drawing.

#include <cstddef>
#include <cstdint>
#include <string>

class SceneHost;

// One line of the host's 9 x 15 bitmap font at window position (x, y) in
// the current 2D projection. Leaves GL_TEXTURE_2D enabled, as every caller
// expects after the call.
void drawBitmapText(SceneHost& host, const char* text, int x, int y, const float colour[4]);

// The visible frame-rate text: the frame count with one decimal, " FPS".
std::string frameRateText(int framesCounted);

// The frame-rate counter's interval state, one per scene.
struct FrameRateCounter {
    std::int64_t performanceFrequency = 1;
    std::int64_t fpsStartCounter = 0;
    std::int64_t fpsCurrentCounter = 0;
    double fpsStartTimeUs = 0.0;
    double fpsCurrentTimeUs = 0.0;
    // 59 so that the very first frame closes an interval and prints 60.
    int framesCounted = 59;
    // Stored with one terminating zero as part of its length; its length
    // places the text in the top-right corner.
    std::string fpsText;
};

// Counts one frame read at counterNow. When at least a second has passed
// since the interval started, stores the new text, starts the next interval
// at the counter value readAgain() gives and returns true.
template <class Counter, class ReadCounter>
bool countFrame(Counter& counter, std::int64_t counterNow, ReadCounter readAgain)
{
    counter.fpsCurrentCounter = counterNow;
    const double k = 1000000.0 / static_cast<double>(counter.performanceFrequency);
    counter.fpsStartTimeUs = static_cast<double>(counter.fpsStartCounter) * k;
    counter.fpsCurrentTimeUs = static_cast<double>(counter.fpsCurrentCounter) * k;
    counter.framesCounted += 1;
    if ((counter.fpsCurrentTimeUs - counter.fpsStartTimeUs) * 0.000001 < 1.0)
        return false;
    counter.fpsText = frameRateText(counter.framesCounted);
    counter.fpsText.push_back('\0');
    counter.framesCounted = 0;
    counter.fpsStartCounter = readAgain();
    return true;
}

// x of the frame-rate text: 9 pixels per stored character from the right.
inline int frameRateTextX(int screenWidth, std::size_t storedLength)
{
    return screenWidth - 9 * static_cast<int>(storedLength);
}
