/*
 * Draws the loaded models for the Model Loader Tests scene. The scene takes the models from a
 * preload or imports them itself, then draws the flattened geometry through the shared cache.
 * runLoop turns each draw run into draw calls that suit the pipeline in use. A preload that is
 * still importing is taken at the first frame, at close, or at destruction, whichever comes first;
 * that order decides where its printed lines appear. The scene owns the environment-mapping target
 * and frees it, together with the texture, programs and cache, in closeFunc.
 */
#include "scenes/ModelLoaderTests.h"

#include "gpu/DrawCounters.h"
#include "gpu/OpenGLDriverInfo.h"
#include "scenes/SceneTexture.h"

#include <iostream>
#include <utility>

namespace {

const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat modelColour[4] = {0.75f, 0.005f, 0.25f, 1.0f};

// Size 1 gives points, 2 lines and 3 triangles; any larger size falls to GL_POLYGON, which callers
// use only with a per-face count.
GLenum primitiveMode(std::uint32_t size)
{
    switch (size) {
    case 1:
        return GL_POINTS;
    case 2:
        return GL_LINES;
    case 3:
        return GL_TRIANGLES;
    default:
        return GL_POLYGON;
    }
}

} // namespace

ModelLoaderTests::ModelLoaderTests(SceneHost& host, int screenWidth, int screenHeight,
                                   const std::string& texturesDirectory, const std::string& textureFileName,
                                   const std::string& modelsDirectory, const std::string& modelFileName,
                                   const std::string& modelLoaderDescriptorFileName, bool useMultisample,
                                   ModelPreload* preload, bool programsOnFirstUse)
    : FrameComposition(host, SceneKind::ModelLoader, screenWidth, screenHeight, texturesDirectory, textureFileName,
                       modelsDirectory, modelFileName, modelLoaderDescriptorFileName, useMultisample)
{
    // One display list name is reserved for the cache; it is given up in closeFunc through
    // cache.release().
    cache.displayList = glGenLists(1);
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.015f);
    lights.setUp(settings);
    programs.create(driverInfo, capabilities, programsOnFirstUse, settings.currentGeometryShader);
    prepareTexture(texturesDirectory, textureFileName, maxTextureWidth, maxTextureHeight, textureID);
    loadModels(preload);

    // The outline target is created only inside this branch, so a driver without the environment
    // target gets no high-quality outline either.
    if (capabilities.environmentTarget) {
        environmentMappingFBO = new RenderToTextureFBO();
        environmentMappingFBO->useDepthRenderbuffer = true;
        if (capabilities.outlineTarget)
            outline.createTarget().useDepthStencilRenderbuffer = true;
    }
    clearSceneFrame(whiteBackground);
}

void ModelLoaderTests::loadModels(ModelPreload* preload)
{
    const ModelFiles files{modelsDirectory, modelFileName, modelLoaderDescriptorFileName};
    if (preload != nullptr && preload->files() == files) {
        if (preload->finished()) {
            // A finished preload is taken at once, and its lines print here just as a local
            // import's would.
            useModels(preload->take(std::cout));
        } else {
            pendingModels = preload;
            // The held output is started here and read back in printPendingModels.
            heldOutput.emplace();
        }
        return;
    }
    // A preload of other files imports no more once this import starts.
    if (preload != nullptr)
        preload->finish();
    useModels(loadSceneModels(files, std::cout));
}

std::optional<LoadedModels> ModelLoaderTests::printPendingModels()
{
    if (pendingModels == nullptr)
        return std::nullopt;
    // pendingModels is cleared first, so a later call (destructor after closeFunc) returns nothing
    // and never takes the preload twice.
    ModelPreload* preload = std::exchange(pendingModels, nullptr);
    // The held text is read before take writes the models' lines; it is printed after them, so the
    // output order matches a direct load.
    const std::string held = heldOutput->str();
    heldOutput.reset();
    LoadedModels loaded = preload->take(std::cout);
    std::cout << held << std::flush;
    return loaded;
}

void ModelLoaderTests::takePendingModels()
{
    if (std::optional<LoadedModels> loaded = printPendingModels())
        useModels(std::move(*loaded));
}

void ModelLoaderTests::useModels(LoadedModels loaded)
{
    // glFrontFace is called once per request the import counted, repeating what the scene did
    // after each import.
    for (int i = 0; i < loaded.frontFaceRequests; ++i)
        glFrontFace(GL_CCW);
    model = std::move(loaded.model);
    geometry = std::move(loaded.geometry);
}

ModelLoaderTests::~ModelLoaderTests()
{
    // A scene closed before its first frame still prints the models' lines
    // and what it held.
    printPendingModels();
}

void ModelLoaderTests::renderScene()
{
    // The models must be in place before the base class draws the frame that uses them.
    takePendingModels();
    FrameComposition::renderScene();
}

bool ModelLoaderTests::tessellationInUse() const
{
    return tessellationActive(settings, capabilities);
}

GeometryArrays ModelLoaderTests::arrays() const
{
    GeometryArrays view;
    view.type = GL_FLOAT;
    view.positions = geometry.positions.data();
    // An empty array becomes null, so a geometry without normals or colours offers no array to
    // bind.
    view.normals = geometry.normals.empty() ? nullptr : geometry.normals.data();
    view.colors = geometry.colors.empty() ? nullptr : geometry.colors.data();
    view.cornerCount = geometry.cornerCount();
    return view;
}

void ModelLoaderTests::runLoop(bool outlinePass, const DrawRange& draw) const
{
    const bool tessellate = tessellationInUse();
    // A geometry stage takes triangles only: it refuses GL_POLYGON, where a
    // fan gives the same triangles of a convex face, and points and lines,
    // which it cannot draw at all.
    const bool geometryStage = geometryStageInUse();
    const GLenum faceMode = geometryStage ? GL_TRIANGLE_FAN : GL_POLYGON;
    // The patch size is set only when it changes; it starts at 0 so the first tessellated run
    // always sets it.
    std::uint32_t patchSize = 0;
    // The runs without colours of their own come first: a run's colours
    // stay current after its last corner and would paint any run without
    // colours drawn after it, another model's faces. (Restoring the colour
    // after the run is not enough: Mesa keeps the colour material it copied.)
    for (const bool ownColours : {false, true}) {
        // In the outline pass no run counts as having its own colours, so every run is drawn in
        // the first sweep.
        for (const ModelDrawRun& run : geometry.runs) {
            // The outline keeps the colour the frame set for it.
            if ((run.colors && !outlinePass) != ownColours)
                continue;
            // Points and lines are skipped under a geometry stage unless tessellation replaces the
            // primitives with patches.
            if (geometryStage && !tessellate && run.size < 3)
                continue;
            unsigned attributes = run.normals ? NormalAttribute : 0u;
            // The colour attribute follows the sweep, which for a colour run equals run.colors
            // outside the outline pass.
            if (ownColours)
                attributes |= ColorAttribute;
            const GLint first = static_cast<GLint>(run.firstCorner);
            const GLsizei corners = static_cast<GLsizei>(run.corners);
            if (tessellate) {
                if (run.size != patchSize) {
                    glPatchParameteri(GL_PATCH_VERTICES, static_cast<GLint>(run.size));
                    patchSize = run.size;
                }
                draw({GL_PATCHES, first, corners, attributes});
            } else if (run.size >= 4) {
                // One polygon per face: a single GL_POLYGON over the whole run
                // would join every face's corners into one polygon.
                draw({faceMode, first, corners, attributes, static_cast<GLsizei>(run.size)});
            } else {
                draw({primitiveMode(run.size), first, corners, attributes});
            }
        }
    }
}

bool ModelLoaderTests::geometryStageInUse() const
{
    return settings.currentLightingModel != FIXED_PIPELINE && settings.currentGeometryShader != NO_USE
           && capabilities.geometryShaders;
}

ListContent ModelLoaderTests::listContent(ListPass pass) const
{
    ListContent content;
    // The outline pass is described with a different colour count than the normal pass, matching
    // runLoop dropping the models' colours there.
    content.colours = pass == ListPass::Outline ? 0 : 2;
    content.tessellated = tessellationInUse();
    content.geometryStage = geometryStageInUse();
    return content;
}

void ModelLoaderTests::reportRefusedMemory() const
{
    const char* what = settings.currentVBOTest == USE_DISPLAY_LISTS ? "display list" : "buffer objects";
    // Rounded up: a small model never needs "0 MiB".
    const std::size_t mebibytes = (arrayBytes(arrays()) + (std::size_t(1) << 20) - 1) >> 20;
    std::cout << "Not enough memory for the models' " << what << ": " << mebibytes << " MiB needed" << std::endl;
}

void ModelLoaderTests::drawSceneObjects(bool environmentPass, bool outlinePass)
{
    drawModel(environmentPass, outlinePass);
}

void ModelLoaderTests::applySceneCamera()
{
    // Before any model loaded the scale is 0; 1 keeps the camera finite.
    const double k = model.modelScale > 0.0f ? static_cast<double>(model.modelScale) : 1.0;
    glScaled(k, k, k);
    glTranslated(cameraPanX / k, cameraPanY / k, -cameraZoom / k);
    glRotated(-cameraAngleX, 1.0, 0.0, 0.0);
    glRotated(cameraAngleY, 0.0, 1.0, 0.0);
    // Translating by minus the centre last puts the model's centre at the origin, so both
    // rotations turn it about its own centre.
    glTranslated(-static_cast<double>(model.modelCenter[0]), -static_cast<double>(model.modelCenter[1]),
                 -static_cast<double>(model.modelCenter[2]));
}

void ModelLoaderTests::applyCulling()
{
    if (!wireframe && settings.useBackFaceCulling) {
        // The front face is set again each time, since useModels may have changed it.
        glFrontFace(GL_CCW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void ModelLoaderTests::drawEnvironmentPassIfEnabled()
{
    // A record whose framebuffer is 0 has had no objects created yet, for example before the first
    // resize.
    if (environmentMappingFBO == nullptr || environmentMappingFBO->frameBuffer == 0 || !settings.useEnvironmentMapping)
        return;
    disableMultisampling(useMultisample, driverInfo->isNvidia);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, environmentMappingFBO->frameBuffer);
    // The viewport is pushed so that the window's viewport comes back after the target-sized pass.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, environmentMappingFBO->width, environmentMappingFBO->height);
    drawScenePass(true);
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    enableMultisampling(useMultisample, driverInfo->isNvidia);
}

void ModelLoaderTests::createOffscreenTargets(int width, int height)
{
    // The outline target exists only when this target does, so its resize is skipped with it.
    if (environmentMappingFBO == nullptr)
        return;
    std::cout << "Environment Mapping FBO Render-to-texture ratioFactor: " << 1 << std::endl;
    // The target is deleted and recreated at window size on each resize.
    deleteFrameBufferObject(*environmentMappingFBO);
    createFrameBufferObject(*environmentMappingFBO, width, height);
    if (capabilities.outlineTarget)
        outline.resize(width, height, *driverInfo);
}

OverlayStatistics ModelLoaderTests::overlayStatistics() const
{
    OverlayStatistics statistics;
    statistics.totalFaces = model.totalFaces;
    statistics.totalVertices = model.totalVertices;
    statistics.videoMemoryMegabytes = videoMemoryMegabytes(*driverInfo);
    return statistics;
}

void ModelLoaderTests::drawModel(bool environmentPass, bool outlinePass)
{
    const bool fixedPipeline = settings.currentLightingModel == FIXED_PIPELINE;
    const bool texturing = settings.useTexturing && !environmentPass;
    const bool textureGeneration
        = texturing && (settings.useSphericalMapping || settings.useEnvironmentMapping) && fixedPipeline;
    const bool environmentMapped = environmentMappingFBO != nullptr && settings.useEnvironmentMapping;
    // With environment mapping, the object's texture goes to unit 0 and is modulated with the
    // environment target instead of decaled with the scene texture.
    if (texturing && environmentMapped)
        glActiveTexture(GL_TEXTURE0);
    beginObjectTexturing(texturing, environmentMapped ? GL_MODULATE : GL_DECAL,
                         environmentMapped ? environmentMappingFBO->texture : textureID, textureGeneration);
    if (driverInfo->isAMDATI)
        enableLightingGroup();

    if (!fixedPipeline) {
        if (!animationHeld)
            timer += 0.01f;
        SurfaceLightingUniforms values = surfaceUniforms(settings, whiteBackground, timer, outlinePass);
        // The scale passed to the programs never goes below 1, so small models keep the unscaled
        // value.
        values.sceneScaleFactor = model.modelScale >= 1.0f ? model.modelScale : 1.0f;
        values.texturing = texturing ? 1 : 0;
        values.environmentMapping = settings.useEnvironmentMapping;
        if (capabilities.tessellation && settings.useLOD)
            programs.bindLOD(settings.currentGeometryShader, tessellationUniforms(settings), values, false);
        else
            programs.bindLighting(settings.currentGeometryShader, values, false);
    }
    if (!outlinePass)
        glColor4fv(settings.useColoredObjects ? modelColour : white);

    drawCachedGeometry(cache, settings, *driverInfo, *this, outlinePass ? ListPass::Outline : ListPass::Normal);

    if (!fixedPipeline) {
        // The program is unbound after the draw so that later fixed-pipeline drawing, such as the
        // texture quad, is not shaded by it.
        glUseProgram(0);
        countStateChange();
    }
    if (driverInfo->isAMDATI)
        disableLightingGroup();
    endObjectTexturing(settings.useTexturing != 0,
                       (settings.useSphericalMapping || settings.useEnvironmentMapping) && fixedPipeline);
}

void ModelLoaderTests::rebuildArrays(const std::function<bool()>& buildCache)
{
    // A refused build only reports the memory it needed; the models' arrays stay as they are.
    if (!buildCache())
        reportRefusedMemory();
}

void ModelLoaderTests::reportRefusedDraw()
{
    reportRefusedMemory();
}

DrawLoop ModelLoaderTests::drawLoop(ListPass pass)
{
    const bool outlinePass = pass == ListPass::Outline;
    // The lambda captures this, so the loop always reads the current geometry; its second argument
    // is ignored.
    return [this, outlinePass](const DrawRange& draw, bool) { runLoop(outlinePass, draw); };
}

void ModelLoaderTests::closeFunc()
{
    // A preload still pending is taken first, so its thread is joined and its lines printed before
    // resources go.
    takePendingModels();
    programs.release();
    if (environmentMappingFBO != nullptr) {
        deleteFrameBufferObject(*environmentMappingFBO);
        delete environmentMappingFBO;
        environmentMappingFBO = nullptr;
    }
    outline.release();
    cache.release();
    if (textureID != 0) {
        glDeleteTextures(1, &textureID);
        textureID = 0;
    }
    // Assigning an empty geometry frees the flattened arrays; model keeps its totals for the
    // statistics.
    geometry = ModelGeometry();
    releaseCommonResources();
}
