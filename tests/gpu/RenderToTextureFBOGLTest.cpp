/*
 * Checks the render-to-texture framebuffer helpers, first as pure functions and then against a
 * live GL context. Format names and status lines are checked value by value without a context. The
 * FrameBufferObject fixture creates, reports and deletes a RenderToTextureFBO record while
 * capturing the stdout report that creation prints. Each test checks the GL error state, the
 * object names stored in the record, the texts that describe attachments, and the bindings left
 * behind.
 */
#include "gpu/RenderToTextureFBO.h"
#include "support/GLTestContext.h"

#include <gmock/gmock.h>

#include <string>

using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Expands to a NamedFormat pair whose name is the stringized token of the value, so each table row
// cannot pair a value with some other name.
#define NAMED(value)                                                                                                   \
    {                                                                                                                  \
        value, #value                                                                                                  \
    }

// One expected pairing of an enum value with the text getInternalFormatName should return for it.
struct NamedFormat {
    GLenum value;
    const char* name;
};

TEST(InternalFormatName, EveryClassicFormatIsNamedAfterItsOwnValue)
{
    const NamedFormat formats[] = {
        NAMED(GL_STENCIL_INDEX),
        NAMED(GL_DEPTH_COMPONENT),
        NAMED(GL_ALPHA),
        NAMED(GL_RGB),
        NAMED(GL_RGBA),
        NAMED(GL_LUMINANCE),
        NAMED(GL_LUMINANCE_ALPHA),
        NAMED(GL_R3_G3_B2),
        NAMED(GL_ALPHA4),
        NAMED(GL_ALPHA8),
        NAMED(GL_ALPHA12),
        NAMED(GL_ALPHA16),
        NAMED(GL_LUMINANCE4),
        NAMED(GL_LUMINANCE8),
        NAMED(GL_LUMINANCE12),
        NAMED(GL_LUMINANCE16),
        NAMED(GL_LUMINANCE4_ALPHA4),
        NAMED(GL_LUMINANCE6_ALPHA2),
        NAMED(GL_LUMINANCE8_ALPHA8),
        NAMED(GL_LUMINANCE12_ALPHA4),
        NAMED(GL_LUMINANCE12_ALPHA12),
        NAMED(GL_LUMINANCE16_ALPHA16),
        NAMED(GL_INTENSITY),
        NAMED(GL_INTENSITY4),
        NAMED(GL_INTENSITY8),
        NAMED(GL_INTENSITY12),
        NAMED(GL_INTENSITY16),
        NAMED(GL_RGB4),
        NAMED(GL_RGB5),
        NAMED(GL_RGB8),
        NAMED(GL_RGB10),
        NAMED(GL_RGB12),
        NAMED(GL_RGB16),
        NAMED(GL_RGBA2),
        NAMED(GL_RGBA4),
        NAMED(GL_RGB5_A1),
        NAMED(GL_RGBA8),
        NAMED(GL_RGB10_A2),
        NAMED(GL_RGBA12),
        NAMED(GL_RGBA16),
        NAMED(GL_DEPTH_COMPONENT16),
        NAMED(GL_DEPTH_COMPONENT24),
        NAMED(GL_DEPTH_COMPONENT32),
        NAMED(GL_DEPTH_STENCIL),
        NAMED(GL_DEPTH24_STENCIL8),
        NAMED(GL_DEPTH_COMPONENT32F),
        NAMED(GL_DEPTH32F_STENCIL8),
        NAMED(GL_STENCIL_INDEX1),
        NAMED(GL_STENCIL_INDEX4),
        NAMED(GL_STENCIL_INDEX8),
        NAMED(GL_STENCIL_INDEX16),
    };
    // std::hex prints the failing value in hex in the failure message.
    for (const NamedFormat& format : formats)
        EXPECT_EQ(format.name, getInternalFormatName(format.value)) << std::hex << format.value;

    // Formats outside the table, including sized float, sRGB and single-channel formats and zero,
    // all fall back to "Unknown Format".
    for (GLenum later : {GLenum(GL_R8), GLenum(GL_RGBA16F), GLenum(GL_RGBA32F), GLenum(GL_SRGB8_ALPHA8), GLenum(0)})
        EXPECT_EQ("Unknown Format", getInternalFormatName(later)) << std::hex << later;
}

#undef NAMED

TEST(FrameBufferStatusText, EachStatusHasItsLineAndOnlyCompleteIsTrue)
{
    // Each row gives a status, its expected line and whether the status counts as complete.
    const struct {
        GLenum status;
        const char* line;
        bool complete;
    } cases[] = {
        {GL_FRAMEBUFFER_COMPLETE, "Framebuffer initialization is complete.", true},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Framebuffer incomplete, incomplete attachment.", false},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "Framebuffer incomplete, missing attachment.", false},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "Framebuffer incomplete, attached images must have same dimensions.",
         false},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "Framebuffer incomplete, attached images must have same format.",
         false},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "Framebuffer incomplete, missing draw buffer.", false},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "Framebuffer incomplete, missing read buffer.", false},
        {GL_FRAMEBUFFER_UNSUPPORTED, "Unsupported framebuffer format.", false},
        // GL_FRAMEBUFFER_INCOMPLETE_DUPLICATE_ATTACHMENT_EXT has no line of its own.
        {0x8CD8, "Framebuffer unknown error: 36056", false},
        {0, "Framebuffer unknown error: 0", false},
    };
    // Only GL_FRAMEBUFFER_COMPLETE yields complete. Any other status, known or not, yields false,
    // and unknown ones print their value in decimal: 0x8CD8 prints as 36056.
    for (const auto& c : cases) {
        const FrameBufferStatusText text = frameBufferStatusText(c.status);
        EXPECT_EQ(c.line, text.line);
        EXPECT_EQ(c.complete, text.complete) << c.line;
    }
}

// Each test in this fixture needs a current context with GL_EXT_framebuffer_object and is skipped
// otherwise.
class FrameBufferObject : public ::testing::Test {
protected:
    // Taking the pending error here means later takeError checks see only errors raised by the
    // test itself.
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        if (!GLEW_EXT_framebuffer_object)
            GTEST_SKIP() << "driver lacks GL_EXT_framebuffer_object";
        testing_gl::takeError();
    }

    // Runs even when a test never created the record. DeletingARecordNeverCreatedIsHarmless shows
    // that deleting an empty record raises no GL error.
    void TearDown() override { deleteFrameBufferObject(fbo); }

    // The whole output of one creation.
    std::string create(int width, int height)
    {
        ::testing::internal::CaptureStdout();
        // Creation prints its status report to stdout, so it is captured here and handed back
        // whole for exact comparison.
        createFrameBufferObject(fbo, width, height);
        return ::testing::internal::GetCapturedStdout();
    }

    // Starts at -1 so a query that writes nothing cannot pass for a zero binding.
    static GLint binding(GLenum query)
    {
        GLint name = -1;
        glGetIntegerv(query, &name);
        return name;
    }

    // Options are set on this record before create, and create fills in its GL object names and
    // size.
    RenderToTextureFBO fbo;
};

// With a depth renderbuffer only, the depth and stencil renderbuffer name stays 0 and the report
// has no stencil line.
TEST_F(FrameBufferObject, DepthRecordReportsTextureAndDepthButNoStencil)
{
    fbo.useDepthRenderbuffer = true;
    const std::string out = create(64, 32);

    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    EXPECT_NE(0u, fbo.frameBuffer);
    EXPECT_NE(0u, fbo.depthRenderbuffer);
    EXPECT_EQ(0u, fbo.depthStencilRenderbuffer);
    EXPECT_NE(0u, fbo.texture);
    EXPECT_EQ(64, fbo.width);
    EXPECT_EQ(32, fbo.height);

    // The attachment count varies by driver, so the expected text reads it from the same context.
    GLint maxAttachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &maxAttachments);
    // The report starts with the status line, a confirmation, then the attachment count and colour
    // attachment 0 with its size and format name.
    const std::string expectedStart = "Framebuffer initialization is complete.\n"
                                      "checkFrameBufferStatus() reported all ok.\n"
                                      "\n===== FBO STATUS =====\n"
                                      "Max Number of Color Buffer Attachment Points: "
                                      + std::to_string(maxAttachments)
                                      + "\nColor Attachment 0: GL_TEXTURE, 64x32, GL_RGBA8\n";
    // Only the start of the report is compared exactly. The depth line's format is checked by
    // prefix, since the driver may report a sized depth format.
    EXPECT_EQ(expectedStart, out.substr(0, expectedStart.size()));
    EXPECT_THAT(out, HasSubstr("\nDepth Attachment:   GL_RENDERBUFFER, 64x32, GL_DEPTH_COMPONENT"));
    EXPECT_THAT(out, Not(HasSubstr("Stencil Attachment")));
    EXPECT_THAT(out, Not(HasSubstr("Color Attachment 1")));
    // The report ends with an empty line.
    EXPECT_EQ("\n\n", out.substr(out.size() - 2));

    // Creation leaves the default framebuffer, unit 0 and no texture bound.
    EXPECT_EQ(0, binding(GL_FRAMEBUFFER_BINDING));
    // The renderbuffer and texture bindings are also back to 0 and texture unit 0 is active, so
    // creation changes no state a caller would see.
    EXPECT_EQ(0, binding(GL_RENDERBUFFER_BINDING));
    EXPECT_EQ(0, binding(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(GL_TEXTURE0, binding(GL_ACTIVE_TEXTURE));
}

// Needs packed depth and stencil, and skips if the driver lacks it.
TEST_F(FrameBufferObject, DepthStencilRecordReportsTheRenderbufferTwice)
{
    if (!GLEW_EXT_packed_depth_stencil)
        GTEST_SKIP() << "driver lacks GL_EXT_packed_depth_stencil";
    // This option fills depthStencilRenderbuffer and leaves depthRenderbuffer at 0.
    fbo.useDepthStencilRenderbuffer = true;
    const std::string out = create(64, 64);

    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    EXPECT_EQ(0u, fbo.depthRenderbuffer);
    EXPECT_NE(0u, fbo.depthStencilRenderbuffer);
    EXPECT_THAT(out, HasSubstr("checkFrameBufferStatus() reported all ok.\n"));
    // Drivers may report the packed format by its sized or unsized name, so the expected report
    // reuses what the object itself describes.
    const std::string described = getRenderbufferParameters(fbo.depthStencilRenderbuffer);
    EXPECT_THAT(described, AnyOf(Eq("64x64, GL_DEPTH24_STENCIL8"), Eq("64x64, GL_DEPTH_STENCIL")));
    // One renderbuffer is attached as both depth and stencil, so both lines carry the same
    // description.
    EXPECT_THAT(out, HasSubstr("\nDepth Attachment:   GL_RENDERBUFFER, " + described
                               + "\nStencil Attachment: GL_RENDERBUFFER, " + described + "\n"));
}

// Skips on drivers without float textures.
TEST_F(FrameBufferObject, FloatingPointColourIsAnUnknownFormat)
{
    if (!GLEW_ARB_texture_float)
        GTEST_SKIP() << "driver lacks GL_ARB_texture_float";
    fbo.useDepthRenderbuffer = true;
    // GL_RGBA16F is not in the name table above, so the colour line ends in "Unknown Format".
    fbo.internalFormat = GL_RGBA16F;
    fbo.format = GL_RGBA;
    fbo.type = GL_FLOAT;
    const std::string out = create(32, 32);

    EXPECT_THAT(out, HasSubstr("\nColor Attachment 0: GL_TEXTURE, 32x32, Unknown Format\n"));
}

// After a delete the record can be created again, and the report is the same text apart from the
// size.
TEST_F(FrameBufferObject, RecreationAtTwiceTheSizeReportsAgainWithTheNewSize)
{
    fbo.useDepthRenderbuffer = true;
    const std::string first = create(40, 30);
    // Deletion sets the stored names back to 0.
    deleteFrameBufferObject(fbo);
    EXPECT_EQ(0u, fbo.frameBuffer);
    EXPECT_EQ(0u, fbo.depthRenderbuffer);
    EXPECT_EQ(0u, fbo.texture);

    const std::string second = create(80, 60);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    std::string expected = first;
    // Each "40x30" becomes "80x60", a string of the same length. The next search starts at the
    // replaced text, which does not match again, so the loop ends.
    for (std::size_t at = expected.find("40x30"); at != std::string::npos; at = expected.find("40x30", at))
        expected.replace(at, 5, "80x60");
    EXPECT_EQ(expected, second);
    EXPECT_THAT(second, HasSubstr("GL_TEXTURE, 80x60, GL_RGBA8\n"));
}

// The depth-stencil option is set but nothing is created. Two deletes in a row must raise no GL
// error and leave the names at 0.
TEST_F(FrameBufferObject, DeletingARecordNeverCreatedIsHarmless)
{
    fbo.useDepthStencilRenderbuffer = true;
    deleteFrameBufferObject(fbo);
    deleteFrameBufferObject(fbo);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    EXPECT_EQ(0u, fbo.frameBuffer);
    EXPECT_EQ(0u, fbo.texture);
}

// The objects are bound before deletion so the test can check that deletion leaves no binding
// pointing at a freed name.
TEST_F(FrameBufferObject, DeletionFreesTheObjectsAndUnbinds)
{
    fbo.useDepthRenderbuffer = true;
    create(16, 16);
    const GLuint framebuffer = fbo.frameBuffer;
    const GLuint renderbuffer = fbo.depthRenderbuffer;
    const GLuint texture = fbo.texture;
    glBindFramebufferEXT(GL_FRAMEBUFFER, framebuffer);
    glBindTexture(GL_TEXTURE_2D, texture);

    deleteFrameBufferObject(fbo);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    // GL no longer knows any of the three names once the record is deleted.
    EXPECT_FALSE(glIsFramebufferEXT(framebuffer));
    EXPECT_FALSE(glIsRenderbufferEXT(renderbuffer));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(0, binding(GL_FRAMEBUFFER_BINDING));
    EXPECT_EQ(0, binding(GL_TEXTURE_BINDING_2D));
}

TEST_F(FrameBufferObject, NamesThatAreNoObjectsAreSaidSo)
{
    // A name assumed never handed out by glGen* in this context.
    const GLuint neverGenerated = 4000000;
    // Both describers check the name first and return a fixed text rather than querying
    // parameters.
    EXPECT_EQ("Not a Texture object", getTextureParameters(neverGenerated));
    EXPECT_EQ("Not a Renderbuffer object", getRenderbufferParameters(neverGenerated));
}

// The framebuffer is built here directly, not through create, to reach the missing-attachment
// status.
TEST_F(FrameBufferObject, AMissingAttachmentIsReportedAsAnFBOError)
{
    // A framebuffer without any attachment cannot be complete.
    GLuint empty = 0;
    glGenFramebuffersEXT(1, &empty);
    glBindFramebufferEXT(GL_FRAMEBUFFER, empty);
    ::testing::internal::CaptureStdout();
    // checkFrameBufferStatus reads the bound framebuffer, so the empty one must be bound first.
    const bool complete = checkFrameBufferStatus();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Unbound and deleted before the checks, so a failing expectation leaves no state for later
    // tests.
    glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffersEXT(1, &empty);

    EXPECT_FALSE(complete);
    // Only the status line is printed on failure, without the confirmation that create prints on
    // success.
    EXPECT_EQ("Framebuffer incomplete, missing attachment.\n", out);
}

} // namespace
