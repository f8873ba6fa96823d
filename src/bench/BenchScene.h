#pragma once
// One scene hosted for the bench in the current window and context: opened
// from the state the context had before, driven through its own keys and
// mouse handler, and closed again. The sweep times its frames; the
// validations read them back.

#include "bench/BenchCombinations.h"
#include "measure/BenchOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FrameComposition;
class SceneHost;
class TestInterface;
class VBOTests;

class BenchScene {
public:
    BenchScene(SceneHost& host, int width, int height, const BenchOptions& options);
    ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    enum class Purpose {
        Sweep, // vertical sync off
        Validation, // also the overlay off, the animation held, frames read back
    };
    void open(int test, Purpose purpose);
    void close();

    TestInterface& scene() const { return *current; }
    // The large scenes' drawing and settings; null for the cube.
    FrameComposition* composition() const { return frameComposition; }
    bool isCube() const { return cube != nullptr; }
    int test() const { return openTest; }

    void press(const BenchKey& key);
    void press(const std::string& command);
    // Sets the combination through the scene's keys (and, for a turned
    // cube, a drag of its mouse), and takes its keys back.
    void enter(const BenchCombination& combination);
    void leave(const BenchCombination& combination);
    // Whether the scene's state is the combination's: it refuses keys its
    // driver cannot follow.
    bool reached(const BenchCombination& combination) const;
    double trianglesPerFrame(const BenchCombination& combination) const;

    std::uint8_t backgroundLevel() const;
    // The frame as the validation compares it: RGBA with the frame-rate
    // rows set to the background.
    std::vector<std::uint8_t> readFrame() const;
    // The frame as the scene presents it, overlay and all, alpha opaque.
    std::vector<std::uint8_t> readScreenshot() const;

    // Validation: draws two frames and keeps the second in frame, so that
    // rebuilds and one-off passes are behind it.
    void drawTwice();
    std::vector<std::uint8_t> frame;

    SceneHost& host;
    const int width;
    const int height;
    const BenchOptions& options;

private:
    std::unique_ptr<TestInterface> current;
    FrameComposition* frameComposition = nullptr;
    VBOTests* cube = nullptr;
    int openTest = 0;
    bool frameWanted = false;
};

// Safe file-name part from a combination name: letters, digits, '-' and
// '_' kept, runs of anything else become one '_'.
std::string fileNamePart(const std::string& name);

// OUTPUT/testN-NAME: where the images of a disagreement are written.
std::string imageStemFor(const std::string& outputDirectory, int test, const std::string& name);
