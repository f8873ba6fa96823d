/*
 * Submits one scene's arrays to OpenGL in one of five ways, chosen per draw by the request's
 * method. Immediate mode, display-list compiling and both array paths share the scene's DrawLoop,
 * which calls back once per DrawRun. Display lists are recorded through the immediate path with
 * recordingList set, and the buffer-object path reuses the vertex-array code with buffer names in
 * place of host pointers. The cache remembers per list what it recorded (HeldList) and whether the
 * driver refused a list or the buffers. It asks again only after release, and it counts draw
 * calls, state changes and uploaded bytes for the statistics.
 */
#include "scenes/GeometryCache.h"

#include "gpu/DrawCounters.h"
#include "gpu/PendingGLError.h"
#include "scenes/SceneSettings.h"

#include <cstdint>

namespace {

// Any type other than GL_DOUBLE is sized as GLfloat.
std::size_t typeSize(GLenum type)
{
    return type == GL_DOUBLE ? sizeof(GLdouble) : sizeof(GLfloat);
}

// One corner in immediate mode: colour, normal, texture coordinate on unit
// 0, then the position, by value or through pointers into the arrays.
template <typename T> struct Corner;

// A null attribute pointer skips that call, so the current GL colour, normal or texture coordinate
// stays in effect for the corner.
template <> struct Corner<GLdouble> {
    static void byValue(const GLdouble* c, const GLdouble* n, const GLdouble* t, const GLdouble* p)
    {
        if (c != nullptr)
            glColor4d(c[0], c[1], c[2], c[3]);
        if (n != nullptr)
            glNormal3d(n[0], n[1], n[2]);
        if (t != nullptr)
            glMultiTexCoord2d(GL_TEXTURE0, t[0], t[1]);
        glVertex3d(p[0], p[1], p[2]);
    }
    static void byPointer(const GLdouble* c, const GLdouble* n, const GLdouble* t, const GLdouble* p)
    {
        if (c != nullptr)
            glColor4dv(c);
        if (n != nullptr)
            glNormal3dv(n);
        if (t != nullptr)
            glMultiTexCoord2dv(GL_TEXTURE0, t);
        glVertex3dv(p);
    }
};

template <> struct Corner<GLfloat> {
    static void byValue(const GLfloat* c, const GLfloat* n, const GLfloat* t, const GLfloat* p)
    {
        if (c != nullptr)
            glColor4f(c[0], c[1], c[2], c[3]);
        if (n != nullptr)
            glNormal3f(n[0], n[1], n[2]);
        if (t != nullptr)
            glMultiTexCoord2f(GL_TEXTURE0, t[0], t[1]);
        glVertex3f(p[0], p[1], p[2]);
    }
    static void byPointer(const GLfloat* c, const GLfloat* n, const GLfloat* t, const GLfloat* p)
    {
        if (c != nullptr)
            glColor4fv(c);
        if (n != nullptr)
            glNormal3fv(n);
        if (t != nullptr)
            glMultiTexCoord2fv(GL_TEXTURE0, t);
        glVertex3fv(p);
    }
};

// Null when the run does not ask for the attribute or when the array itself is null.
template <typename T> const T* attribute(const void* array, unsigned attributes, unsigned which)
{
    return (attributes & which) != 0 ? static_cast<const T*>(array) : nullptr;
}

template <typename T>
void drawImmediateOf(const GeometryArrays& arrays, bool byPointer, bool recordingList, const DrawLoop& loop)
{
    const T* positions = static_cast<const T*>(arrays.positions);
    loop(
        [&](const DrawRun& run) {
            const T* colors = attribute<T>(arrays.colors, run.attributes, ColorAttribute);
            const T* normals = attribute<T>(arrays.normals, run.attributes, NormalAttribute);
            const T* texCoords = attribute<T>(arrays.texCoords, run.attributes, TexCoordAttribute);
            // With polygonSize 0, the whole run is one primitive of count corners.
            const GLsizei primitiveSize = run.polygonSize > 0 ? run.polygonSize : run.count;
            const std::size_t components
                = 3 + (colors != nullptr ? 4 : 0) + (normals != nullptr ? 3 : 0) + (texCoords != nullptr ? 2 : 0);
            const std::size_t batchBytes = static_cast<std::size_t>(primitiveSize) * components * sizeof(T);
            // Only whole polygons are drawn: with first 0, count 10 and polygonSize 4, batches
            // start at 0 and 4, and the last 2 corners are left out.
            for (GLint start = run.first; start + primitiveSize <= run.first + run.count; start += primitiveSize) {
                // A list being compiled draws nothing yet, but takes the
                // corners into the driver all the same.
                if (!recordingList)
                    countDrawCall();
                countUploadedBytes(batchBytes);
                glBegin(run.mode);
                for (GLint corner = start; corner < start + primitiveSize; ++corner) {
                    // Corner indices are absolute in the arrays, so each attribute is offset by
                    // its own width times the index.
                    const std::size_t i = static_cast<std::size_t>(corner);
                    const T* c = colors != nullptr ? colors + 4 * i : nullptr;
                    const T* n = normals != nullptr ? normals + 3 * i : nullptr;
                    const T* t = texCoords != nullptr ? texCoords + 2 * i : nullptr;
                    if (byPointer)
                        Corner<T>::byPointer(c, n, t, positions + 3 * i);
                    else
                        Corner<T>::byValue(c, n, t, positions + 3 * i);
                }
                glEnd();
            }
        },
        recordingList);
}

// One optional client array: where its data is (a pointer, or an offset in
// its buffer) and how it is switched.
struct ClientArray {
    // The client state this array switches, which also selects the pointer call in setPointer.
    GLenum state;
    unsigned attribute;
    const void* data;
    // Nonzero: data is an offset into this buffer; zero: data is a host pointer.
    GLuint buffer;
};

void setPointer(const ClientArray& array, GLenum type)
{
    // The buffer is bound before the pointer call so that GL reads the pointer as an offset into
    // it; the binding is left in place for the next array.
    if (array.buffer != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, array.buffer);
        countStateChange();
    }
    switch (array.state) {
    case GL_TEXTURE_COORD_ARRAY:
        glTexCoordPointer(2, type, 0, array.data);
        break;
    case GL_NORMAL_ARRAY:
        glNormalPointer(type, 0, array.data);
        break;
    case GL_COLOR_ARRAY:
        glColorPointer(4, type, 0, array.data);
        break;
    default:
        // The default branch covers GL_VERTEX_ARRAY.
        glVertexPointer(3, type, 0, array.data);
        break;
    }
}

// These widths match the component counts passed in setPointer.
std::size_t clientArrayComponents(GLenum state)
{
    switch (state) {
    case GL_TEXTURE_COORD_ARRAY:
        return 2;
    case GL_NORMAL_ARRAY:
        return 3;
    case GL_COLOR_ARRAY:
        return 4;
    default:
        return 3;
    }
}

// The polygons of a run in one call: glMultiDrawArrays (OpenGL 1.4), or
// one glDrawArrays each where a driver lacks it.
void drawPolygons(const DrawRun& run, std::vector<GLint>& firsts, std::vector<GLsizei>& counts)
{
    // Integer division drops an incomplete last polygon, as in immediate mode.
    const std::size_t polygons = static_cast<std::size_t>(run.count / run.polygonSize);
    // Without the glMultiDrawArrays entry point, one call per polygon is made and counted.
    if (glMultiDrawArrays == nullptr) {
        for (std::size_t i = 0; i < polygons; ++i)
            glDrawArrays(run.mode, run.first + static_cast<GLint>(i) * run.polygonSize, run.polygonSize);
        countDrawCalls(polygons);
        return;
    }
    // Example: first 6, count 12 and size 4 give firsts 6, 10, 14 and counts 4, 4, 4; the vectors
    // are reused so they do not grow again each frame.
    firsts.resize(polygons);
    counts.assign(polygons, run.polygonSize);
    for (std::size_t i = 0; i < polygons; ++i)
        firsts[i] = run.first + static_cast<GLint>(i) * run.polygonSize;
    glMultiDrawArrays(run.mode, firsts.data(), counts.data(), static_cast<GLsizei>(polygons));
    countDrawCall();
}

// Client arrays from pointers (vertex arrays) or buffers (buffer objects);
// each draw switches the optional arrays it uses on and the others off.
void drawClientArrays(GLenum type, const ClientArray (&optional)[3], const ClientArray& positions, const DrawLoop& loop,
                      std::vector<GLint>& firsts, std::vector<GLsizei>& counts)
{
    // Texture-coordinate pointers apply to the active client texture unit, so unit 0 is selected
    // before they are set.
    glClientActiveTexture(GL_TEXTURE0);
    bool present[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        // An array counts as present when it has either host data or a buffer; absent arrays are
        // never enabled.
        present[i] = optional[i].data != nullptr || optional[i].buffer != 0;
        if (present[i])
            setPointer(optional[i], type);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    // Positions are set last, so with buffer objects the position buffer stays bound through the
    // loop until the unbind below.
    setPointer(positions, type);

    loop(
        [&](const DrawRun& run) {
            // Arrays in host memory are sent again with every draw.
            std::size_t hostComponents = positions.buffer == 0 ? 3 : 0;
            for (int i = 0; i < 3; ++i) {
                if (present[i] && (run.attributes & optional[i].attribute) != 0) {
                    glEnableClientState(optional[i].state);
                    if (optional[i].buffer == 0)
                        hostComponents += clientArrayComponents(optional[i].state);
                } else {
                    glDisableClientState(optional[i].state);
                }
            }
            // Rounded down to whole polygons, matching what drawPolygons draws: count 10 with size
            // 4 gives 8 corners.
            const GLsizei corners = run.polygonSize > 0 ? run.count / run.polygonSize * run.polygonSize : run.count;
            countUploadedBytes(static_cast<std::size_t>(corners) * hostComponents * typeSize(type));
            if (run.polygonSize > 0) {
                drawPolygons(run, firsts, counts);
            } else {
                glDrawArrays(run.mode, run.first, run.count);
                countDrawCall();
            }
        },
        false);

    if (positions.buffer != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        countStateChange();
    }
    // All three optional states are disabled, whatever the runs enabled.
    for (const ClientArray& array : optional)
        glDisableClientState(array.state);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace

// All four recorded fields must match for a held list to be reused.
bool operator==(const ListContent& a, const ListContent& b)
{
    return a.colours == b.colours && a.tessellated == b.tessellated && a.geometryStage == b.geometryStage
           && a.programSwitches == b.programSwitches;
}

bool operator!=(const ListContent& a, const ListContent& b)
{
    return !(a == b);
}

bool listIsStale(const HeldList& held, const ListContent& asked)
{
    // A refusal wins over everything: a refused list is never stale, even when none is compiled.
    return !held.refused && (!held.compiled || held.content != asked);
}

bool buffersAreStale(bool held, bool refused, std::size_t cornerCount)
{
    return !refused && !held && cornerCount > 0;
}

// Example: 1000 corners of doubles with every array present take 1000*12*8 = 96000 bytes.
std::size_t arrayBytes(const GeometryArrays& arrays)
{
    std::size_t components = 3;
    components += arrays.normals != nullptr ? 3 : 0;
    components += arrays.texCoords != nullptr ? 2 : 0;
    components += arrays.colors != nullptr ? 4 : 0;
    return arrays.cornerCount * components * typeSize(arrays.type);
}

bool GeometryCache::refused(std::size_t bytes) const
{
    // The check looks at every pending error; the first stays for the
    // frame's report.
    const bool outOfMemory = takeOutOfMemoryError();
    // uploadLimitForTests defaults to the largest size_t, so only an out-of-memory error can
    // refuse unless a test lowers it.
    return outOfMemory || bytes > uploadLimitForTests;
}

bool GeometryCache::draw(const CacheRequest& request, const GeometryArrays& arrays, const DrawLoop& loop)
{
    switch (request.method) {
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
        // USE_NO_CACHING_METHOD_2 sends each corner by pointer and USE_NO_CACHING_METHOD_1 sends
        // it by value.
        drawImmediate(arrays, request.method != USE_NO_CACHING_METHOD_1, loop);
        return true;
    case USE_VERTEX_ARRAYS:
        drawVertexArrays(arrays, loop);
        return true;
    case USE_DISPLAY_LISTS: {
        const int i = static_cast<int>(request.pass);
        bool accepted = true;
        if (listIsStale(lists[i], request.content))
            accepted = compileList(request.pass, request.content, arrays, loop);
        // A list refused just now is not compiled, so nothing is called and false is returned.
        if (lists[i].compiled) {
            glCallList(listName(request.pass));
            countDrawCall();
        }
        return accepted;
    }
    // USE_VBOS and any other method value take the buffer-object path.
    default: {
        bool accepted = true;
        if (buffersAreStale(hasBuffers(), buffersRefused, arrays.cornerCount))
            accepted = createBuffers(arrays);
        if (hasBuffers())
            drawBufferObjects(arrays, loop);
        return accepted;
    }
    }
}

bool GeometryCache::build(const CacheRequest& request, const GeometryArrays& arrays, const DrawLoop& loop)
{
    if (request.method == USE_DISPLAY_LISTS)
        return compileList(request.pass, request.content, arrays, loop);
    // With zero corners, no buffers are made and the build still succeeds.
    if (request.method == USE_VBOS && arrays.cornerCount > 0)
        return createBuffers(arrays);
    return true;
}

void GeometryCache::release()
{
    deleteLists();
    deleteBuffers();
    // Clearing the refusals lets the next draw or build ask the driver again.
    lists[0].refused = lists[1].refused = false;
    buffersRefused = false;
}

bool GeometryCache::hasList(ListPass pass) const
{
    return lists[static_cast<int>(pass)].compiled;
}

bool GeometryCache::hasBuffers() const
{
    return positionBuffer != 0;
}

void GeometryCache::drawImmediate(const GeometryArrays& arrays, bool byPointer, const DrawLoop& loop) const
{
    if (arrays.type == GL_DOUBLE)
        drawImmediateOf<GLdouble>(arrays, byPointer, false, loop);
    else
        drawImmediateOf<GLfloat>(arrays, byPointer, false, loop);
}

void GeometryCache::drawVertexArrays(const GeometryArrays& arrays, const DrawLoop& loop)
{
    const ClientArray optional[3] = {
        {GL_TEXTURE_COORD_ARRAY, TexCoordAttribute, arrays.texCoords, 0},
        {GL_NORMAL_ARRAY, NormalAttribute, arrays.normals, 0},
        {GL_COLOR_ARRAY, ColorAttribute, arrays.colors, 0},
    };
    drawClientArrays(arrays.type, optional, {GL_VERTEX_ARRAY, 0, arrays.positions, 0}, loop, polygonFirsts,
                     polygonCounts);
}

void GeometryCache::drawBufferObjects(const GeometryArrays& arrays, const DrawLoop& loop)
{
    const ClientArray optional[3] = {
        {GL_TEXTURE_COORD_ARRAY, TexCoordAttribute, nullptr, texCoordBuffer},
        {GL_NORMAL_ARRAY, NormalAttribute, nullptr, normalBuffer},
        {GL_COLOR_ARRAY, ColorAttribute, nullptr, colorBuffer},
    };
    drawClientArrays(arrays.type, optional, {GL_VERTEX_ARRAY, 0, nullptr, positionBuffer}, loop, polygonFirsts,
                     polygonCounts);
}

// Returned by reference so compileList can store a newly generated name.
GLuint& GeometryCache::listName(ListPass pass)
{
    return pass == ListPass::Normal ? displayList : outlineDisplayList;
}

bool GeometryCache::compileList(ListPass pass, const ListContent& content, const GeometryArrays& arrays,
                                const DrawLoop& loop)
{
    const int i = static_cast<int>(pass);
    GLuint& name = listName(pass);
    // The name is generated lazily and then kept across recompiles.
    if (name == 0)
        name = glGenLists(1);
    // Compiled by pointer with recordingList set, so the loop knows it is recording and no draw
    // calls are counted.
    glNewList(name, GL_COMPILE);
    if (arrays.type == GL_DOUBLE)
        drawImmediateOf<GLdouble>(arrays, true, true, loop);
    else
        drawImmediateOf<GLfloat>(arrays, true, true, loop);
    glEndList();
    HeldList& held = lists[i];
    // Checked after glEndList, so an out-of-memory error raised by the compile is seen.
    held.compiled = !refused(arrayBytes(arrays));
    held.refused = !held.compiled;
    // The content is stored even on refusal; with refused set, listIsStale stays false until
    // release.
    held.content = content;
    if (held.refused)
        glDeleteLists(name, 1);
    return held.compiled;
}

void GeometryCache::deleteLists()
{
    for (const ListPass pass : {ListPass::Normal, ListPass::Outline}) {
        // glIsList skips names that were never generated; the names are kept, so a later compile
        // records into the same name.
        if (glIsList(listName(pass)))
            glDeleteLists(listName(pass), 1);
        lists[static_cast<int>(pass)].compiled = false;
    }
}

bool GeometryCache::createBuffers(const GeometryArrays& arrays)
{
    const std::size_t scalar = typeSize(arrays.type);
    const struct {
        GLuint* name;
        const void* data;
        std::size_t components;
    } uploads[] = {
        {&positionBuffer, arrays.positions, 3},
        {&normalBuffer, arrays.normals, 3},
        {&texCoordBuffer, arrays.texCoords, 2},
        {&colorBuffer, arrays.colors, 4},
    };
    for (const auto& upload : uploads) {
        if (upload.data == nullptr)
            continue;
        // Each present array gets its own buffer: for example, 1000 float positions take 1000*3*4
        // = 12000 bytes.
        const std::size_t bytes = arrays.cornerCount * upload.components * scalar;
        glGenBuffers(1, upload.name);
        glBindBuffer(GL_ARRAY_BUFFER, *upload.name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), upload.data, GL_STATIC_DRAW);
        countStateChange();
        countUploadedBytes(bytes);
    }
    // Unbinding leaves GL_ARRAY_BUFFER at 0, so the host-pointer vertex-array path reads its
    // pointers as addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    countStateChange();
    // Refusal is checked once after all uploads; on refusal every buffer is deleted, so hasBuffers
    // becomes false.
    buffersRefused = refused(arrayBytes(arrays));
    if (buffersRefused)
        deleteBuffers();
    return !buffersRefused;
}

void GeometryCache::deleteBuffers()
{
    // Each name is reset to 0, so hasBuffers and the upload path see no buffers afterwards.
    for (GLuint* name : {&colorBuffer, &texCoordBuffer, &normalBuffer, &positionBuffer}) {
        if (*name != 0 && glIsBuffer(*name))
            glDeleteBuffers(1, name);
        *name = 0;
    }
}
