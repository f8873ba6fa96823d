/*
 * Draws test 1, a cube held in five buffer objects and drawn through one of three paths, with its
 * overlay text and keys. The constructor copies the cube arrays to the heap and uploads them. Each
 * renderScene binds the buffers to the client arrays, issues the chosen draw and unbinds, then
 * draws the overlay and FPS and presents. closeFunc deletes the buffers and heap arrays and nulls
 * them, so a later destructor frees nothing twice.
 */
#include "scenes/VBOTests.h"

#include "app/FrameTiming.h"
#include "app/SceneHost.h"
#include "gpu/DrawCounters.h"
#include "gpu/SwapInterval.h"
#include "platform/Platform.h"
#include "platform/TextFormat.h"
#include "scenes/CubeGeometry.h"
#include "scenes/SceneKeys.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// Buffer offsets are passed where the fixed pipeline expects pointers.
const GLvoid* bufferOffset(std::size_t offset)
{
    // With a buffer bound to the target, the fixed-function pointer calls read this as a byte
    // offset into it.
    return reinterpret_cast<const GLvoid*>(offset);
}

template <std::size_t N, class T> T* copyToHeap(const std::array<T, N>& source)
{
    // The copy is owned by the caller and freed with delete[].
    T* target = new T[N];
    std::copy(source.begin(), source.end(), target);
    return target;
}

} // namespace

namespace {

// The cube's key for a command, as its overlay lines name it.
std::string cubeKey(const std::vector<SceneKeyRow>& rows, const char* command)
{
    // A command the cube table lacks throws, so the overlay cannot be built with a missing key
    // row.
    const SceneKeyRow* row = findKeyRow(rows, command);
    if (row == nullptr)
        throw std::logic_error(std::string("the cube has no key for ") + command);
    return overlayKeyName(*row);
}

} // namespace

std::vector<OverlayLine> vboOverlayLines(const VBOTestsState& state, int screenHeight)
{
    // Out-of-range values index the three names at the nearest end, so 5 prints
    // DRAW_RANGE_ELEMENTS.
    const int path = std::clamp(state.currentVBOTest, 0, 2);
    const std::vector<SceneKeyRow> keys = cubeKeyRows();
    const auto press = [&](const char* command) { return "Press '" + cubeKey(keys, command) + "' key to "; };
    // Status lines hang from the top, 15 pixels apart; key hints sit at fixed heights from 85 down
    // to 10, and each names the state a press would switch to.
    return {
        {1, screenHeight - 15, "VBO: on"},
        {1, screenHeight - 30, std::string("VSynch: ") + onOffText(state.useVSynch)},
        {1, screenHeight - 45, std::string("AutoRotate: ") + onOffText(state.autoRotate)},
        {1, screenHeight - 60, std::string("currentVBOTest: ") + vboTestPathNames[path]},
        {1, 85, press("background") + "toggle " + (state.whiteBackground ? "Black" : "White") + " background."},
        {1, 70, press("wireframe") + "toggle Wireframe " + (state.wireframe ? "off." : "on.")},
        {1, 55, press("auto-rotate") + "toggle AutoRotate on/off."},
        {1, 40, press("camera reset") + "reset the camera."},
        {1, 25, press("vsync") + "toggle VSynch on/off."},
        {1, 10,
         press("ui information") + "toggle UI Information Display " + (state.showUIInformation ? "off." : "on.")},
    };
}

VBOTests::VBOTests(SceneHost& host, int screenWidth, int screenHeight, bool useMultisample)
    : TestInterface(host, screenWidth, screenHeight, "", "", "", "", "", useMultisample)
{
    const CubeArrays cube = makeCubeArrays();
    vertices = copyToHeap(cube.vertices);
    normals = copyToHeap(cube.normals);
    texCoords = copyToHeap(cube.texCoords);
    colors = copyToHeap(cube.colors);
    indices = copyToHeap(cube.indices);
    // Needs the current context; the heap copies stay for closeFunc to free.
    createBuffers();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
}

VBOTests::~VBOTests()
{
    // Normally freed by closeFunc; covers a scene deleted without a window
    // close (the host arrays only, the context may be gone).
    delete[] indices;
    delete[] colors;
    delete[] texCoords;
    delete[] normals;
    delete[] vertices;
}

void VBOTests::createBuffers()
{
    // Each buffer is generated, bound and filled once with GL_STATIC_DRAW, and counted as one
    // state change plus its bytes.
    const auto upload = [](GLenum target, GLuint& buffer, GLsizeiptr bytes, const void* data) {
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        glBufferData(target, bytes, data, GL_STATIC_DRAW);
        countStateChange();
        countUploadedBytes(static_cast<std::size_t>(bytes));
    };
    // 72 floats are 24 corners of 3 components and 48 are 24 corners of 2; the 36 index bytes are
    // 36 unsigned-byte indices.
    upload(GL_ARRAY_BUFFER, vertexBuffer, 72 * sizeof(float), vertices);
    upload(GL_ARRAY_BUFFER, normalBuffer, 72 * sizeof(float), normals);
    upload(GL_ARRAY_BUFFER, texCoordBuffer, 48 * sizeof(float), texCoords);
    upload(GL_ARRAY_BUFFER, colorBuffer, 72 * sizeof(float), colors);
    upload(GL_ELEMENT_ARRAY_BUFFER, indexBuffer, 36, indices);
    // Both targets are unbound, so later pointer calls are not taken as offsets into the cube's
    // buffers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    countStateChanges(2);
}

VBOTestsState VBOTests::overlayState() const
{
    VBOTestsState state;
    state.useVSynch = useVSynch;
    state.autoRotate = autoRotate;
    state.whiteBackground = whiteBackground;
    state.wireframe = wireframe;
    state.showUIInformation = showUIInformation;
    state.currentVBOTest = currentVBOTest;
    return state;
}

void VBOTests::renderScene()
{
    markFrameBegin();
    if (autoRotate) {
        // Both camera angles advance by 1 each frame while auto-rotation is on.
        cameraAngleX += 1.0;
        cameraAngleY += 1.0;
    }
    // Reapplied every frame, so a VSync toggle takes effect on the next frame.
    if (swapIntervalSupported())
        setSwapInterval(useVSynch);
    markPassBegin(FramePass::Scene);
    if (whiteBackground)
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    else
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Line mode is set before the clear and restored to fill after the draw.
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // The range path draws single faces, so both sides must stay visible.
    if (currentVBOTest != DRAW_RANGE_ELEMENTS) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }

    glPushMatrix();
    applyCameraTransform();

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Each pointer call records the buffer bound at that moment, so every bind must come before
    // its pointer call.
    glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, bufferOffset(0));
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_FLOAT, 0, bufferOffset(0));
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glColorPointer(3, GL_FLOAT, 0, bufferOffset(0));
    if (currentVBOTest != DRAW_ARRAYS)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Four array buffers, and the index buffer where the path reads it.
    countStateChanges(currentVBOTest != DRAW_ARRAYS ? 5 : 4);

    switch (currentVBOTest) {
    case DRAW_ARRAYS:
        // 24 vertices make 6 quads, one per face, read in order without indices.
        glDrawArrays(GL_QUADS, 0, 24);
        countDrawCall();
        break;
    case DRAW_ELEMENTS:
        glDrawElements(GL_TRIANGLES, cubeIndexCount, GL_UNSIGNED_BYTE, bufferOffset(0));
        countDrawCall();
        break;
    case DRAW_RANGE_ELEMENTS:
        // Indices here are limited to the range 0..12, and only cubeRangeIndexCount of them are
        // read.
        glDrawRangeElements(GL_TRIANGLES, 0, 12, cubeRangeIndexCount, GL_UNSIGNED_BYTE, bufferOffset(0));
        countDrawCall();
        break;
    default:
        break;
    }

    // Unbinding mirrors the binds: the index buffer is unbound only where it was bound.
    if (currentVBOTest != DRAW_ARRAYS)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    countStateChanges(currentVBOTest != DRAW_ARRAYS ? 2 : 1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPopMatrix();
    markPassEnd(FramePass::Scene);

    if (showUIInformation) {
        markPassBegin(FramePass::Overlay);
        drawOverlay();
        markPassEnd(FramePass::Overlay);
    }

    static const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    updateAndDrawFps(red, yellow);

    markFrameEnd();
    // glFinish waits for the GL work to complete before the frame is presented.
    glFlush();
    glFinish();
    presentFrame();

    // Errors are printed, not raised; only one pending error flag is read and printed per frame.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cout << "renderScene() glGetError() returned: " << gluErrorString(error) << std::endl;
}

void VBOTests::drawOverlay()
{
    drawCachedOverlay(
        [this] { drawOverlayLines(host, vboOverlayLines(overlayState(), screenHeight), whiteBackground); });
}

void VBOTests::changeSize(int width, int height)
{
    // A zero height becomes 1, which keeps the aspect ratio division finite.
    if (height == 0)
        height = 1;
    screenWidth = width;
    screenHeight = height;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    std::cout << "New screenWidth: " << width << std::endl << "New screenHeight: " << height << std::endl << std::endl;
    if (swapIntervalSupported())
        setSwapInterval(useVSynch);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    // The far plane is FLT_MAX widened to double: effectively unbounded.
    gluPerspective(45.0, aspect, 0.1, static_cast<double>(3.402823e38f));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye sits at z 5 looking toward z -1, with y up.
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);

    glFlush();
    glFinish();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cout << "changeSize() glGetError() returned: " << gluErrorString(error) << std::endl;
}

void VBOTests::keyboard(unsigned char key, int, int)
{
    // The shared cube key rules change this scene's state, and a quit outcome leaves the main
    // loop.
    const KeyOutcome outcome = applyCubeKey(*this, currentVBOTest, key);
    writeKeyMessage(std::cout, outcome);
    if (outcome.leaveMainLoop)
        host.leaveMainLoop();
}

void VBOTests::specialKeys(int key, int, int)
{
    // Special keys report a message but never leave the loop.
    writeKeyMessage(std::cout, applyCubeSpecialKey(*this, currentVBOTest, key));
}

void VBOTests::closeFunc()
{
    const GLuint buffers[5] = {indexBuffer, colorBuffer, texCoordBuffer, normalBuffer, vertexBuffer};
    for (GLuint buffer : buffers) {
        // Only created buffers are deleted; zeroing them afterwards makes a second close delete
        // nothing.
        if (buffer != 0)
            glDeleteBuffers(1, &buffer);
    }
    indexBuffer = colorBuffer = texCoordBuffer = normalBuffer = vertexBuffer = 0;
    // Each pointer is nulled after delete[], so the destructor's delete[] on it does nothing.
    delete[] indices;
    indices = nullptr;
    delete[] colors;
    colors = nullptr;
    delete[] texCoords;
    texCoords = nullptr;
    delete[] normals;
    normals = nullptr;
    delete[] vertices;
    vertices = nullptr;
    releaseCommonResources();
}
