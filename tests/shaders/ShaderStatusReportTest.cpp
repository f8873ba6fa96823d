/*
 * Checks the helpers that turn a shader compile or link log into one report message, and the
 * helper that names a surface-lighting program by its class and its two switches. The first test
 * runs a table of cases. Each case picks the link or the compile helper and expects a header
 * naming the subject, then the log with its trailing line ends removed.
 */
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderStatusReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShaderStatusReport, MessagesNameTheFailureThenGiveTheLogWithoutItsTrailingLineEnds)
{
    // The length constructor keeps NUL bytes that a C-string constructor would drop. The length 30
    // takes the 28 visible characters, the written NUL and the literal's own terminator, so this
    // log ends in a line feed and two NULs.
    const std::string withNul("0:3(1): error: syntax error\n\0", 30);
    const struct {
        const char* name;
        bool link;
        std::string subject;
        std::string log;
        std::string message;
    } cases[] = {
        {"CompileLogEndingInALineEnd", false, "A_B::vertexShader", "0:3(1): error: syntax error\n",
         "Shader compile error in A_B::vertexShader:\n0:3(1): error: syntax error"},
        {"CompileLogEndingInANul", false, "A_B::fragmentShader", withNul,
         "Shader compile error in A_B::fragmentShader:\n0:3(1): error: syntax error"},
        {"LinkLogOfTwoLinesEndingInCrLf", true, "Program", "error: one\nerror: two\r\n\n",
         "Shader link error in Program:\nerror: one\nerror: two"},
        {"LinkLogWithoutLineEnd", true, "Program", "error: one", "Shader link error in Program:\nerror: one"},
        {"EmptyLogGivesTheHeaderAlone", true, "Program", "", "Shader link error in Program:"},
        {"LogOfLineEndsOnlyGivesTheHeaderAlone", false, "A_B::vertexShader", "\n\n",
         "Shader compile error in A_B::vertexShader:"},
    };
    // The trace names the failing row. Rows with an empty log, or a log of line ends only, show
    // that the header alone is produced, with no trailing line feed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message,
                  c.link ? shaderLinkErrorMessage(c.subject, c.log) : shaderCompileErrorMessage(c.subject, c.log));
    }
}

TEST(ShaderStatusReport, SurfaceLightingProgramsAreNamedByClassAndSwitches)
{
    // The name is the class name followed by both switches, spelled true or false, in parentheses.
    EXPECT_EQ("OpenGLShaderSurfaceLightingModels (useGeometryShader false, applyNormalsGeometry false)",
              Velmora::surfaceLightingProgramName("OpenGLShaderSurfaceLightingModels", false, false));
    EXPECT_EQ("OpenGLShaderSurfaceLightingLODModels (useGeometryShader true, applyNormalsGeometry true)",
              Velmora::surfaceLightingProgramName("OpenGLShaderSurfaceLightingLODModels", true, true));
}

} // namespace
