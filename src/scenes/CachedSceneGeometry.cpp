/*
 * Runs the shared rebuild-then-draw step for the large scenes. drawCachedGeometry runs
 * rebuildCachedGeometry while settings.rebuildGeometry is set. It then asks the cache to draw with
 * a request that cacheRequestFor builds from the current settings and the scene's list content.
 */
#include "scenes/CachedSceneGeometry.h"

#include "platform/Platform.h"
#include "scenes/InformationOverlay.h"

CacheRequest cacheRequestFor(const SceneSettings& settings, ListPass pass, const ListContent& content)
{
    CacheRequest request;
    request.method = settings.currentVBOTest;
    request.pass = pass;
    request.content = content;
    return request;
}

void rebuildCachedGeometry(GeometryCache& cache, SceneSettings& settings, const OpenGLDriverInfo& driverInfo,
                           CachedSceneGeometry& geometry, ListPass pass)
{
    settings.gpuMemoryMegabytes = videoMemoryMegabytes(driverInfo);
    // The cache lets go of its lists and buffers before rebuildArrays runs, as that call expects.
    cache.release();
    // The request is read when the arrays are ready: a scene that falls back
    // to its previous arrays changes the settings first.
    geometry.rebuildArrays([&] {
        return cache.build(cacheRequestFor(settings, pass, geometry.listContent(pass)), geometry.arrays(),
                           geometry.drawLoop(pass));
    });
    releaseFreedHeapMemory();
    // Clearing the flag only after the rebuild stops the next draw from rebuilding again;
    // framesSinceRebuild restarts at zero.
    settings.rebuildGeometry = false;
    settings.framesSinceRebuild = 0;
}

void drawCachedGeometry(GeometryCache& cache, SceneSettings& settings, const OpenGLDriverInfo& driverInfo,
                        CachedSceneGeometry& geometry, ListPass pass)
{
    if (settings.rebuildGeometry)
        rebuildCachedGeometry(cache, settings, driverInfo, geometry, pass);
    // The request is built again here, so it matches settings a fallback during the rebuild may
    // have changed.
    if (!cache.draw(cacheRequestFor(settings, pass, geometry.listContent(pass)), geometry.arrays(),
                    geometry.drawLoop(pass)))
        geometry.reportRefusedDraw();
}
