#include "scenes/GeometryCache.h"

#include <cstdint>

namespace {

std::size_t typeSize(GLenum type)
{
    return type == GL_DOUBLE ? sizeof(GLdouble) : sizeof(GLfloat);
}

// One corner in immediate mode: normal, texture coordinate on unit 0, then
// the position, by value or through pointers into the arrays.
template <typename T> struct Corner;

template <> struct Corner<GLdouble> {
    static void byValue(const GLdouble* n, const GLdouble* t, const GLdouble* p)
    {
        if (n != nullptr)
            glNormal3d(n[0], n[1], n[2]);
        if (t != nullptr)
            glMultiTexCoord2d(GL_TEXTURE0, t[0], t[1]);
        glVertex3d(p[0], p[1], p[2]);
    }
    static void byPointer(const GLdouble* n, const GLdouble* t, const GLdouble* p)
    {
        if (n != nullptr)
            glNormal3dv(n);
        if (t != nullptr)
            glMultiTexCoord2dv(GL_TEXTURE0, t);
        glVertex3dv(p);
    }
};

template <> struct Corner<GLfloat> {
    static void byValue(const GLfloat* n, const GLfloat* t, const GLfloat* p)
    {
        if (n != nullptr)
            glNormal3f(n[0], n[1], n[2]);
        if (t != nullptr)
            glMultiTexCoord2f(GL_TEXTURE0, t[0], t[1]);
        glVertex3f(p[0], p[1], p[2]);
    }
    static void byPointer(const GLfloat* n, const GLfloat* t, const GLfloat* p)
    {
        if (n != nullptr)
            glNormal3fv(n);
        if (t != nullptr)
            glMultiTexCoord2fv(GL_TEXTURE0, t);
        glVertex3fv(p);
    }
};

template <typename T> void drawImmediateOf(const GeometryArrays& arrays, bool byPointer, const DrawLoop& loop)
{
    const T* positions = static_cast<const T*>(arrays.positions);
    const T* normals = static_cast<const T*>(arrays.normals);
    const T* texCoords = static_cast<const T*>(arrays.texCoords);
    loop([&](GLenum mode, GLint first, GLsizei count) {
        glBegin(mode);
        for (GLint c = first; c < first + count; ++c) {
            const std::size_t i = static_cast<std::size_t>(c);
            const T* n = normals != nullptr ? normals + 3 * i : nullptr;
            const T* t = texCoords != nullptr ? texCoords + 2 * i : nullptr;
            if (byPointer)
                Corner<T>::byPointer(n, t, positions + 3 * i);
            else
                Corner<T>::byValue(n, t, positions + 3 * i);
        }
        glEnd();
    });
}

// Client arrays from pointers (vertex arrays) or buffer offsets (buffer
// objects), the draws, then the arrays switched off again.
void drawClientArrays(GLenum type, const void* positions, const void* normals, const void* texCoords,
                      const DrawLoop& loop, const GLuint buffers[3])
{
    glClientActiveTexture(GL_TEXTURE0);
    if (texCoords != nullptr || buffers[2] != 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (buffers[2] != 0)
            glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        glTexCoordPointer(2, type, 0, texCoords);
    }
    if (normals != nullptr || buffers[1] != 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        if (buffers[1] != 0)
            glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glNormalPointer(type, 0, normals);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    if (buffers[0] != 0)
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glVertexPointer(3, type, 0, positions);

    loop([](GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); });

    if (buffers[0] != 0)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace

bool takeOutOfMemoryError()
{
    bool outOfMemory = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    return outOfMemory;
}

void GeometryCache::drawImmediate(const GeometryArrays& arrays, bool byPointer, const DrawLoop& loop) const
{
    if (arrays.type == GL_DOUBLE)
        drawImmediateOf<GLdouble>(arrays, byPointer, loop);
    else
        drawImmediateOf<GLfloat>(arrays, byPointer, loop);
}

void GeometryCache::drawVertexArrays(const GeometryArrays& arrays, const DrawLoop& loop) const
{
    const GLuint noBuffers[3] = {0, 0, 0};
    drawClientArrays(arrays.type, arrays.positions, arrays.normals, arrays.texCoords, loop, noBuffers);
}

GLuint& GeometryCache::listName(ListPass pass)
{
    return pass == ListPass::Normal ? displayList : outlineDisplayList;
}

GLuint GeometryCache::listName(ListPass pass) const
{
    return pass == ListPass::Normal ? displayList : outlineDisplayList;
}

bool GeometryCache::compileList(ListPass pass, const GeometryArrays& arrays, const DrawLoop& loop)
{
    GLuint& name = listName(pass);
    if (name == 0)
        name = glGenLists(1);
    glNewList(name, GL_COMPILE);
    drawImmediate(arrays, true, loop);
    glEndList();
    if (takeOutOfMemoryError()) {
        glDeleteLists(name, 1);
        listCompiled[static_cast<int>(pass)] = false;
        return false;
    }
    listCompiled[static_cast<int>(pass)] = true;
    return true;
}

bool GeometryCache::hasList(ListPass pass) const
{
    return listCompiled[static_cast<int>(pass)] && glIsList(listName(pass));
}

void GeometryCache::callList(ListPass pass) const
{
    glCallList(listName(pass));
}

void GeometryCache::deleteLists()
{
    for (const ListPass pass : {ListPass::Normal, ListPass::Outline}) {
        if (glIsList(listName(pass)))
            glDeleteLists(listName(pass), 1);
        listCompiled[static_cast<int>(pass)] = false;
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
    };
    for (const auto& upload : uploads) {
        if (upload.data == nullptr)
            continue;
        glGenBuffers(1, upload.name);
        glBindBuffer(GL_ARRAY_BUFFER, *upload.name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(arrays.cornerCount * upload.components * scalar),
                     upload.data, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (takeOutOfMemoryError()) {
        deleteBuffers();
        return false;
    }
    return true;
}

bool GeometryCache::hasBuffers() const
{
    return positionBuffer != 0 && glIsBuffer(positionBuffer);
}

void GeometryCache::drawBufferObjects(const GeometryArrays& arrays, const DrawLoop& loop) const
{
    const GLuint buffers[3] = {positionBuffer, normalBuffer, texCoordBuffer};
    drawClientArrays(arrays.type, nullptr, nullptr, nullptr, loop, buffers);
}

void GeometryCache::deleteBuffers()
{
    for (GLuint* name : {&texCoordBuffer, &normalBuffer, &positionBuffer}) {
        if (*name != 0 && glIsBuffer(*name))
            glDeleteBuffers(1, name);
        *name = 0;
    }
}
