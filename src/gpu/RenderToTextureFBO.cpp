/*
 * Builds render-to-texture framebuffers and reports on them. createFrameBufferObject binds a new
 * framebuffer, attaches the renderbuffers the record asks for and a colour texture, then prints
 * the completeness line from checkFrameBufferStatus and the per-attachment report from
 * printFrameBufferStatus before binding the default framebuffer again. The report reads each
 * attachment's type and name, then its size and internal format through the texture or
 * renderbuffer query, and turns the format value into a name from a fixed table. The attachment
 * and renderbuffer queries use the core entry points when the loader has them and the EXT ones
 * otherwise.
 */
#include "gpu/RenderToTextureFBO.h"

#include <iostream>

namespace {

// Pairs an enum with its own spelling: VELMORA_FORMAT_NAME(GL_RGBA8) gives {GL_RGBA8, "GL_RGBA8"}.
#define VELMORA_FORMAT_NAME(value)                                                                                     \
    {                                                                                                                  \
        value, #value                                                                                                  \
    }

struct FormatName {
    GLenum value;
    const char* name;
};

// The classic internal formats the reports name; later sized formats are
// deliberately absent, so they read "Unknown Format".
constexpr FormatName internalFormatNames[] = {
    VELMORA_FORMAT_NAME(GL_STENCIL_INDEX),
    VELMORA_FORMAT_NAME(GL_DEPTH_COMPONENT),
    VELMORA_FORMAT_NAME(GL_ALPHA),
    VELMORA_FORMAT_NAME(GL_RGB),
    VELMORA_FORMAT_NAME(GL_RGBA),
    VELMORA_FORMAT_NAME(GL_LUMINANCE),
    VELMORA_FORMAT_NAME(GL_LUMINANCE_ALPHA),
    VELMORA_FORMAT_NAME(GL_R3_G3_B2),
    VELMORA_FORMAT_NAME(GL_ALPHA4),
    VELMORA_FORMAT_NAME(GL_ALPHA8),
    VELMORA_FORMAT_NAME(GL_ALPHA12),
    VELMORA_FORMAT_NAME(GL_ALPHA16),
    VELMORA_FORMAT_NAME(GL_LUMINANCE4),
    VELMORA_FORMAT_NAME(GL_LUMINANCE8),
    VELMORA_FORMAT_NAME(GL_LUMINANCE12),
    VELMORA_FORMAT_NAME(GL_LUMINANCE16),
    VELMORA_FORMAT_NAME(GL_LUMINANCE4_ALPHA4),
    VELMORA_FORMAT_NAME(GL_LUMINANCE6_ALPHA2),
    VELMORA_FORMAT_NAME(GL_LUMINANCE8_ALPHA8),
    VELMORA_FORMAT_NAME(GL_LUMINANCE12_ALPHA4),
    VELMORA_FORMAT_NAME(GL_LUMINANCE12_ALPHA12),
    VELMORA_FORMAT_NAME(GL_LUMINANCE16_ALPHA16),
    VELMORA_FORMAT_NAME(GL_INTENSITY),
    VELMORA_FORMAT_NAME(GL_INTENSITY4),
    VELMORA_FORMAT_NAME(GL_INTENSITY8),
    VELMORA_FORMAT_NAME(GL_INTENSITY12),
    VELMORA_FORMAT_NAME(GL_INTENSITY16),
    VELMORA_FORMAT_NAME(GL_RGB4),
    VELMORA_FORMAT_NAME(GL_RGB5),
    VELMORA_FORMAT_NAME(GL_RGB8),
    VELMORA_FORMAT_NAME(GL_RGB10),
    VELMORA_FORMAT_NAME(GL_RGB12),
    VELMORA_FORMAT_NAME(GL_RGB16),
    VELMORA_FORMAT_NAME(GL_RGBA2),
    VELMORA_FORMAT_NAME(GL_RGBA4),
    VELMORA_FORMAT_NAME(GL_RGB5_A1),
    VELMORA_FORMAT_NAME(GL_RGBA8),
    VELMORA_FORMAT_NAME(GL_RGB10_A2),
    VELMORA_FORMAT_NAME(GL_RGBA12),
    VELMORA_FORMAT_NAME(GL_RGBA16),
    VELMORA_FORMAT_NAME(GL_DEPTH_COMPONENT16),
    VELMORA_FORMAT_NAME(GL_DEPTH_COMPONENT24),
    VELMORA_FORMAT_NAME(GL_DEPTH_COMPONENT32),
    VELMORA_FORMAT_NAME(GL_DEPTH_STENCIL),
    VELMORA_FORMAT_NAME(GL_DEPTH24_STENCIL8),
    VELMORA_FORMAT_NAME(GL_DEPTH_COMPONENT32F),
    VELMORA_FORMAT_NAME(GL_DEPTH32F_STENCIL8),
    VELMORA_FORMAT_NAME(GL_STENCIL_INDEX1),
    VELMORA_FORMAT_NAME(GL_STENCIL_INDEX4),
    VELMORA_FORMAT_NAME(GL_STENCIL_INDEX8),
    VELMORA_FORMAT_NAME(GL_STENCIL_INDEX16),
};
// Pins the table's size, so adding or dropping an entry has to be matched by changing this count
// as well.
static_assert(sizeof(internalFormatNames) / sizeof(internalFormatNames[0]) == 51);

#undef VELMORA_FORMAT_NAME

struct StatusLine {
    GLenum status;
    const char* line;
};

// Only GL_FRAMEBUFFER_COMPLETE counts as complete; any status not listed here falls through to the
// numeric line in frameBufferStatusText.
constexpr StatusLine statusLines[] = {
    {GL_FRAMEBUFFER_COMPLETE, "Framebuffer initialization is complete."},
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Framebuffer incomplete, incomplete attachment."},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "Framebuffer incomplete, missing attachment."},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "Framebuffer incomplete, attached images must have same dimensions."},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "Framebuffer incomplete, attached images must have same format."},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "Framebuffer incomplete, missing draw buffer."},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "Framebuffer incomplete, missing read buffer."},
    {GL_FRAMEBUFFER_UNSUPPORTED, "Unsupported framebuffer format."},
};

// The report's queries are core 3.0 / ARB_framebuffer_object entry points; a
// driver that offers only EXT_framebuffer_object (the same enums) gets the
// EXT ones.
void getAttachmentParameter(GLenum attachment, GLenum parameter, GLint* value)
{
    // The core pointer is null when the driver lacks it, so this test picks the entry point at run
    // time on every call.
    if (glGetFramebufferAttachmentParameteriv != nullptr)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, value);
    else
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER, attachment, parameter, value);
}

bool isRenderbuffer(GLuint name)
{
    return (glIsRenderbuffer != nullptr ? glIsRenderbuffer(name) : glIsRenderbufferEXT(name)) == GL_TRUE;
}

void bindRenderbuffer(GLuint name)
{
    if (glBindRenderbuffer != nullptr)
        glBindRenderbuffer(GL_RENDERBUFFER, name);
    else
        glBindRenderbufferEXT(GL_RENDERBUFFER, name);
}

void getRenderbufferParameter(GLenum parameter, GLint* value)
{
    if (glGetRenderbufferParameteriv != nullptr)
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, parameter, value);
    else
        glGetRenderbufferParameterivEXT(GL_RENDERBUFFER, parameter, value);
}

// Binds the new renderbuffer only long enough to allocate its storage and leaves renderbuffer
// binding 0 afterwards.
GLuint createRenderbuffer(GLenum storage, int width, int height)
{
    GLuint name = 0;
    glGenRenderbuffersEXT(1, &name);
    glBindRenderbufferEXT(GL_RENDERBUFFER, name);
    glRenderbufferStorageEXT(GL_RENDERBUFFER, storage, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER, 0);
    return name;
}

void printAttachment(const char* prefix, GLenum attachment)
{
    GLint type = GL_NONE;
    // GL_NONE means nothing is attached at this point; the attachment is then left out of the
    // report, and its name is read only once something is attached.
    getAttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE)
        return;
    GLint name = 0;
    getAttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    std::cout << prefix;
    // The name is turned into a size and format description by the matching query, which binds and
    // then unbinds the object.
    if (type == GL_TEXTURE)
        std::cout << "GL_TEXTURE, " << getTextureParameters(GLuint(name)) << std::endl;
    else if (type == GL_RENDERBUFFER)
        std::cout << "GL_RENDERBUFFER, " << getRenderbufferParameters(GLuint(name)) << std::endl;
}

} // namespace

std::string getInternalFormatName(GLenum format)
{
    // A linear search over the 51 entries that returns the first match.
    for (const FormatName& entry : internalFormatNames)
        if (entry.value == format)
            return entry.name;
    return "Unknown Format";
}

FrameBufferStatusText frameBufferStatusText(GLenum status)
{
    for (const StatusLine& entry : statusLines)
        if (entry.status == status)
            return {entry.line, status == GL_FRAMEBUFFER_COMPLETE};
    // A status outside the table, such as the 0 that glCheckFramebufferStatus returns on error,
    // reads "Framebuffer unknown error: 0" and counts as incomplete.
    return {"Framebuffer unknown error: " + std::to_string(status), false};
}

std::string imageParametersText(int width, int height, GLenum internalFormat)
{
    // Example: 640, 480 and GL_RGBA8 give "640x480, GL_RGBA8".
    return std::to_string(width) + "x" + std::to_string(height) + ", " + getInternalFormatName(internalFormat);
}

void createFrameBufferObject(RenderToTextureFBO& fbo, int width, int height)
{
    fbo.width = width;
    fbo.height = height;

    // Attachments go to whichever framebuffer is bound, so it is bound before any of them and
    // stays bound until the status and report are printed.
    glGenFramebuffersEXT(1, &fbo.frameBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER, fbo.frameBuffer);

    if (fbo.useDepthRenderbuffer) {
        fbo.depthRenderbuffer = createRenderbuffer(GL_DEPTH_COMPONENT32, width, height);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fbo.depthRenderbuffer);
    }
    if (fbo.useDepthStencilRenderbuffer) {
        // One renderbuffer serves both the depth and the stencil point; with both flags set it
        // takes the depth point after the plain depth renderbuffer did.
        fbo.depthStencilRenderbuffer = createRenderbuffer(GL_DEPTH_STENCIL, width, height);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     fbo.depthStencilRenderbuffer);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     fbo.depthStencilRenderbuffer);
    }

    glGenTextures(1, &fbo.texture);
    // Unit 0 is made active so the texture setup below lands on it; the active unit stays 0
    // afterwards.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fbo.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A linear minification filter without mipmaps keeps the single level complete; a mipmapping
    // filter would need levels that are never made.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A null data pointer allocates width by height storage of the record's format and type
    // without uploading any pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(fbo.internalFormat), width, height, 0, fbo.format, fbo.type, nullptr);
    // Unbinding before attaching is fine: the attachment refers to the texture by name, not by its
    // binding.
    glBindTexture(GL_TEXTURE_2D, 0);

    glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbo.texture, 0);

    // checkFrameBufferStatus prints its own status line first, so creation prints that line, this
    // verdict line, then the attachment report.
    if (checkFrameBufferStatus())
        std::cout << "checkFrameBufferStatus() reported all ok." << std::endl;
    else
        std::cout << "checkFrameBufferStatus() reported an FBO error." << std::endl;
    printFrameBufferStatus();

    // The default framebuffer is bound only after the status was read from the new one.
    glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
}

void deleteFrameBufferObject(RenderToTextureFBO& fbo)
{
    // Deleting name 0 is ignored by OpenGL, so a record never created (or
    // already deleted) passes through harmlessly.
    glDeleteFramebuffersEXT(1, &fbo.frameBuffer);
    // Zeroing each name makes a second call delete 0, which OpenGL ignores.
    fbo.frameBuffer = 0;
    // Only the renderbuffers the flags call for are deleted; a flag set without creation still
    // holds name 0.
    if (fbo.useDepthRenderbuffer) {
        glDeleteRenderbuffersEXT(1, &fbo.depthRenderbuffer);
        fbo.depthRenderbuffer = 0;
    }
    if (fbo.useDepthStencilRenderbuffer) {
        glDeleteRenderbuffersEXT(1, &fbo.depthStencilRenderbuffer);
        fbo.depthStencilRenderbuffer = 0;
    }
    glDeleteTextures(1, &fbo.texture);
    fbo.texture = 0;
    // Bindings are reset to 0 whether or not the deleted objects were bound.
    glBindRenderbufferEXT(GL_RENDERBUFFER, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool checkFrameBufferStatus()
{
    // Reads the status of whatever framebuffer is bound to GL_FRAMEBUFFER, not of a particular
    // record.
    const FrameBufferStatusText text = frameBufferStatusText(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER));
    std::cout << text.line << std::endl;
    return text.complete;
}

void printFrameBufferStatus()
{
    std::cout << "\n===== FBO STATUS =====\n";

    GLint colorAttachments = 0;
    // Every attachment point up to the driver's maximum is asked, and printAttachment prints only
    // the occupied ones.
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colorAttachments);
    std::cout << "Max Number of Color Buffer Attachment Points: " << colorAttachments << std::endl;

    for (GLint i = 0; i < colorAttachments; ++i) {
        const std::string prefix = "Color Attachment " + std::to_string(i) + ": ";
        // The colour attachment enums are consecutive, so adding i to GL_COLOR_ATTACHMENT0 names
        // point i.
        printAttachment(prefix.c_str(), GL_COLOR_ATTACHMENT0 + GLenum(i));
    }
    printAttachment("Depth Attachment:   ", GL_DEPTH_ATTACHMENT);
    printAttachment("Stencil Attachment: ", GL_STENCIL_ATTACHMENT);

    std::cout << std::endl;
}

std::string getTextureParameters(GLuint texture)
{
    if (glIsTexture(texture) == GL_FALSE)
        return "Not a Texture object";
    GLint width = 0;
    GLint height = 0;
    GLint format = 0;
    // Binding is needed for the level queries; binding 0 afterwards changes the active unit's 2D
    // binding as a side effect.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    return imageParametersText(width, height, GLenum(format));
}

std::string getRenderbufferParameters(GLuint renderbuffer)
{
    if (!isRenderbuffer(renderbuffer))
        return "Not a Renderbuffer object";
    GLint width = 0;
    GLint height = 0;
    GLint format = 0;
    // As with textures, the renderbuffer binding is left at 0 after the queries.
    bindRenderbuffer(renderbuffer);
    getRenderbufferParameter(GL_RENDERBUFFER_WIDTH, &width);
    getRenderbufferParameter(GL_RENDERBUFFER_HEIGHT, &height);
    getRenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    bindRenderbuffer(0);
    return imageParametersText(width, height, GLenum(format));
}
