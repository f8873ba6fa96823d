#pragma once
// Render-to-texture framebuffer objects: a colour texture with an optional
// depth or packed depth-stencil renderbuffer, created at a given size, with
// a completeness check and an attachment report on standard output.

#include <GL/glew.h>

#include <string>

// One framebuffer object and what is attached to it. A scene sets one of the
// two renderbuffer flags (and, if it wants, another colour format) before
// creation; the GL names belong to the record between creation and deletion.
struct RenderToTextureFBO {
    bool useDepthRenderbuffer = false;
    bool useDepthStencilRenderbuffer = false;
    GLenum internalFormat = GL_RGBA8;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    GLuint frameBuffer = 0;
    GLuint depthRenderbuffer = 0;
    GLuint depthStencilRenderbuffer = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

// Creates the framebuffer, its renderbuffer and colour texture at the given
// size, prints the status line and the attachment report, and leaves the
// default framebuffer bound. The record's names must be 0 (delete first to
// recreate). Needs GL_EXT_framebuffer_object.
void createFrameBufferObject(RenderToTextureFBO& fbo, int width, int height);

// Deletes the GL objects, zeroes their names and unbinds framebuffer,
// renderbuffer and texture. Harmless on a record never created.
void deleteFrameBufferObject(RenderToTextureFBO& fbo);

// Checks the framebuffer bound to GL_FRAMEBUFFER, prints one status line and
// returns true only when it is complete.
bool checkFrameBufferStatus();

// Prints the attachment report of the bound framebuffer.
void printFrameBufferStatus();

// "<width>x<height>, <format name>" of level 0 of a 2D texture or of a
// renderbuffer, or "Not a Texture object" / "Not a Renderbuffer object".
std::string getTextureParameters(GLuint texture);
std::string getRenderbufferParameters(GLuint renderbuffer);

// The OpenGL name of an internal-format value ("GL_DEPTH_COMPONENT24"), or
// "Unknown Format" for values outside the classic set (GL_R8, GL_RGBA16F...).
std::string getInternalFormatName(GLenum format);

// The status line for a framebuffer status value (without its line end) and
// whether that status means complete.
struct FrameBufferStatusText {
    std::string line;
    bool complete;
};
FrameBufferStatusText frameBufferStatusText(GLenum status);

// "<width>x<height>, <format name>", as the two parameter reports give it.
std::string imageParametersText(int width, int height, GLenum internalFormat);
