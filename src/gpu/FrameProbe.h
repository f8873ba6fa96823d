#pragma once
// What a scene reports while it draws a frame: where the frame starts and
// ends and where each of its passes starts and ends, so that a measuring
// tool can take GPU timestamps at those points. The passes of a frame never
// overlap and each is drawn at most once. A scene without a probe makes no
// call at all, so the interactive program's OpenGL calls stay as they are.

#include <cstddef>

enum class FramePass { Environment, Scene, Outline, MotionBlur, Overlay };

constexpr std::size_t framePassCount = 5;

constexpr std::size_t framePassIndex(FramePass pass)
{
    return static_cast<std::size_t>(pass);
}

// "environment", "scene", "outline", "motion blur", "overlay".
constexpr const char* framePassName(FramePass pass)
{
    constexpr const char* names[framePassCount] = {"environment", "scene", "outline", "motion blur", "overlay"};
    return names[framePassIndex(pass)];
}

class FrameProbe {
public:
    virtual ~FrameProbe() = default;

    virtual void beginFrame() = 0;
    virtual void beginPass(FramePass pass) = 0;
    virtual void endPass(FramePass pass) = 0;
    virtual void endFrame() = 0;
};
