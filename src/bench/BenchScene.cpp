#include "bench/BenchScene.h"

#include "bench/CubeViews.h"
#include "app/SceneHost.h"
#include "gpu/FrameReadBack.h"
#include "platform/DefaultFileNames.h"
#include "scenes/CubeGeometry.h"
#include "scenes/FrameComposition.h"
#include "scenes/SceneRegistry.h"
#include "scenes/VBOTests.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

// The frame-rate text is drawn in the top rows whatever the settings; it
// differs between frames, so those rows stay out of the comparison.
constexpr int frameRateRows = 24;

} // namespace

BenchScene::BenchScene(SceneHost& host, int width, int height, const BenchOptions& options)
    : host(host)
    , width(width)
    , height(height)
    , options(options)
{
}

BenchScene::~BenchScene()
{
    if (current)
        close();
}

void BenchScene::open(int test, Purpose purpose)
{
    // Each scene starts from the state the context had before the first, as
    // in velmora, where it has the context to itself: the large scenes
    // leave the lighting group, texturing and culling enabled, which lit the
    // next scene's cube.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    SceneArguments arguments;
    arguments.host = &host;
    arguments.screenWidth = width;
    arguments.screenHeight = height;
    arguments.texturesDirectory = options.texturesDirectory;
    arguments.textureFileName = defaultTextureFileName;
    arguments.modelsDirectory = options.modelsDirectory;
    arguments.modelFileName = options.modelFileName.empty() ? defaultModelFileName : options.modelFileName;
    openTest = test;
    current.reset(testFactory(test, arguments));
    frameComposition = dynamic_cast<FrameComposition*>(current.get());
    cube = dynamic_cast<VBOTests*>(current.get());
    current->changeSize(width, height);
    if (purpose == Purpose::Validation)
        current->frameFinished = [this] {
            if (frameWanted)
                frame = readFrame();
        };

    // Vertical sync off, and for validation the overlay off and the
    // animation still, all through the scene's own keys and switch.
    if (current->useVSynch)
        press("vsync");
    // The slice keys step by one; each asks for a rebuild before the next frame.
    if (options.slices > 0 && frameComposition != nullptr && frameComposition->kind == SceneKind::SuperQuadrics) {
        const SceneSettings& settings = frameComposition->settings;
        for (int step = 0; step < 50 && settings.slices != options.slices; ++step)
            press(settings.slices > options.slices ? "slices down" : "slices up");
    }
    if (purpose == Purpose::Validation) {
        if (current->showUIInformation)
            press("ui information");
        if (current->autoRotate)
            press("auto-rotate");
        if (frameComposition != nullptr)
            frameComposition->animationHeld = true;
    }
}

void BenchScene::close()
{
    current->frameFinished = nullptr;
    current->closeFunc();
    current.reset();
    frameComposition = nullptr;
    cube = nullptr;
    glPopClientAttrib();
    glPopAttrib();
}

void BenchScene::press(const BenchKey& key)
{
    if (key.special)
        current->specialKeys(key.code, 0, 0);
    else
        current->keyboard(static_cast<unsigned char>(key.code), 0, 0);
}

void BenchScene::press(const std::string& command)
{
    press(sceneKey(openTest, command));
}

void BenchScene::enter(const BenchCombination& c)
{
    for (const BenchKey& key : keysToEnter(c))
        press(key);
    if (cube != nullptr && c.cubeView > 0) {
        const CubeView& view = cubeViews[c.cubeView];
        // A drag with the left button from (0, 0): x turns the camera's
        // angle about y, and y, downwards, its angle about x.
        current->mouse(0, 0, 0, 0);
        current->mouseMotion(view.angleY, -view.angleX);
        current->mouse(0, 1, view.angleY, -view.angleX);
        if (view.wireframe)
            press("wireframe");
    }
    // The level keys step by one and act only while LOD is on.
    if (!c.lod || options.tessellationLevel <= 0 || frameComposition == nullptr)
        return;
    const float target = static_cast<float>(options.tessellationLevel);
    for (int step = 0; step < 64 && frameComposition->settings.tessellationLevel != target; ++step)
        press(frameComposition->settings.tessellationLevel > target ? "tessellation level down"
                                                                    : "tessellation level up");
}

void BenchScene::leave(const BenchCombination& c)
{
    for (const BenchKey& key : keysToLeave(c))
        press(key);
}

bool BenchScene::reached(const BenchCombination& c) const
{
    if (cube != nullptr) {
        const CubeView& view = cubeViews[c.cubeView];
        return cube->currentVBOTest == c.method && (cube->wireframe != 0) == view.wireframe
               && cube->cameraAngleX == view.angleX && cube->cameraAngleY == view.angleY;
    }
    return settingsMatch(c, frameComposition->settings, frameComposition->useMotionBlurForScene);
}

double BenchScene::trianglesPerFrame(const BenchCombination& c) const
{
    if (cube != nullptr)
        return cubeTrianglesDrawn(c.method == DRAW_RANGE_ELEMENTS);
    const OverlayStatistics statistics = frameComposition->overlayStatistics();
    if (frameComposition->kind == SceneKind::SuperQuadrics)
        return static_cast<double>(statistics.vertexValueCount / 9);
    return static_cast<double>(statistics.totalFaces);
}

std::uint8_t BenchScene::backgroundLevel() const
{
    return current->whiteBackground ? 255 : 0;
}

std::vector<std::uint8_t> BenchScene::readFrame() const
{
    // The frame-rate rows are set to the background, as if nothing were
    // drawn there, so that they count as empty where a share of the drawn
    // pixels is taken.
    std::vector<std::uint8_t> rgba = readBackBuffer(width, height);
    const std::size_t keptRows = static_cast<std::size_t>(height > frameRateRows ? height - frameRateRows : 0);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    std::fill(rgba.begin() + static_cast<std::ptrdiff_t>(keptRows * rowBytes), rgba.end(), backgroundLevel());
    // Alpha is whatever the scene left in the buffer; the picture is RGB.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

std::vector<std::uint8_t> BenchScene::readScreenshot() const
{
    std::vector<std::uint8_t> rgba = readBackBuffer(width, height);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

void BenchScene::drawTwice()
{
    // Under motion blur the frame would blend in every earlier one: a
    // stale list and a real difference would read the same, and a
    // rebuild could not clear it. Starting the blur afresh makes the
    // read frame the scene as it is now, under every method alike.
    if (current->useMotionBlurForScene)
        current->resetMotionBlur = true;
    frameWanted = false;
    current->renderScene();
    frameWanted = true;
    current->renderScene();
    frameWanted = false;
    host.pumpEvents();
}

std::string fileNamePart(const std::string& name)
{
    std::string part;
    for (char c : name) {
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain)
            part += c;
        else if (part.empty() || part.back() != '_')
            part += '_';
    }
    return part;
}

std::string imageStemFor(const std::string& outputDirectory, int test, const std::string& name)
{
    return outputDirectory + "/test" + std::to_string(test) + "-" + fileNamePart(name);
}
