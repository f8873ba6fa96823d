/*
 * Runs the surface lighting shader programs and the shader library set against a live GL context,
 * and checks what they build, attach, print, link and release. Each build is wrapped in a
 * GLCallRecorder scope, which counts attach, delete, uniform and location calls. Standard output
 * is captured so the messages printed on failure can be compared word for word. ProbeProgram
 * exposes the protected build steps, so a test can add libraries and link one step at a time.
 * ShaderTextSubstitute puts encoded source in place of a named embedded entry, so broken text can
 * be fed through the normal build.
 */
#include "ShaderGLTestSupport.h"
#include "ShaderTextEncoder.h"
#include "gpu/OpenGLCapabilities.h"
#include "shaders/EmbeddedShaderLibrary.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderStatusReport.h"
#include "shaders/ShaderTextDecoder.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using shader_testing::compiledAndLinked;
using shader_testing::GLCallRecorder;

namespace {

// Expected text when addShaderLibrary ends up with no shader object, or with fewer objects than
// the stage mask asks for. Both the unknown-mask case and the refused geometry stage compare
// against it.
const char* const stageCountMessage
    = "Error: No shader object was created or the number of the shader type programmable stages do not match the "
      "created shader objects.\nShader loading process now aborted.\n";

// The driver record of the test context, probed once.
OpenGLDriverInfo& driver()
{
    // A function-local static, so every test shares one record, built on the first call. A test
    // that needs a different limit copies it rather than changing it.
    static OpenGLDriverInfo info;
    return info;
}

// A library pair a build is expected to hold, in the order it is added.
struct ExpectedLibrary {
    // Formed as the second addShaderLibrary argument, an underscore, then the first; adding ("A",
    // "B") is looked up as "B_A".
    const char* key;
    // Compared against the library's stage bitset read as an integer.
    unsigned stages;
};
using ExpectedBuild = std::vector<ExpectedLibrary>;

// rowS1 is expected when the driver lacks GLSL 330, whatever the geometry setting. rowS2 is for
// GLSL 330 without a geometry stage, and rowS3 for GLSL 330 with one.
const ExpectedBuild rowS1 = {{"CommonFunctions_CommonFunctions", 16},
                             {"SurfaceLightingModels_SurfaceSimplePhongLightingModel", 16},
                             {"SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel", 17}};
const ExpectedBuild rowS2 = {{"CommonFunctions_CommonFunctions", 17},
                             {"SurfaceLightingModels_SurfaceLightingModels", 16},
                             {"SurfaceLightingModels_ApplySurfaceLightingModels", 17}};
const ExpectedBuild rowS3 = {{"CommonFunctions_CommonFunctions", 25},
                             {"SurfaceLightingModels_SurfaceLightingModels", 16},
                             {"SurfaceLightingModels_ApplySurfaceLightingModels", 25}};
// LOD builds are only tried when tessellation is available; rowL2 applies when the geometry stage
// is used, rowL1 otherwise.
const ExpectedBuild rowL1 = {{"CommonFunctions_CommonFunctions", 23},
                             {"SurfaceLightingModels_SurfaceLightingModels", 16},
                             {"SurfaceLightingLODModels_ApplySurfaceLightingLODModels", 23}};
const ExpectedBuild rowL2 = {{"CommonFunctions_CommonFunctions", 31},
                             {"SurfaceLightingModels_SurfaceLightingModels", 16},
                             {"SurfaceLightingLODModels_ApplySurfaceLightingLODModels", 31}};

// The scenes' three geometry-shader modes.
struct Variant {
    const char* name;
    bool geometryMode;
    bool normals;
};
// A variant that wants geometry only gets it when the driver offers geometry shaders, so on such
// drivers all three variants build like NO_USE.
const Variant variants[]
    = {{"NO_USE", false, false}, {"PASS_THRU", true, false}, {"CREATE_NORMAL_GEOMETRY", true, true}};

// Turns every switch on, and uses values other than zero for the numeric settings. shrinkTriangles
// is set only for PASS_THRU: NO_USE has no geometry mode, and CREATE_NORMAL_GEOMETRY sets normals
// instead.
SurfaceLightingUniforms everythingOn(const Variant& variant)
{
    SurfaceLightingUniforms values;
    values.lightingModel = 5;
    values.useOrenNayarDiffuseModel = 1;
    values.sceneScaleFactor = 2.0f;
    values.shrinkTriangles = variant.geometryMode && !variant.normals;
    values.normals = variant.normals;
    values.texturing = 1;
    values.sphericalMapping = 1;
    values.environmentMapping = 1;
    values.blackOrWhite = 1;
    values.fog = 1;
    values.timer = 3.5f;
    return values;
}

// The libraries hold exactly the expected pairs and stages, and the shader
// objects were attached pair by pair in stage-index order.
void expectBuild(const Velmora::OpenGLShaderProgram& program, const ExpectedBuild& expected,
                 const std::vector<GLuint>& attached)
{
    // Checks that the library map is exactly the expected pairs, and that the recorded attachments
    // equal the expected libraries' nonzero shader objects. Order counts: library by library in
    // the expected order, then by stage index within each library.
    const auto& libraries = program.getShaderLibrarySet().getLibraries();
    // ASSERT_ only returns from this helper, so the calling test carries on after a size mismatch.
    ASSERT_EQ(expected.size(), libraries.size());
    std::vector<GLuint> expectedAttachments;
    for (const ExpectedLibrary& library : expected) {
        const auto found = libraries.find(library.key);
        ASSERT_NE(libraries.end(), found) << library.key;
        EXPECT_EQ(library.stages, found->second->stages.to_ulong()) << library.key;
        // Slots holding zero are stages for which the library made no object, and they were never
        // attached.
        for (const GLuint shader : found->second->shaderObjects) {
            if (shader != 0)
                expectedAttachments.push_back(shader);
        }
    }
    EXPECT_EQ(expectedAttachments, attached);
}

// Takes ownership so the program is destroyed here. Shader and program names are gathered first,
// because nothing can be read from the object after reset. Afterwards no program may be current,
// and none of the names may still be a GL object.
template <typename Program> void expectReleased(std::unique_ptr<Program> program)
{
    std::vector<GLuint> shaders;
    for (const auto& library : program->getShaderLibrarySet().getLibraries()) {
        for (const GLuint shader : library.second->shaderObjects) {
            if (shader != 0)
                shaders.push_back(shader);
        }
    }
    const GLuint name = program->getProgramObject();
    program.reset();
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    EXPECT_FALSE(glIsProgram(name));
    for (const GLuint shader : shaders)
        EXPECT_FALSE(glIsShader(shader)) << shader;
}

TEST(SurfaceLightingProgramsGL, EveryVariantTheScenesBuildCompilesLinksAndTakesUniforms)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    OpenGLDriverInfo& info = driver();
    // Probed once per test; each variant then combines it with its own geometry mode.
    const bool geometry = geometryShadersAvailable(info);
    const bool glsl330 = info.supportsGLSL330;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        const bool useGeometry = variant.geometryMode && geometry;
        std::unique_ptr<Velmora::OpenGLShaderSurfaceLightingModels> program;
        {
            // The recorder lives only across construction, so calls.attachedShaders holds just the
            // build's attachments and not those of the later uniform updates.
            GLCallRecorder calls;
            testing::internal::CaptureStdout();
            program = std::make_unique<Velmora::OpenGLShaderSurfaceLightingModels>(&info, useGeometry, variant.normals);
            // A successful build prints nothing; any compile or link report would fail here.
            EXPECT_EQ("", testing::internal::GetCapturedStdout());
            // For example, a GLSL 330 driver with geometry support and the PASS_THRU variant
            // expects rowS3.
            expectBuild(*program, !glsl330 ? rowS1 : useGeometry ? rowS3 : rowS2, calls.attachedShaders);
        }
        EXPECT_TRUE(compiledAndLinked(*program));
        // Drains the error flag, so the uniform updates below are judged only on their own errors.
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
        EXPECT_EQ(GLenum(GL_NO_ERROR), program->updateUniforms(everythingOn(variant)));
        // Going back to default values after all-on checks that switches can also be turned off
        // without an error.
        EXPECT_EQ(GLenum(GL_NO_ERROR), program->updateUniforms(SurfaceLightingUniforms()));
        expectReleased(std::move(program));
    }

    // Without tessellation the LOD half is left out and the test ends having passed.
    if (!tessellationShadersAvailable(info))
        return;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(std::string("LOD ") + variant.name);
        const bool useGeometry = variant.geometryMode && geometry;
        std::unique_ptr<Velmora::OpenGLShaderSurfaceLightingLODModels> program;
        {
            GLCallRecorder calls;
            testing::internal::CaptureStdout();
            program
                = std::make_unique<Velmora::OpenGLShaderSurfaceLightingLODModels>(&info, useGeometry, variant.normals);
            EXPECT_EQ("", testing::internal::GetCapturedStdout());
            expectBuild(*program, useGeometry ? rowL2 : rowL1, calls.attachedShaders);
        }
        EXPECT_TRUE(compiledAndLinked(*program));
        TessellationUniforms tessellation;
        tessellation.LODModel = 1;
        tessellation.useAdaptiveTessellation = 1;
        tessellation.useLightAdaptiveTessellationMetric = 1;
        // Sets the tessellation uniforms and the lighting uniforms in one update.
        EXPECT_EQ(GLenum(GL_NO_ERROR), program->updateUniforms(tessellation, everythingOn(variant)));
        expectReleased(std::move(program));
    }
}

TEST(SurfaceLightingProgramsGL, UniformLocationsAreQueriedOnlyOnce)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    Velmora::OpenGLShaderSurfaceLightingModels program(&driver(), false, false);
    GLCallRecorder calls;
    SurfaceLightingUniforms values;
    const struct {
        int texturing;
        int newQueries;
    } frames[] = {{0, 17}, {0, 0}, {1, 0}, {1, 0}, {0, 0}};
    for (const auto& frame : frames) {
        values.texturing = frame.texturing;
        // Reset before each frame, so the count covers that one update only.
        calls.uniformLocationQueries = 0;
        EXPECT_EQ(GLenum(GL_NO_ERROR), program.updateUniforms(values));
        EXPECT_EQ(frame.newQueries, calls.uniformLocationQueries);
    }

    calls.uniformLocationQueries = 0;
    calls.uniformCalls = 0;
    // A name the program lacks is looked up once. The second call, under another type, makes no
    // new query, and neither call issues a uniform call.
    program.setUniform1i("noSuchUniform", 1);
    program.setUniform1f("noSuchUniform", 1.0f);
    EXPECT_EQ(1, calls.uniformLocationQueries);
    EXPECT_EQ(0, calls.uniformCalls);
    // Leaves no program current for the tests that follow, which check GL_CURRENT_PROGRAM.
    glUseProgram(0);
}

// A program whose building the test drives step by step.
class ProbeProgram : public Velmora::OpenGLShaderProgram {
public:
    explicit ProbeProgram(OpenGLDriverInfo* info)
        : OpenGLShaderProgram(info)
    {
    }
    // Returns GL_NO_ERROR without adding any library, so the test adds exactly the libraries it
    // wants.
    GLenum loadShaderProgram() override { return GL_NO_ERROR; }
    std::string programName() const override { return "ProbeProgram"; }

    // Writes the surface lighting preamble for this driver. It has to run before libraries are
    // added for their sources to see the geometry setting.
    void writePreamble(bool geometryStage)
    {
        writeSurfaceLightingPreamble(
            *preamble, preambleInputsFor(*driverInfo, currentDriverExtensionFlags(), geometryStage, true));
    }
    ShaderLibrarySet& libraries() { return *librarySet; }
    void link(GLenum topology, GLint outputVertices) { linkShaderProgram(topology, outputVertices); }
    // Replaces the library set with one bound to the given program name. This lets attach, detach
    // and link be aimed at names that are not valid programs.
    void useLibrarySetFor(GLuint programName)
    {
        librarySet = std::make_unique<ShaderLibrarySet>(driverInfo, preamble.get(), programName);
    }
};

// Returns whatever the action wrote to standard output.
std::string outputOf(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

TEST(ShaderLibrarySetGL, ReportsDuplicatesEmptyStageMasksAndInvalidPrograms)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    {
        ProbeProgram program(&driver());
        GLCallRecorder calls;
        program.libraries().addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", FRAGMENT_SHADER_BIT);
        // A second add of an existing pair prints the duplicate message and attaches nothing more;
        // the count stays at one.
        EXPECT_EQ("This Shader Library has already been added:\nSurfaceLightingModels_SurfaceLightingModels\n",
                  outputOf([&] {
                      program.libraries().addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels",
                                                           FRAGMENT_SHADER_BIT);
                  }));
        EXPECT_EQ(1u, calls.attachedShaders.size());

        // Mask 64 yields the stage-count message, and neither a library entry nor an attachment is
        // left behind.
        EXPECT_EQ(stageCountMessage, outputOf([&] { program.libraries().addShaderLibrary("A", "B", 64); }));
        EXPECT_EQ(0u, program.libraries().getLibraries().count("B_A"));
        EXPECT_EQ(1u, calls.attachedShaders.size());
    }
    {
        ProbeProgram program(&driver());
        // 0x7fffff is never created as a program here, so attaching, then releasing, each print
        // their own error.
        program.useLibrarySetFor(0x7fffff);
        EXPECT_EQ("Attach Shader Error: Shader objects were attempted to be attached to a non-valid shader program!\n",
                  outputOf([&] {
                      program.libraries().addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels",
                                                           FRAGMENT_SHADER_BIT);
                  }));
        EXPECT_EQ(
            "Detach Shader Error: Shader objects were attempted to be detached from a non-valid shader program!\n",
            outputOf([&] { program.libraries().releaseShaderLibraries(); }));
        // Name 0 gives the link error instead.
        program.useLibrarySetFor(0);
        EXPECT_EQ("Link Shader Error: Shader objects were attempted to be linked to a non-valid shader program!\n",
                  outputOf([&] { program.link(GL_TRIANGLES, 3); }));
    }
    // Clears the GL errors that these invalid calls raised, so they do not spill into later tests.
    testing_gl::takeError();
}

TEST(ShaderLibrarySetGL, RefusedStageLeavesNoShaderObjectBehind)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // Only a driver without geometry shaders refuses the geometry stage, so the test skips
    // elsewhere.
    if (geometryShadersAvailable(driver()))
        GTEST_SKIP() << "this driver accepts geometry shader objects";
    ProbeProgram program(&driver());
    GLCallRecorder calls;
    EXPECT_EQ(stageCountMessage, outputOf([&] {
                  program.libraries().addShaderLibrary("ApplySurfaceLightingModels", "SurfaceLightingModels",
                                                       VERTEX_SHADER_BIT | GEOMETRY_SHADER_BIT | FRAGMENT_SHADER_BIT);
              }));
    EXPECT_TRUE(program.libraries().getLibraries().empty());
    EXPECT_TRUE(calls.attachedShaders.empty());
    // The vertex and fragment objects created before the refusal are deleted, two in all, and none
    // were attached.
    ASSERT_EQ(2u, calls.deletedShaders.size());
    for (const GLuint shader : calls.deletedShaders)
        EXPECT_FALSE(glIsShader(shader));
    testing_gl::takeError();
}

TEST(ShaderProgramGL, GeometryChecksBeforeLinking)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    if (!geometryShadersAvailable(driver()))
        GTEST_SKIP() << "no geometry shaders on this driver";
    const char* const aborted = "\nShader loading process now aborted.\n";
    const std::string limitMessage
        = "Error: You have specified a larger number of Geometry Shader output vertices than this GPU can handle.\n"
          "GL_MAX_GEOMETRY_OUTPUT_VERTICES: ";
    const struct {
        const char* name;
        bool geometryStage;
        GLenum topology;
        int limit;
        GLint requested;
        std::string message;
        bool linked;
    } cases[] = {
        {"NoGeometryStageIgnoresTopology", false, GL_LINES, 0, 256, "", true},
        {"LinesTopology", true, GL_LINES, 12, 12,
         "Error: You have not specified a supported Geometry Shader Input Topology.\nShader loading process now "
         "aborted.\n",
         false},
        {"AboveTheLimit", true, GL_TRIANGLES, 11, 12, limitMessage + "11" + aborted, false},
        {"LimitZeroWithoutGlsl330", true, GL_TRIANGLES, 0, 12, limitMessage + "0" + aborted, false},
        {"ExactlyTheLimit", true, GL_TRIANGLES, 12, 12, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so lowering maxGeometryOutputVertices leaves the shared driver record as it was.
        OpenGLDriverInfo info = driver();
        info.maxGeometryOutputVertices = c.limit;
        ProbeProgram program(&info);
        program.writePreamble(c.geometryStage);
        const unsigned stages = VERTEX_SHADER_BIT | FRAGMENT_SHADER_BIT | (c.geometryStage ? GEOMETRY_SHADER_BIT : 0u);
        program.libraries().addShaderLibrary("CommonFunctions", "CommonFunctions", stages);
        program.libraries().addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", FRAGMENT_SHADER_BIT);
        program.libraries().addShaderLibrary("ApplySurfaceLightingModels", "SurfaceLightingModels", stages);
        EXPECT_EQ(c.message, outputOf([&] { program.link(c.topology, c.requested); }));
        // The program info log is printed only if the linked state differs from the expected one.
        EXPECT_EQ(c.linked, programLinked(program.getProgramObject())) << programInfoLog(program.getProgramObject());
    }
    testing_gl::takeError();
}

// One failure report of the output: its header line and the log lines
// after it.
struct FailureReport {
    std::string header;
    std::vector<std::string> log;
};

// Splits output into reports. A line beginning with either header starts a new report, and later
// lines join the latest one. For example, "Shader link error in X:\nlog\n" gives one report whose
// log is {"log"}. Text before any header fails the test.
std::vector<FailureReport> failureReports(const std::string& output)
{
    std::vector<FailureReport> reports;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 matches only at the start, so this is a prefix test.
        if (line.rfind("Shader compile error in ", 0) == 0 || line.rfind("Shader link error in ", 0) == 0)
            reports.push_back({line, {}});
        else if (!reports.empty())
            reports.back().log.push_back(line);
        else
            ADD_FAILURE() << "output before any report: " << line;
    }
    return reports;
}

std::string encoded(const std::string& text)
{
    std::string result;
    std::string error;
    // On failure the test is marked failed, and whatever result holds is still returned.
    EXPECT_TRUE(encodeShaderText(text, result, error)) << error;
    return result;
}

// GLSL 1.10 (no version line in the preamble), which every driver level
// compiles.
const char* const soundVertex = "varying vec3 shade;\nvoid main()\n{\n    shade = gl_Normal;\n"
                                "    gl_Position = gl_Vertex;\n}\n";
const char* const soundFragment = "varying vec3 shade;\nvoid main()\n{\n    gl_FragColor = vec4(shade, 1.0);\n}\n";

TEST(ShaderStatusGL, BrokenStagesAndProgramsAreReportedWithTheDriverLog)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    const std::string linkHeader = "Shader link error in ProbeProgram:";
    const struct {
        const char* name; // the shader name of a test-only library "StatusTest"
        const char* vertex;
        const char* fragment;
        // Expected headers in the order printed: a stage's compile report comes before the
        // program's link report.
        std::vector<std::string> headers;
    } cases[] = {
        {"Sound", soundVertex, soundFragment, {}},
        {"SyntaxError",
         "void main()\n{\n    gl_Position = gl_Vertex\n}\n",
         soundFragment,
         {"Shader compile error in StatusTest_SyntaxError::vertexShader:", linkHeader}},
        {"UndeclaredIdentifier",
         soundVertex,
         "void main()\n{\n    gl_FragColor = undeclaredColour;\n}\n",
         {"Shader compile error in StatusTest_UndeclaredIdentifier::fragmentShader:", linkHeader}},
        {"VaryingTypeMismatch",
         soundVertex,
         "varying vec4 shade;\nvoid main()\n{\n    gl_FragColor = shade;\n}\n",
         {linkHeader}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("StatusTest_") + c.name;
        // Both stages of the test-only library are fed from these encoded texts, keyed by library,
        // shader and stage.
        const ShaderTextSubstitute vertex(key + "::vertexShader", encoded(c.vertex));
        const ShaderTextSubstitute fragment(key + "::fragmentShader", encoded(c.fragment));
        ProbeProgram program(&driver());
        GLCallRecorder calls;
        const std::string output = outputOf([&] {
            program.libraries().addShaderLibrary(c.name, "StatusTest", VERTEX_SHADER_BIT | FRAGMENT_SHADER_BIT);
            program.link(GL_TRIANGLES, 3);
        });
        std::vector<std::string> headers;
        for (const FailureReport& report : failureReports(output)) {
            headers.push_back(report.header);
            // Every report must be followed by a nonempty first log line, that is, the driver's
            // log is printed too.
            EXPECT_FALSE(report.log.empty() || report.log.front().empty())
                << report.header << " is followed by no log:\n"
                << output;
        }
        EXPECT_EQ(c.headers, headers) << output;
        // The build goes on as before: both stages stay attached, nothing
        // is retried, and a refused program stays unlinked.
        EXPECT_EQ(2u, calls.attachedShaders.size());
        // The program is linked exactly when no report is expected.
        EXPECT_EQ(c.headers.empty(), programLinked(program.getProgramObject()));
    }
    testing_gl::takeError();
}

TEST(ShaderStatusGL, ABrokenEmbeddedEntryIsReportedUnderTheRealProgramName)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // Every build of the surface lighting program loads this entry.
    const ShaderTextSubstitute broken("CommonFunctions_CommonFunctions::fragmentShader", encoded("vec4 unfinished(\n"));
    testing::internal::CaptureStdout();
    Velmora::OpenGLShaderSurfaceLightingModels program(&driver(), false, false);
    std::vector<std::string> headers;
    for (const FailureReport& report : failureReports(testing::internal::GetCapturedStdout()))
        headers.push_back(report.header);
    // The link header names the program together with its two constructor flags.
    EXPECT_EQ((std::vector<std::string>{
                  "Shader compile error in CommonFunctions_CommonFunctions::fragmentShader:",
                  "Shader link error in OpenGLShaderSurfaceLightingModels (useGeometryShader false, "
                  "applyNormalsGeometry false):",
              }),
              headers);
    testing_gl::takeError();
}

TEST(EmbeddedShaderLibraryGL, EntriesNoProgramLoadsCompile)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    if (!tessellationShadersAvailable(driver()))
        GTEST_SKIP() << "some of these entries need tessellation shaders";
    // Entries starting with these prefixes are compiled here, one by one, against the LOD
    // preamble.
    const std::string prefixes[] = {"IlluminatedLineModels_", "PointSphereLODModels_", "PointSphereModels_"};
    ShaderPreamble preamble(&driver());
    writeSurfaceLightingLODPreamble(preamble, preambleInputsFor(driver(), currentDriverExtensionFlags(), false, false));
    const std::string head = preamble.getPreamble();
    int entries = 0;
    for (const auto& entry : embeddedShaderLibrary()) {
        bool unused = false;
        for (const std::string& prefix : prefixes)
            unused = unused || entry.first.rfind(prefix, 0) == 0;
        if (!unused)
            continue;
        ++entries;
        // The stage name follows "::" in the entry key, and the shaderStages table maps it to a GL
        // shader type. If no name matches, type stays 0.
        const std::string stageName = entry.first.substr(entry.first.find("::") + 2);
        GLenum type = 0;
        for (const ShaderStageInfo& stage : shaderStages) {
            if (stageName == stage.name)
                type = stage.type;
        }
        const GLuint shader = glCreateShader(type);
        // The preamble goes in front of each decoded entry, as it would in a program build.
        const std::string source = head + decodeShaderText(entry.second);
        const GLchar* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        EXPECT_TRUE(shaderCompiled(shader)) << entry.first << "\n" << shaderInfoLog(shader);
        glDeleteShader(shader);
    }
    // Twelve entries carry these prefixes; adding, renaming or dropping one changes the count and
    // fails here.
    EXPECT_EQ(12, entries);
}

} // namespace
