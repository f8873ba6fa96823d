#pragma once
// glGetError clears the flag it returns. Code that has to look at the flags
// in the middle of a frame (the out-of-memory check after an upload, the
// programs' uniform uploads) keeps the first error here, so that the report
// at the end of the frame still names the frame's first error.

#include <GL/glew.h>

// Keeps error as the frame's first unless one is kept already; GL_NO_ERROR
// is ignored.
void keepFirstGLError(GLenum error);

// Clears every pending flag, keeping the first, and says whether one of
// them was GL_OUT_OF_MEMORY.
bool takeOutOfMemoryError();

// Clears every pending flag, keeping the first: before a step in the middle
// of a frame that reads the flags for itself (a program built on first use).
void keepPendingGLErrors();

// The error to report at the end of a frame or resize: the kept one (which
// is then forgotten), else glGetError.
GLenum takeFrameGLError();
