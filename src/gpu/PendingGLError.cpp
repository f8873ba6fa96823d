#include "gpu/PendingGLError.h"

namespace {

// One context, one thread: the scenes and their frames live on the thread
// that owns the context.
GLenum keptError = GL_NO_ERROR;

} // namespace

void keepFirstGLError(GLenum error)
{
    if (keptError == GL_NO_ERROR)
        keptError = error;
}

bool takeOutOfMemoryError()
{
    bool outOfMemory = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        keepFirstGLError(error);
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    }
    return outOfMemory;
}

void keepPendingGLErrors()
{
    takeOutOfMemoryError();
}

GLenum takeFrameGLError()
{
    const GLenum kept = keptError;
    keptError = GL_NO_ERROR;
    return kept != GL_NO_ERROR ? kept : glGetError();
}
