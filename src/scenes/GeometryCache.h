#pragma once
// The five ways the large scenes submit the same arrays to OpenGL: immediate
// mode by value and by pointer, client vertex arrays, display lists and
// buffer objects. The cache owns the list and buffer names; the scene owns
// the arrays and supplies its draw loop (matrices, colours, program
// switches around each draw), so both scenes share one implementation.

#include <GL/glew.h>

#include <cstddef>
#include <functional>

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

// Draws corners [first, first + count) as mode with the given attributes.
using DrawRange = std::function<void(GLenum mode, GLint first, GLsizei count, unsigned attributes)>;
// The scene's loop over its draws, calling the range drawer once per draw.
using DrawLoop = std::function<void(const DrawRange& draw)>;

// The outline pass must not replay the colours the normal pass compiled, so
// each pass has a list of its own.
enum class ListPass { Normal = 0, Outline = 1 };

class GeometryCache {
public:
    void drawImmediate(const GeometryArrays& arrays, bool byPointer, const DrawLoop& loop) const;
    void drawVertexArrays(const GeometryArrays& arrays, const DrawLoop& loop) const;

    // Compiles the pass's list from the pointer immediate path; false, with
    // the list deleted, when the driver ran out of memory.
    bool compileList(ListPass pass, const GeometryArrays& arrays, const DrawLoop& loop);
    bool hasList(ListPass pass) const;
    void callList(ListPass pass) const;
    void deleteLists();

    // Uploads positions, normals, texture coordinates and colours, in order;
    // false, with the buffers deleted, when the driver ran out of memory.
    bool createBuffers(const GeometryArrays& arrays);
    bool hasBuffers() const;
    void drawBufferObjects(const GeometryArrays& arrays, const DrawLoop& loop) const;
    // Colour, texture-coordinate, normal and position buffers, in that order.
    void deleteBuffers();

    // The normal pass's list name; a scene generates it at construction.
    GLuint displayList = 0;
    GLuint outlineDisplayList = 0;
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint colorBuffer = 0;

private:
    GLuint& listName(ListPass pass);
    GLuint listName(ListPass pass) const;
    bool listCompiled[2] = {false, false};
};

// Clears pending errors and says whether one of them was GL_OUT_OF_MEMORY.
bool takeOutOfMemoryError();
