/*
 * Draws the superquadric scene: twelve shapes per repetition on a 4 by 3 grid, whose arrays are
 * built for the settings' shape set and handed to the shared caching code through arrays,
 * listContent and drawLoop. rebuildArrays builds the arrays and then the method's cache, falling
 * back to the previous set when memory runs out; builtShapeSet records the set actually held, and
 * shapeLoop iterates over it. drawShapes binds texturing and the lighting or LOD program around
 * drawCachedGeometry.
 */
#include "scenes/SuperQuadricsTests.h"

#include "gpu/DrawCounters.h"
#include "gpu/OpenGLDriverInfo.h"
#include "platform/DefaultFileNames.h"
#include "scenes/SceneTexture.h"

#include <iostream>
#include <new>

namespace {

// Shape index is gridRows * column + row, so 0..11 run down each column before moving right.
constexpr int gridColumns = 4;
constexpr int gridRows = 3;
constexpr int shapesPerRepetition = gridColumns * gridRows;

// Shapes that stay triangles (with the plain lighting program) while the
// others are tessellated.
bool staysTriangles(int shape)
{
    return shape == 2 || shape == 8 || shape == 11;
}

SuperQuadricShapeSet shapeSetOf(const SceneSettings& settings)
{
    return {settings.slices, settings.segments, settings.geometryRepetition, settings.useGeometryExplosion != 0};
}

} // namespace

std::size_t shapeSetBytes(const SuperQuadricShapeSet& set)
{
    // At the defaults, 38 slices, 38 segments and one repetition: 12 * 38 * 38 * 6 = 103968
    // corners, times 8 doubles of 8 bytes, gives 6653952 bytes.
    const std::size_t corners = std::size_t(shapesPerRepetition) * std::size_t(set.geometryRepetition)
                                * std::size_t(set.slices) * std::size_t(set.segments) * 6;
    return corners * (3 + 3 + 2) * sizeof(double);
}

std::string notEnoughMemoryMessage(const SuperQuadricShapeSet& set)
{
    return "Not enough memory for " + std::to_string(set.geometryRepetition) + " repetitions at "
           + std::to_string(set.slices) + " slices: " + std::to_string(shapeSetBytes(set) >> 20) + " MiB needed";
}

SuperQuadricsTests::SuperQuadricsTests(SceneHost& host, int screenWidth, int screenHeight,
                                       const std::string& texturesDirectory, const std::string& textureFileName,
                                       bool useMultisample, bool programsOnFirstUse)
    : FrameComposition(host, SceneKind::SuperQuadrics, screenWidth, screenHeight, texturesDirectory, textureFileName,
                       modelsDirectoryName, defaultModelFileName, "", useMultisample)
{
    cache.displayList = glGenLists(1);
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.015f);
    lights.setUp(settings);

    programs.create(driverInfo, capabilities, programsOnFirstUse, settings.currentGeometryShader);

    prepareTexture(texturesDirectory, textureFileName, maxTextureWidth, maxTextureHeight, textureID);

    // Only drivers with an FBO and packed depth-stencil get the high-quality outline target: an
    // RGBA8 colour texture with a depth-stencil renderbuffer rather than a depth-only one.
    if (capabilities.outlineTarget) {
        RenderToTextureFBO& target = outline.createTarget();
        target.internalFormat = GL_RGBA8;
        target.format = GL_RGBA;
        target.type = GL_UNSIGNED_BYTE;
        target.useDepthStencilRenderbuffer = true;
        target.useDepthRenderbuffer = false;
    }

    clearSceneFrame(whiteBackground);
}

void SuperQuadricsTests::drawSceneObjects(bool, bool outlinePass)
{
    drawShapes(outlinePass);
}

OverlayStatistics SuperQuadricsTests::overlayStatistics() const
{
    OverlayStatistics statistics;
    // This counts doubles, three per corner, not corners.
    statistics.vertexValueCount = vertices.size();
    statistics.videoMemoryMegabytes = videoMemoryMegabytes(*driverInfo);
    return statistics;
}

GeometryArrays SuperQuadricsTests::arrays() const
{
    GeometryArrays view;
    view.type = GL_DOUBLE;
    view.positions = vertices.data();
    view.normals = normals.data();
    view.texCoords = texCoords.data();
    view.cornerCount = vertices.size() / 3;
    return view;
}

void SuperQuadricsTests::drawShapes(bool outlinePass)
{
    const bool fixedPipeline = settings.currentLightingModel == FIXED_PIPELINE;
    // Sphere-map coordinate generation is a fixed-function feature, so shader lighting models
    // never enable it.
    const bool textureGeneration = settings.useSphericalMapping && fixedPipeline;
    beginObjectTexturing(settings.useTexturing != 0, GL_DECAL, textureID, textureGeneration);
    // On AMD/ATI drivers the lighting group is switched on just for this draw and off again after
    // it.
    if (driverInfo->isAMDATI)
        enableLightingGroup();

    if (!fixedPipeline) {
        // The timer fed to the surface uniforms moves 0.01 per drawn frame, and only while a
        // shader model is chosen and the animation runs.
        if (!animationHeld)
            timer += 0.01f;
        if (tessellationActive(settings, capabilities)) {
            // A list switches programs without sending uniforms, so that
            // it never replays old values: both programs get theirs now.
            if (settings.currentVBOTest == USE_DISPLAY_LISTS)
                programs.bindLighting(settings.currentGeometryShader,
                                      surfaceUniforms(settings, whiteBackground, timer, outlinePass), false);
            // Each patch is three corners, the same corner ranges that the triangle shapes draw as
            // GL_TRIANGLES.
            glPatchParameteri(GL_PATCH_VERTICES, 3);
            // The LOD program is bound last so it is current when the loop starts; shapes that
            // stay triangles switch away and back inside shapeLoop.
            programs.bindLOD(settings.currentGeometryShader, tessellationUniforms(settings),
                             surfaceUniforms(settings, whiteBackground, timer, outlinePass), false);
        } else {
            programs.bindLighting(settings.currentGeometryShader,
                                  surfaceUniforms(settings, whiteBackground, timer, outlinePass), false);
        }
    }

    drawCachedGeometry(cache, settings, *driverInfo, *this, outlinePass ? ListPass::Outline : ListPass::Normal);

    if (!fixedPipeline) {
        glUseProgram(0);
        countStateChange();
    }
    if (driverInfo->isAMDATI)
        disableLightingGroup();
    endObjectTexturing(settings.useTexturing != 0, textureGeneration);
}

ListContent SuperQuadricsTests::listContent(ListPass pass) const
{
    const bool colourPass = pass == ListPass::Normal;
    ListContent content;
    // 0 in the outline pass, which sets no colours; otherwise 2 for per-shape colours and 1 for
    // all white, as shapeLoop sets them.
    content.colours = !colourPass ? 0 : settings.useColoredObjects ? 2 : 1;
    content.tessellated = tessellationActive(settings, capabilities);
    // -1 when not tessellated, since the loop then switches no programs.
    content.programSwitches = content.tessellated ? settings.currentGeometryShader : -1;
    return content;
}

void SuperQuadricsTests::shapeLoop(bool colourPass, bool outlinePass, bool recordingList, const DrawRange& draw)
{
    // The loop follows the set the arrays hold, so a failed rebuild never
    // draws past them.
    const SuperQuadricShapeSet& set = builtShapeSet;
    // Six corners per slice-segment cell; at 38 by 38 that is 8664 corners per shape.
    const GLsizei count = set.slices * set.segments * 6;
    const bool tessellate = tessellationActive(settings, capabilities);
    GLint first = 0;
    for (int repetition = 0; repetition < set.geometryRepetition; ++repetition) {
        for (int column = 0; column < gridColumns; ++column) {
            for (int row = 0; row < gridRows; ++row) {
                const int shape = gridRows * column + row;
                glPushMatrix();
                // Columns 0..3 land at x -4.5, -1.5, 1.5, 4.5 and rows 0..2 at y 3, 0, -3, three
                // units apart.
                glTranslated((column - 1.5) * 3.0, (1 - row) * 3.0, 0.0);
                if (colourPass) {
                    // Red rises 0.25 per column to 0.75, green a third per row to about 0.67, and
                    // blue stays 0.5.
                    if (settings.useColoredObjects)
                        glColor4f(static_cast<float>(column) * 0.25f, static_cast<float>(row) / 3.0f, 0.5f, 1.0f);
                    else
                        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                }
                const bool asTriangles = !tessellate || staysTriangles(shape);
                // A triangle shape inside a tessellated draw needs the plain lighting program,
                // then the LOD program back for the next patch shape; while a list records, the
                // switches carry no uniforms, which drawShapes has already sent.
                if (tessellate && asTriangles) {
                    if (recordingList)
                        programs.switchToLighting(settings.currentGeometryShader);
                    else
                        programs.bindLighting(settings.currentGeometryShader,
                                              surfaceUniforms(settings, whiteBackground, timer, outlinePass), true);
                }
                draw({asTriangles ? GLenum(GL_TRIANGLES) : GLenum(GL_PATCHES), first, count, AllAttributes});
                if (tessellate && asTriangles) {
                    if (recordingList)
                        programs.switchToLOD(settings.currentGeometryShader);
                    else
                        programs.bindLOD(settings.currentGeometryShader, tessellationUniforms(settings),
                                         surfaceUniforms(settings, whiteBackground, timer, outlinePass), true);
                }
                glPopMatrix();
                first += count;
            }
        }
    }
}

DrawLoop SuperQuadricsTests::drawLoop(ListPass pass)
{
    const bool colourPass = pass == ListPass::Normal;
    return [this, colourPass](const DrawRange& draw, bool recordingList) {
        shapeLoop(colourPass, !colourPass, recordingList, draw);
    };
}

void SuperQuadricsTests::reportRefusedDraw()
{
    std::cout << notEnoughMemoryMessage(builtShapeSet) << std::endl;
}

void SuperQuadricsTests::releaseShapeArrays()
{
    // Swapping with an empty vector frees the storage, which clear would keep.
    std::vector<double>().swap(vertices);
    std::vector<double>().swap(normals);
    std::vector<double>().swap(texCoords);
    // Zero repetitions marks no set, so shapeLoop draws nothing.
    builtShapeSet = {0, 0, 0, false};
}

bool SuperQuadricsTests::buildShapesFor(const SuperQuadricShapeSet& set, const std::function<bool()>& buildCache)
{
    // The old arrays go first, so that the new set's peak is its own size.
    releaseShapeArrays();
    try {
        // The default limit is the largest size_t, so this check fails only when a test lowers it;
        // it then takes the same path as a real allocation failure.
        if (shapeSetBytes(set) > memoryLimitForTests)
            throw std::bad_alloc();
        buildShapeArrays(set, vertices, normals, texCoords);
    } catch (const std::bad_alloc&) {
        releaseShapeArrays();
        return false;
    }
    // Recorded before the cache is built, so that any loop run while the cache is built follows
    // the new set.
    builtShapeSet = set;
    if (!buildCache()) {
        releaseShapeArrays();
        return false;
    }
    return true;
}

void SuperQuadricsTests::rebuildArrays(const std::function<bool()>& buildCache)
{
    const SuperQuadricShapeSet previous = builtShapeSet;
    const SuperQuadricShapeSet wanted = shapeSetOf(settings);
    if (buildShapesFor(wanted, buildCache))
        return;
    std::cout << notEnoughMemoryMessage(wanted) << std::endl;
    // With no earlier set, as on the first build, nothing is restored and the scene draws nothing.
    if (previous.geometryRepetition == 0)
        return;
    // The settings return to the set being rebuilt, so the keys and the overlay match what is
    // drawn.
    settings.slices = previous.slices;
    settings.segments = previous.segments;
    settings.geometryRepetition = previous.geometryRepetition;
    settings.useGeometryExplosion = previous.useGeometryExplosion ? 1 : 0;
    overlayDirty = true;
    // If even the previous set fails, only the message remains and builtShapeSet stays empty.
    if (!buildShapesFor(previous, buildCache))
        std::cout << notEnoughMemoryMessage(previous) << std::endl;
}

void SuperQuadricsTests::closeFunc()
{
    programs.release();
    outline.release();
    cache.release();
    // The texture is deleted only when one was created, and is zeroed so that a second close skips
    // it.
    if (textureID != 0) {
        glDeleteTextures(1, &textureID);
        textureID = 0;
    }
    releaseCommonResources();
}
