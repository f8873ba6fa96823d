#pragma once
// Test 3, "Model Loader Tests", the program's default: one or more models
// read from disk, centred and scaled, drawn through one of five caching
// methods with the fixed pipeline or a surface lighting program, with
// texturing, spherical and environment mapping.

#include "assets/ModelArrays.h"
#include "scenes/CachedSceneGeometry.h"
#include "scenes/FrameComposition.h"
#include "scenes/GeometryCache.h"
#include "scenes/ModelGeometry.h"
#include "scenes/ModelPreload.h"
#include "platform/CapturedOutput.h"

#include <functional>
#include <optional>
#include <string>

class ModelLoaderTests : public FrameComposition, private CachedSceneGeometry {
public:
    ModelLoaderTests(SceneHost& host, int screenWidth, int screenHeight, const std::string& texturesDirectory,
                     const std::string& textureFileName, const std::string& modelsDirectory,
                     const std::string& modelFileName, const std::string& modelLoaderDescriptorFileName,
                     bool useMultisample, ModelPreload* preload = nullptr, bool programsOnFirstUse = false);
    ~ModelLoaderTests() override;

    // Takes models still being imported ahead first.
    void renderScene() override;
    void closeFunc() override;

    // What the imports brought (statistics, box, centre, scale); the draw
    // arrays are flattened from it once the models are loaded.
    ModelArrays model;
    ModelGeometry geometry;
    GeometryCache cache;
    // Present only when framebuffer objects are available.
    RenderToTextureFBO* environmentMappingFBO = nullptr;

    OverlayStatistics overlayStatistics() const override;

protected:
    void drawSceneObjects(bool environmentPass, bool outlinePass) override;
    void applySceneCamera() override;
    void applyCulling() override;
    void drawEnvironmentPassIfEnabled() override;
    void createOffscreenTargets(int width, int height) override;

private:
    // From the preload when it was started for the same files (the
    // program's), otherwise read here. A preload still importing is taken at
    // the first frame instead, so that the first resize (the off-screen
    // targets) runs beside the import's end; what the scene prints
    // meanwhile is held and follows the models' lines.
    void loadModels(ModelPreload* preload);
    void takePendingModels();
    // The models' lines, then the held ones, and the models; none when
    // nothing is pending.
    std::optional<LoadedModels> printPendingModels();
    void useModels(LoadedModels loaded);

    ModelPreload* pendingModels = nullptr;
    std::optional<CapturedOutput> heldOutput;
    void drawModel(bool environmentPass, bool outlinePass);
    // The models' arrays stay as loaded: a rebuild makes the method's list
    // or buffers anew.
    void rebuildArrays(const std::function<bool()>& buildCache) override;
    void reportRefusedDraw() override;

    bool tessellationInUse() const;
    // A shader lighting model with a geometry stage: triangles only.
    bool geometryStageInUse() const;
    ListContent listContent(ListPass pass) const override;
    DrawLoop drawLoop(ListPass pass) override;
    // "Not enough memory for the models' <what>: N MiB needed", <what>
    // being the list or the buffers of the settings' method.
    void reportRefusedMemory() const;
    GeometryArrays arrays() const override;
    // Every run of every size: its primitive mode, one polygon per face for
    // sizes of four or more (a triangle fan each, and no points or lines,
    // under a geometry stage), patches of the size while tessellating. Runs
    // with colours of their own come last; the outline pass draws without
    // the models' own colours.
    void runLoop(bool outlinePass, const DrawRange& draw) const;
};
