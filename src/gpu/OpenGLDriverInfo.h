#pragma once
// What the current OpenGL driver is and can do, and the two reports that
// print it: the driver report and the GPU memory report.

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// The extensions the driver report names, in report order: the field of
// DriverExtensionFlags, the extension name (which is also how the loader's
// flag is looked up) and the tabs that align the report's value column.
// This one list makes the flags record, the loader query and the report.
#define VELMORA_REPORTED_EXTENSIONS(X)                                                                                 \
    X(textureRectangle, "GL_ARB_texture_rectangle", 2)                                                                 \
    X(textureBufferObject, "GL_ARB_texture_buffer_object", 2)                                                          \
    X(framebufferObject, "GL_EXT_framebuffer_object", 2)                                                               \
    X(packedDepthStencil, "GL_EXT_packed_depth_stencil", 2)                                                            \
    X(gpuShader4, "GL_EXT_gpu_shader4", 3)                                                                             \
    X(geometryShader4, "GL_ARB_geometry_shader4", 2)                                                                   \
    X(tessellationShader, "GL_ARB_tessellation_shader", 2)                                                             \
    X(computeShader, "GL_ARB_compute_shader", 3)                                                                       \
    X(gpuShader5, "GL_ARB_gpu_shader5", 3)                                                                             \
    X(gpuShaderFp64, "GL_ARB_gpu_shader_fp64", 3)                                                                      \
    X(vertexType2101010Rev, "GL_ARB_vertex_type_2_10_10_10_rev", 1)                                                    \
    X(nvxGpuMemoryInfo, "GL_NVX_gpu_memory_info", 3)                                                                   \
    X(atiMeminfo, "GL_ATI_meminfo", 4)

// The extension loader's flags for those extensions. They belong to the
// context, not to the record, so the reports take them separately; that also
// lets the report texts be built and checked without a context.
struct DriverExtensionFlags {
#define VELMORA_EXTENSION_FIELD(field, name, tabs) bool field = false;
    VELMORA_REPORTED_EXTENSIONS(VELMORA_EXTENSION_FIELD)
#undef VELMORA_EXTENSION_FIELD
};

// One row of the list above, for loops over the reported extensions.
struct ReportedExtension {
    const char* name;
    int reportTabs;
    bool DriverExtensionFlags::*flag;
};
extern const ReportedExtension reportedExtensions[13];

// The loader's flags for the current context (GLEW must be initialised).
DriverExtensionFlags currentDriverExtensionFlags();

// Upper-case vendor text of Mesa's software renderers (llvmpipe, softpipe).
extern const char* const mesaVendorText;

class OpenGLDriverInfo {
public:
    std::string vendor;
    std::string renderer;
    std::string version;
    std::vector<std::string> extensions;

    bool isNvidia = false;
    bool isAMDATI = false;
    bool isIntel = false;
    bool isMesa = false;

    bool supportsGLSL120 = false;
    bool supportsGLSL330 = false;
    bool supportsGLSL400 = false;
    bool supportsGLSL420 = false;
    bool supportsGLSL430 = false;

    int colorBits[4] = {0, 0, 0, 0};
    int depthBits = 0;
    int stencilBits = 0;
    int accumColorBits[4] = {0, 0, 0, 0};
    int sampleBuffers = 0;
    int samples = 0;
    int maxTextureSize = 0;
    int maxTextureBufferSize = 0;
    // Framebuffer-object renderbuffers (0 without GL_EXT_framebuffer_object)
    // and the viewport: with maxTextureSize they bound off-screen targets.
    int maxRenderbufferSize = 0;
    int maxViewportDims[2] = {0, 0};
    int maxLights = 0;
    int maxAttribStackDepth = 0;
    int maxModelviewStackDepth = 0;
    int maxProjectionStackDepth = 0;
    int maxClipPlanes = 0;
    int maxTextureStackDepth = 0;
    int maxGeometryOutputVertices = 0;
    int maxPatchVertices = 0;
    int maxTessControlOutputComponents = 0;
    int maxTessGenLevel = 0;

    int nvxMemoryInfo[5] = {0, 0, 0, 0, 0};
    int atiVboFreeMemory[4] = {0, 0, 0, 0};
    int atiTextureFreeMemory[4] = {0, 0, 0, 0};
    int atiRenderbufferFreeMemory[4] = {0, 0, 0, 0};

    bool probed = false;

    // Runs probeDriver(); needs a current context and an initialised GLEW.
    OpenGLDriverInfo();
    // A record with the defaults only and no probe, for callers that fill it
    // from given strings (applyDriverStrings) without a context.
    struct Unprobed { };
    explicit OpenGLDriverInfo(Unprobed) { }

    // Fills the record once from the current context; false when the driver
    // gives no vendor, renderer, version or extension string.
    bool probeDriver();
    // Refreshes the NVIDIA or AMD memory figures where both the vendor flag
    // and the extension agree.
    void queryGpuMemory();
    bool hasExtension(const std::string& name) const;
    void releaseDriverInfo();

    // Steps 2 to 8 of the probe from given driver strings: strings, the
    // sorted extension list, vendor and version flags. False (with the fields
    // before the missing string filled) when any string is null.
    bool applyDriverStrings(const char* vendorText, const char* rendererText, const char* versionText,
                            const char* extensionText);

    void printDriverInfo(std::ostream& stream) const;
    void printGpuMemoryInfo(std::ostream& stream) const;
};

// Leading and trailing spaces and tabs removed.
std::string trimWhitespace(const std::string& text);

// The number an OpenGL version text starts with, read as "major.minor" with
// one minor digit, in single precision; 0 when it does not start with one.
float parseOpenGLVersionNumber(const std::string& version);

// The two report texts, exactly as printed (without the end of line the
// print functions add after each).
std::string driverReportText(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags);
std::string gpuMemoryReportText(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags);
