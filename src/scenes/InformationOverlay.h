#pragma once
// The information overlay of the scenes: which text lines to draw where, as
// a pure function of the settings and statistics, and the thin drawing that
// puts them on screen inside TestInterface::drawCachedOverlay.

#include "app/ViewSettings.h"
#include "scenes/SceneSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OpenGLDriverInfo;
class SceneHost;

// One line of overlay text at window position (x, y), origin lower left.
struct OverlayLine {
    int x = 0;
    int y = 0;
    std::string text;

    bool operator==(const OverlayLine& other) const { return x == other.x && y == other.y && text == other.text; }
    bool operator!=(const OverlayLine& other) const { return !(*this == other); }
};

// What the scenes count and measure, as last stored when the overlay compiles.
struct OverlayStatistics {
    // Super Quadrics Tests: values (not vertices) in the vertices array, 3 per vertex.
    std::size_t vertexValueCount = 0;
    // Model Loader Tests: totals of the loaded models.
    std::int32_t totalFaces = 0;
    std::int32_t totalVertices = 0;
    // The current video memory figure, videoMemoryMegabytes(driverInfo).
    int videoMemoryMegabytes = 0;
};

// Megabytes of video memory the driver last reported: currently available
// memory on NVIDIA, the largest free VBO block on AMD/ATI, 0 elsewhere. The
// scenes store the same figure in gpuMemoryMegabytes at every rebuild.
int videoMemoryMegabytes(const OpenGLDriverInfo& info);

// "<m> Mb VRAM", or the no-information text when m is 0.
std::string videoMemoryText(int megabytes);

// Model Loader Tests' name of an adaptive tessellation mode for the overlay.
const char* adaptiveTessellationMetricName(int currentAdaptiveTesselationMode);

// All lines of a scene's overlay in drawing order for a window of
// screenWidth x screenHeight (48 lines for Super Quadrics, 44 for Model Loader).
std::vector<OverlayLine> informationOverlayLines(SceneKind kind, int screenWidth, int screenHeight,
                                                 const ViewSettings& view, const SceneSettings& settings,
                                                 const SceneCapabilities& capabilities,
                                                 const OverlayStatistics& statistics);

// Overlay text colour: black on a white background, white on a black one.
const float* overlayTextColour(bool whiteBackground);

// Draws the lines with the bitmap font in the background's text colour; the
// caller sets up the window projection (drawCachedOverlay does).
void drawOverlayLines(SceneHost& host, const std::vector<OverlayLine>& lines, bool whiteBackground);
