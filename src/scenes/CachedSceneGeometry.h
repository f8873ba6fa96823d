#pragma once
// The step both large scenes take to draw their geometry: a rebuild first
// when a key asked for one (the arrays and the method's list or buffers made
// anew), then the pass through the geometry cache with the method the
// settings name. The scene supplies what differs: its arrays, its draw loop,
// what its lists record, how it makes its arrays and what it prints when
// memory is refused.

#include "scenes/GeometryCache.h"
#include "scenes/SceneSettings.h"

#include <functional>

class OpenGLDriverInfo;

class CachedSceneGeometry {
public:
    virtual ~CachedSceneGeometry() = default;

    // The arrays as they are now.
    virtual GeometryArrays arrays() const = 0;
    // What the pass's list records under the current settings.
    virtual ListContent listContent(ListPass pass) const = 0;
    virtual DrawLoop drawLoop(ListPass pass) = 0;
    // The scene's half of a rebuild, once the cache has let go of its lists
    // and buffers: the arrays for the current settings, then buildCache()
    // for the method's list or buffers of them (false when the driver
    // refused them). The scene prints what it could not make.
    virtual void rebuildArrays(const std::function<bool()>& buildCache) = 0;
    // The driver refused the list or buffers a draw just asked for.
    virtual void reportRefusedDraw() = 0;

protected:
    CachedSceneGeometry() = default;
    CachedSceneGeometry(const CachedSceneGeometry&) = default;
    CachedSceneGeometry& operator=(const CachedSceneGeometry&) = default;
};

// The settings' method for the pass. Each pass replays a list of its own:
// the outline pass's is made without the objects' colours, so the outline
// keeps its colour.
CacheRequest cacheRequestFor(const SceneSettings& settings, ListPass pass, const ListContent& content);

// The rebuild a key asked for: the driver's memory figure read again, the
// cache released, the scene's arrays and the method's list or buffers made
// anew, freed heap pages handed back, and the request cleared.
void rebuildCachedGeometry(GeometryCache& cache, SceneSettings& settings, const OpenGLDriverInfo& driverInfo,
                           CachedSceneGeometry& geometry, ListPass pass);

// The rebuild when one is pending, then the pass's draw.
void drawCachedGeometry(GeometryCache& cache, SceneSettings& settings, const OpenGLDriverInfo& driverInfo,
                        CachedSceneGeometry& geometry, ListPass pass);
