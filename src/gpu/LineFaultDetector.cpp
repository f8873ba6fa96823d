/*
 * Checks whether a pass-through geometry shader changes what line-mode triangles rasterize to. It
 * draws the same twelve tilted spheres into a 64-by-64 framebuffer with and without that stage and
 * compares the bytes read back. detectLinesAfterGeometryStageFault drives every step: it hands on
 * pending errors and picks core or extension geometry support. Then, inside one scope, it makes a
 * SavedState before a ProbeObjects, so on leaving the scope the probe's objects are deleted first
 * and the caller's state is put back after. One reference frame is drawn, then frameCount probe
 * frames, and a single glGetError afterwards decides whether the run counts.
 */
#include "gpu/LineFaultDetector.h"

#include "gpu/OpenGLDriverInfo.h"
#include "gpu/PendingGLError.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Side in pixels of the square off-screen target; each frame read back is 64 × 64 × 4 = 16384
// bytes.
constexpr int targetSide = 64;
// Frames through the geometry stage: the smoothed-line fault may let the
// first one through and spoil the next.
constexpr int frameCount = 4;
// 4 columns by 3 rows gives 12 spheres, each drawn with its own call in drawFrame.
constexpr int sphereColumns = 4;
constexpr int sphereRows = 3;
constexpr int sphereSlices = 8;
constexpr int sphereStacks = 6;

// Core GLSL 1.50 texts: the geometry stage passes each triangle through.
const char* const coreVertexText = "#version 150\n"
                                   "in vec4 position;\n"
                                   "void main() { gl_Position = position; }\n";
// Three vertices in, the same three out as one strip, so the picture should match the reference
// program's.
const char* const coreGeometryText = "#version 150\n"
                                     "layout(triangles) in;\n"
                                     "layout(triangle_strip, max_vertices = 3) out;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    for (int i = 0; i < 3; ++i) {\n"
                                     "        gl_Position = gl_in[i].gl_Position;\n"
                                     "        EmitVertex();\n"
                                     "    }\n"
                                     "    EndPrimitive();\n"
                                     "}\n";
const char* const coreFragmentText = "#version 150\n"
                                     "out vec4 colour;\n"
                                     "void main() { colour = vec4(0.9, 0.8, 0.2, 1.0); }\n";
// Paints front faces yellow and back faces blue; culling is off during the probe, so both colours
// appear and any wrong gl_FrontFacing value changes pixels.
const char* const coreFacingFragmentText
    = "#version 150\n"
      "out vec4 colour;\n"
      "void main() { colour = gl_FrontFacing ? vec4(0.9, 0.8, 0.2, 1.0) : vec4(0.2, 0.5, 0.9, 1.0); }\n";

// GLSL 1.20 texts for drivers that offer the geometry stage only as an
// extension; its directive line is put in front of the geometry text.
const char* const extensionVertexText = "#version 120\n"
                                        "attribute vec4 position;\n"
                                        "void main() { gl_Position = position; }\n";
// Body only: buildPrograms puts the version and extension lines in front. gl_PositionIn is the
// extension's input array, and since this text has no layout lines the primitive types come from
// program parameters.
const char* const extensionGeometryBody = "void main()\n"
                                          "{\n"
                                          "    for (int i = 0; i < 3; ++i) {\n"
                                          "        gl_Position = gl_PositionIn[i];\n"
                                          "        EmitVertex();\n"
                                          "    }\n"
                                          "    EndPrimitive();\n"
                                          "}\n";
const char* const extensionFragmentText = "#version 120\n"
                                          "void main() { gl_FragColor = vec4(0.9, 0.8, 0.2, 1.0); }\n";
const char* const extensionFacingFragmentText
    = "#version 120\n"
      "void main() { gl_FragColor = gl_FrontFacing ? vec4(0.9, 0.8, 0.2, 1.0) : vec4(0.2, 0.5, 0.9, 1.0); }\n";

// Formats as 0x plus at least four upper-case hex digits; wider values print in full, and a 32-bit
// value needs 11 of the 16 bytes.
std::string hexText(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Two triangles for each slice of each stack.
int sphereVertexCount()
{
    // 8 × 6 × 6 = 288 vertices per sphere.
    return sphereSlices * sphereStacks * 6;
}

// Clip-space positions (x, y, z, w) of the spheres' triangles, one sphere
// after the other, each sphereVertexCount() vertices. The spheres are tilted
// so that their edges cross pixels at many slopes.
std::vector<float> sphereGrid()
{
    const float pi = 3.14159265f;
    // 0.8 / 4 = 0.2, so each sphere is 0.4 wide in clip space against a column pitch of 0.5 and a
    // row pitch of about 0.67, leaving gaps between them.
    const float radius = 0.8f / sphereColumns;
    const float tilt = 0.6f;
    std::vector<float> positions;
    // 12 spheres × 288 vertices × 4 floats = 13824 floats, so inserting never reallocates.
    positions.reserve(static_cast<std::size_t>(sphereColumns * sphereRows * sphereVertexCount() * 4));
    // Turns slice and stack into longitude theta and colatitude phi on a unit sphere, tilts it by
    // 0.6 radians, and appends one point centred on the cell. x and y are scaled by radius while z
    // is only halved, keeping depth between -0.5 and 0.5 with w = 1.
    auto point = [&](float centreX, float centreY, int slice, int stack) {
        const float theta = 2.0f * pi * static_cast<float>(slice) / sphereSlices;
        const float phi = pi * static_cast<float>(stack) / sphereStacks;
        const float x = std::sin(phi) * std::cos(theta);
        const float y = std::cos(phi);
        const float z = std::sin(phi) * std::sin(theta);
        // Tilted about the x axis.
        const float tiltedY = y * std::cos(tilt) - z * std::sin(tilt);
        const float tiltedZ = y * std::sin(tilt) + z * std::cos(tilt);
        positions.insert(positions.end(), {centreX + radius * x, centreY + radius * tiltedY, 0.5f * tiltedZ, 1.0f});
    };
    for (int row = 0; row < sphereRows; ++row) {
        for (int column = 0; column < sphereColumns; ++column) {
            // Cell centres: column 0 gives -1 + 1/4 = -0.75 and columns step by 0.5; row 0 gives
            // -1 + 1/3 ≈ -0.67, then 0 and 0.67.
            const float centreX = -1.0f + (2.0f * static_cast<float>(column) + 1.0f) / sphereColumns;
            const float centreY = -1.0f + (2.0f * static_cast<float>(row) + 1.0f) / sphereRows;
            for (int stack = 0; stack < sphereStacks; ++stack) {
                for (int slice = 0; slice < sphereSlices; ++slice) {
                    // Two triangles per quad, both wound the same way around the corners (s,t),
                    // (s,t+1), (s+1,t+1), (s+1,t). At stack 0 all slices share the pole, so there
                    // the second triangle has two equal corners.
                    point(centreX, centreY, slice, stack);
                    point(centreX, centreY, slice, stack + 1);
                    point(centreX, centreY, slice + 1, stack + 1);
                    point(centreX, centreY, slice, stack);
                    point(centreX, centreY, slice + 1, stack + 1);
                    point(centreX, centreY, slice + 1, stack);
                }
            }
        }
    }
    return positions;
}

// The state the probe changes, read on entry and put back on exit.
class SavedState {
public:
    // Reads every piece of state the probe, or the deletion of its bound objects, may change; the
    // enabled flags are filled by glIsEnabled over the capabilities table.
    SavedState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &packSkipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &packSkipPixels);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        for (Capability& capability : capabilities)
            capability.enabled = glIsEnabled(capability.name);
    }

    // Switches and fixed-function values go back first, then pack settings and the buffer, vertex
    // array, program, renderbuffer and framebuffer bindings. It runs after ProbeObjects has
    // deleted the probe's names, so rebinding also replaces bindings that deletion reset to 0.
    ~SavedState()
    {
        for (const Capability& capability : capabilities) {
            if (capability.enabled)
                glEnable(capability.name);
            else
                glDisable(capability.name);
        }
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glDepthMask(depthMask);
        glDepthFunc(static_cast<GLenum>(depthFunction));
        glClearDepth(clearDepth);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glLineWidth(lineWidth);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // A core profile takes only GL_FRONT_AND_BACK, and there the two
        // modes are always equal.
        if (polygonMode[0] == polygonMode[1]) {
            glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
        } else {
            glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonMode[0]));
            glPolygonMode(GL_BACK, static_cast<GLenum>(polygonMode[1]));
        }
        glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
        glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
        glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glUseProgram(static_cast<GLuint>(program));
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
        // Draw and read bindings are restored separately: the caller may have bound different
        // framebuffers to them, while buildTarget bound one to both.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    }

    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    // One switch and the value glIsEnabled gave for it on entry.
    struct Capability {
        GLenum name;
        GLboolean enabled;
    };
    // Everything that would change what the probe draws or where.
    Capability capabilities[10] = {
        {GL_LINE_SMOOTH, GL_FALSE},         {GL_BLEND, GL_FALSE},          {GL_DEPTH_TEST, GL_FALSE},
        {GL_CULL_FACE, GL_FALSE},           {GL_SCISSOR_TEST, GL_FALSE},   {GL_STENCIL_TEST, GL_FALSE},
        {GL_POLYGON_OFFSET_LINE, GL_FALSE}, {GL_COLOR_LOGIC_OP, GL_FALSE}, {GL_FRAMEBUFFER_SRGB, GL_FALSE},
        {GL_RASTERIZER_DISCARD, GL_FALSE},
    };
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint renderbuffer = 0;
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint packBuffer = 0;
    // Initial values are GL's defaults; a query that raises an error writes nothing, so these are
    // what would be restored then.
    GLint packAlignment = 4;
    GLint packRowLength = 0;
    GLint packSkipRows = 0;
    GLint packSkipPixels = 0;
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat lineWidth = 1.0f;
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLdouble clearDepth = 1.0;
    GLint depthFunction = GL_LESS;
    GLboolean depthMask = GL_TRUE;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

// The GL objects of one probe, deleted with it (deleting name 0 is ignored).
struct ProbeObjects {
    // Each name stays 0 until its builder runs, so a probe that stops part way deletes only what
    // was made.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    // Vertex and fragment stage alone, and with the geometry stage between.
    GLuint referenceProgram = 0;
    GLuint probeProgram = 0;
    // Vertex, geometry and fragment shaders, in the slots compileStage fills.
    GLuint shaders[3] = {0, 0, 0};

    ProbeObjects() = default;
    ProbeObjects(const ProbeObjects&) = delete;
    ProbeObjects& operator=(const ProbeObjects&) = delete;
    ~ProbeObjects()
    {
        // Shaders are deleted while still attached; GL defers deleting an attached shader until
        // its programs go, which happens on the next two lines.
        for (GLuint shader : shaders)
            glDeleteShader(shader);
        glDeleteProgram(probeProgram);
        glDeleteProgram(referenceProgram);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteRenderbuffers(1, &depth);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
    }
};

// The shader's or program's log, or "no log" when the driver gives none.
std::string infoLog(GLuint object, bool isProgram)
{
    // GL_INFO_LOG_LENGTH counts the terminating NUL, so 0 or 1 means the log is empty.
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1)
        return "no log";
    std::string log(static_cast<std::size_t>(length), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, &log[0]);
    else
        glGetShaderInfoLog(object, length, nullptr, &log[0]);
    // Cuts at the first NUL, then drops trailing newlines and spaces so the log reads as the tail
    // of one whyNot sentence.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    return log;
}

// Compiles one stage into *shader; on failure the reason names the stage.
bool compileStage(GLenum stage, const std::string& text, const char* stageName, GLuint* shader, std::string* whyNot)
{
    *shader = glCreateShader(stage);
    // The shader name is already stored in *shader, so a stage that fails to compile is still
    // deleted by ProbeObjects.
    const char* source = text.c_str();
    glShaderSource(*shader, 1, &source, nullptr);
    glCompileShader(*shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &compiled);
    // On failure whyNot becomes, for example, "the probe's geometry shader does not compile: "
    // followed by the driver's log.
    if (compiled == GL_TRUE)
        return true;
    *whyNot = std::string("the probe's ") + stageName + " shader does not compile: " + infoLog(*shader, false);
    return false;
}

// What the probe needs from the driver, or why it cannot run.
struct GeometryStage {
    bool core = false;
    // Set when only the extension offers the stage.
    const char* extension = nullptr;
};

bool findGeometryStage(GeometryStage* stage, std::string* whyNot)
{
    const char* glslText = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    const float glsl = glslText != nullptr ? parseOpenGLVersionNumber(glslText) : 0.0f;
    if (GLEW_VERSION_3_2 && glsl >= 1.5f) {
        stage->core = true;
    } else if (GLEW_ARB_geometry_shader4 && glsl >= 1.2f) {
        stage->extension = "GL_ARB_geometry_shader4";
    } else if (GLEW_EXT_geometry_shader4 && glsl >= 1.2f) {
        stage->extension = "GL_EXT_geometry_shader4";
    } else {
        *whyNot = "no geometry shaders (needs OpenGL 3.2 with GLSL 1.50, or GL_ARB_geometry_shader4 or "
                  "GL_EXT_geometry_shader4)";
        return false;
    }
    // The probe's framebuffer and vertex array, and the state it saves
    // (sRGB writes, rasterizer discard), are OpenGL 3.0.
    if (!GLEW_VERSION_3_0) {
        *whyNot = "no OpenGL 3.0 (framebuffer and vertex array objects)";
        return false;
    }
    return true;
}

// The attribute binding only takes effect at link, so it must come first. It pins position to
// location 0, the array uploadSpheres points at, and both programs share the vertex shader that
// declares it.
bool linkProgram(GLuint program, const char* programName, std::string* whyNot)
{
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    *whyNot = std::string("the ") + programName + " program does not link: " + infoLog(program, true);
    return false;
}

// Both programs share the same vertex and fragment shader objects, so the geometry stage is the
// only difference between the pictures. Compiling stops at the first stage that fails, leaving its
// reason in whyNot. The reference program links before the probe program, and a failed link skips
// the other.
bool buildPrograms(const GeometryStage& stage, const LineFaultProbe& triggers, ProbeObjects& objects,
                   std::string* whyNot)
{
    std::string vertexText = coreVertexText;
    std::string geometryText = coreGeometryText;
    std::string fragmentText = triggers.readsFrontFacing ? coreFacingFragmentText : coreFragmentText;
    if (!stage.core) {
        vertexText = extensionVertexText;
        // For the ARB extension this gives "#version 120", then "#extension
        // GL_ARB_geometry_shader4 : require", then the shared body.
        geometryText
            = std::string("#version 120\n#extension ") + stage.extension + " : require\n" + extensionGeometryBody;
        fragmentText = triggers.readsFrontFacing ? extensionFacingFragmentText : extensionFragmentText;
    }
    if (!compileStage(GL_VERTEX_SHADER, vertexText, "vertex", &objects.shaders[0], whyNot)
        || !compileStage(GL_GEOMETRY_SHADER, geometryText, "geometry", &objects.shaders[1], whyNot)
        || !compileStage(GL_FRAGMENT_SHADER, fragmentText, "fragment", &objects.shaders[2], whyNot))
        return false;
    objects.referenceProgram = glCreateProgram();
    glAttachShader(objects.referenceProgram, objects.shaders[0]);
    glAttachShader(objects.referenceProgram, objects.shaders[2]);
    objects.probeProgram = glCreateProgram();
    for (GLuint shader : objects.shaders)
        glAttachShader(objects.probeProgram, shader);
    if (!stage.core) {
        // Without layout qualifiers the extension takes the primitive types
        // and the vertex count as program parameters; both extensions give
        // their names the same values.
        const auto parameter = std::string(stage.extension) == "GL_EXT_geometry_shader4" ? glProgramParameteriEXT
                                                                                         : glProgramParameteriARB;
        // These parameters are read at link, so they must be set before linkProgram below; three
        // output vertices match the one triangle each input emits.
        parameter(objects.probeProgram, GL_GEOMETRY_INPUT_TYPE_ARB, GL_TRIANGLES);
        parameter(objects.probeProgram, GL_GEOMETRY_OUTPUT_TYPE_ARB, GL_TRIANGLE_STRIP);
        parameter(objects.probeProgram, GL_GEOMETRY_VERTICES_OUT_ARB, 3);
    }
    return linkProgram(objects.referenceProgram, "reference", whyNot)
           && linkProgram(objects.probeProgram, "probe", whyNot);
}

// Binding to GL_FRAMEBUFFER sets both the draw and read framebuffer, so drawFrame renders into
// this target and glReadPixels reads from it. Colour is RGBA8 to match the GL_RGBA,
// GL_UNSIGNED_BYTE read, and the 24-bit depth buffer lets nearer sphere edges hide farther ones.
bool buildTarget(ProbeObjects& objects, std::string* whyNot)
{
    glGenFramebuffers(1, &objects.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    glGenRenderbuffers(1, &objects.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, objects.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetSide, targetSide);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, objects.colour);
    glGenRenderbuffers(1, &objects.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, objects.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetSide, targetSide);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, objects.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The status shows as hex via hexText; the partly built objects are still deleted by
    // ProbeObjects.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        *whyNot = "the framebuffer is incomplete (status " + hexText(status) + ")";
        return false;
    }
    // The probe's framebuffer keeps these; the caller's are not touched.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

// The vertex array is made and bound first, so the attribute pointer and its buffer are recorded
// in it; both stay bound for drawFrame. Stride 0 means tightly packed four-float positions from
// offset 0.
void uploadSpheres(ProbeObjects& objects)
{
    const std::vector<float> positions = sphereGrid();
    glGenVertexArrays(1, &objects.vertexArray);
    glBindVertexArray(objects.vertexArray);
    glGenBuffers(1, &objects.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, objects.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Every frame starts from the same cleared target, opaque black with depth 1.0, so two frames
// drawn with identical state must match byte for byte. Triangles are drawn as one-pixel outlines,
// with line smoothing following triggers. The read fills 16384 bytes and relies on the caller
// having set pack alignment 1 and no pack buffer.
std::vector<std::uint8_t> drawFrame(const LineFaultProbe& triggers)
{
    glViewport(0, 0, targetSide, targetSide);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    if (triggers.lineSmooth)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
    // One draw per sphere, as a scene draws its objects.
    const int perSphere = sphereVertexCount();
    for (int sphere = 0; sphere < sphereColumns * sphereRows; ++sphere)
        glDrawArrays(GL_TRIANGLES, sphere * perSphere, perSphere);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(targetSide * targetSide * 4));
    glReadPixels(0, 0, targetSide, targetSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

LineFaultResult detectLinesAfterGeometryStageFault(const LineFaultProbe& triggers)
{
    // ran stays false until every build step succeeds; each failing step writes its reason into
    // whyNot.
    LineFaultResult result;
    // The caller's errors stay the caller's: kept for the frame's report, so
    // that an error found below is the probe's own.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        keepFirstGLError(error);

    GeometryStage stage;
    // Checked before any state is saved, since nothing has been changed yet.
    if (!findGeometryStage(&stage, &result.whyNot))
        return result;
    {
        // The scope ends before the final error check, so the deletions and the state restore are
        // part of what it sees; ProbeObjects goes first, then SavedState.
        SavedState saved;
        ProbeObjects objects;
        // buildTarget runs only if both programs linked; either failure leaves ran false and skips
        // drawing.
        if (buildPrograms(stage, triggers, objects, &result.whyNot) && buildTarget(objects, &result.whyNot)) {
            uploadSpheres(objects);
            // These eight, with GL_DEPTH_TEST below and GL_LINE_SMOOTH set in drawFrame, are the
            // ten capabilities SavedState restores.
            const GLenum offDuringProbe[] = {
                GL_BLEND,          GL_CULL_FACE,        GL_SCISSOR_TEST,      GL_STENCIL_TEST, GL_POLYGON_OFFSET_LINE,
                GL_COLOR_LOGIC_OP, GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD};
            for (GLenum capability : offDuringProbe)
                glDisable(capability);
            // Depth testing with GL_LESS and depth writes on keeps only the nearest line at each
            // pixel.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDepthMask(GL_TRUE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Reads go to client memory, tightly packed, so a 64-pixel RGBA row is 256 bytes with
            // no padding or offset.
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_SKIP_ROWS, 0);
            glPixelStorei(GL_PACK_SKIP_PIXELS, 0);

            // The pass-through geometry stage must not change the picture.
            // Comparing with the first probe frame alone is not enough: on
            // a context that showed the fault before, the gl_FrontFacing
            // picture is wrong from the first frame on and then stable.
            glUseProgram(objects.referenceProgram);
            const std::vector<std::uint8_t> reference = drawFrame(triggers);
            glUseProgram(objects.probeProgram);
            // Each of the four probe frames is compared with the reference on its own, so
            // differingFrames runs from 0 to 4.
            for (int frame = 0; frame < frameCount; ++frame) {
                const std::vector<std::uint8_t> probe = drawFrame(triggers);
                if (probe != reference)
                    ++result.differingFrames;
            }
            result.ran = true;
        }
    }
    // Only the first error is reported, and the rest are drained so the call leaves no error
    // pending. Errors after a failed build are drained too, but the build's own reason stays in
    // whyNot.
    const GLenum error = glGetError();
    while (glGetError() != GL_NO_ERROR) { }
    if (result.ran && error != GL_NO_ERROR) {
        result.ran = false;
        result.whyNot = "OpenGL error " + hexText(error) + " while drawing the probe";
    }
    // A count from a run later voided by an error is cleared below, so differingFrames is nonzero
    // only when faultShown is true.
    result.faultShown = result.ran && result.differingFrames > 0;
    if (!result.ran)
        result.differingFrames = 0;
    return result;
}
