#pragma once
// The five ways the large scenes submit the same arrays to OpenGL: immediate
// mode by value and by pointer, client vertex arrays, display lists and
// buffer objects. The cache owns the list and buffer names; the scene owns
// the arrays and supplies its draw loop (matrices, colours, program
// switches around each draw), so both scenes share one implementation.
// The cache knows what it holds: a list is compiled again when it holds
// other content than a pass asks for, and no frame asks the driver.

#include "scenes/SceneSettings.h"

#include <GL/glew.h>

#include <cstddef>
#include <functional>
#include <vector>

// The arrays of one scene as the driver reads them: positions (3 per
// corner), normals (3), texture coordinates (2) and colours (4), all of one
// type.
struct GeometryArrays {
    GLenum type = GL_DOUBLE; // GL_DOUBLE or GL_FLOAT
    const void* positions = nullptr;
    const void* normals = nullptr; // optional
    const void* texCoords = nullptr; // optional
    const void* colors = nullptr; // optional
    std::size_t cornerCount = 0;
};

// Which of the optional arrays a draw uses (where the arrays exist).
enum CornerAttribute : unsigned { NormalAttribute = 1, TexCoordAttribute = 2, ColorAttribute = 4, AllAttributes = 7 };

// Corners [first, first + count) drawn as mode with the given attributes.
struct DrawRun {
    GLenum mode = GL_TRIANGLES;
    GLint first = 0;
    GLsizei count = 0;
    unsigned attributes = AllAttributes;
    // Above 0: the run is count / polygonSize polygons of that many corners
    // each (GL_POLYGON or GL_TRIANGLE_FAN), which cannot share one
    // primitive: one glBegin/glEnd each in immediate mode, one
    // glMultiDrawArrays for the whole run from arrays.
    GLsizei polygonSize = 0;
};

using DrawRange = std::function<void(const DrawRun& run)>;
// The scene's loop over its draws, calling the range drawer once per run.
// recordingList: the loop is being compiled into a display list.
using DrawLoop = std::function<void(const DrawRange& draw, bool recordingList)>;

// The outline pass must not replay the colours the normal pass compiled, so
// each pass has a list of its own.
enum class ListPass { Normal = 0, Outline = 1 };

// What a display list records, besides the arrays, that the settings can
// change. (Uniform values are sent outside the lists, so keys that change
// only them need no new list; the arrays are replaced only by a rebuild,
// which deletes the lists.)
struct ListContent {
    // 0: no colours recorded; 1: white; 2: the objects' own colours.
    int colours = 0;
    // Runs drawn as patches.
    bool tessellated = false;
    // Faces drawn as triangle fans, points and lines left out, as a
    // geometry stage needs.
    bool geometryStage = false;
    // The geometry-shader mode whose lighting and level-of-detail programs
    // the list switches between; -1: no program switches.
    int programSwitches = -1;
};

bool operator==(const ListContent& a, const ListContent& b);
bool operator!=(const ListContent& a, const ListContent& b);

// What the cache holds for one pass's display list.
struct HeldList {
    bool compiled = false;
    // The driver refused the last compile; not asked again until a release.
    bool refused = false;
    // What the compiled list records.
    ListContent content;
};

// Whether a display-list draw compiles the pass's list first: when none is
// compiled or it records other content than asked, unless the driver
// refused it since the last release.
bool listIsStale(const HeldList& held, const ListContent& asked);

// Whether a buffer-object draw uploads the arrays first: when no buffers are
// held, there are corners to upload and the driver has not refused them
// since the last release.
bool buffersAreStale(bool held, bool refused, std::size_t cornerCount);

// What a pass asks of the cache.
struct CacheRequest {
    int method = USE_VBOS; // a CachingMethod
    ListPass pass = ListPass::Normal;
    // What the pass's list records under the current settings.
    ListContent content;
};

class GeometryCache {
public:
    // Draws a pass with the request's method: immediate mode (by value for
    // USE_NO_CACHING_METHOD_1, by pointer for USE_NO_CACHING_METHOD_2),
    // vertex arrays, the pass's display list (compiled first when it holds
    // other content, or none), or buffer objects (uploaded first when there
    // are none). False when the driver refused the list or the buffers just
    // now: the caller reports it; they are not asked for again until the
    // next release.
    bool draw(const CacheRequest& request, const GeometryArrays& arrays, const DrawLoop& loop);
    // A rebuild's half: makes the method's list or buffers from new arrays
    // (nothing for the other methods, and no buffers of no corners); false
    // when the driver refused them.
    bool build(const CacheRequest& request, const GeometryArrays& arrays, const DrawLoop& loop);
    // Deletes the lists, then the buffers (colour, texture-coordinate,
    // normal and position), and forgets what the driver refused: the arrays
    // are about to change, or the scene closes.
    void release();

    bool hasList(ListPass pass) const;
    bool hasBuffers() const;

    // The normal pass's list name; a scene generates it at construction.
    GLuint displayList = 0;
    GLuint outlineDisplayList = 0;
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint colorBuffer = 0;

    // Test seam: a list or upload of more bytes of arrays than this is
    // treated as refused by the driver.
    std::size_t uploadLimitForTests = static_cast<std::size_t>(-1);

private:
    void drawImmediate(const GeometryArrays& arrays, bool byPointer, const DrawLoop& loop) const;
    void drawVertexArrays(const GeometryArrays& arrays, const DrawLoop& loop);
    void drawBufferObjects(const GeometryArrays& arrays, const DrawLoop& loop);
    bool compileList(ListPass pass, const ListContent& content, const GeometryArrays& arrays, const DrawLoop& loop);
    bool createBuffers(const GeometryArrays& arrays);
    void deleteLists();
    void deleteBuffers();

    GLuint& listName(ListPass pass);
    // Whether the driver refused the memory just asked for.
    bool refused(std::size_t bytes) const;

    HeldList lists[2];
    bool buffersRefused = false;
    // The first corners and counts of a polygon run's glMultiDrawArrays,
    // kept between frames.
    std::vector<GLint> polygonFirsts;
    std::vector<GLsizei> polygonCounts;
};

// Bytes the arrays of corners take in the driver: 3 + 3 + 2 + 4 values per
// corner, where the arrays exist.
std::size_t arrayBytes(const GeometryArrays& arrays);
