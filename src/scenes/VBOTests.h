#pragma once
// Test 1, "VBO Tests": a cube in vertex buffer objects drawn through
// glDrawArrays, glDrawElements or glDrawRangeElements.

#include "app/TestInterface.h"
#include "scenes/InformationOverlay.h"

#include <cstdint>
#include <vector>

// What the overlay and the key messages read, apart from GL.
struct VBOTestsState {
    int useVSynch = 1;
    int autoRotate = 0;
    bool whiteBackground = true;
    int wireframe = 0;
    int showUIInformation = 1;
    int currentVBOTest = DRAW_ARRAYS;
};

// The overlay lines in drawing order, all at the left edge.
std::vector<OverlayLine> vboOverlayLines(const VBOTestsState& state, int screenHeight);

class VBOTests : public TestInterface {
public:
    VBOTests(SceneHost& host, int screenWidth, int screenHeight, bool useMultisample);
    ~VBOTests() override;

    void renderScene() override;
    void changeSize(int width, int height) override;
    void keyboard(unsigned char key, int x, int y) override;
    void specialKeys(int key, int x, int y) override;
    void closeFunc() override;

    int currentVBOTest = DRAW_ARRAYS;
    GLuint vertexBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint colorBuffer = 0;
    GLuint indexBuffer = 0;
    float* vertices = nullptr;
    float* normals = nullptr;
    float* texCoords = nullptr;
    float* colors = nullptr;
    std::uint8_t* indices = nullptr;

private:
    void createBuffers();
    void drawOverlay();
    VBOTestsState overlayState() const;
};
