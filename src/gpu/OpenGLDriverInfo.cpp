/*
 * Fills an OpenGLDriverInfo from the current context once, through probeDriver called by the
 * constructor. The four driver strings come first, then vendor and version flags derived from
 * them, then framebuffer bits and limits, and memory figures where the vendor's memory extension
 * exists. reportedExtensions ties each reported GLEW extension to its name, report tab count and
 * DriverExtensionFlags member, so currentDriverExtensionFlags and driverReportText walk the same
 * rows. The two report builders take the record and flags as plain data, and the print methods
 * supply live flags.
 */
#include "gpu/OpenGLDriverInfo.h"

#include "platform/TextFormat.h"
#include "platform/Tokenize.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

// llvmpipe and softpipe report "Mesa/X.org" since Mesa 21; compared upper-cased.
const char* const mesaVendorText = "MESA/X.ORG";

// Built from the VELMORA_REPORTED_EXTENSIONS list: each row gives the GLEW name, the tabs that
// align its report line and the DriverExtensionFlags member it sets. The size 13 must match the
// rows the list expands to; more rows do not compile.
const ReportedExtension reportedExtensions[13] = {
#define VELMORA_EXTENSION_ROW(field, name, tabs) {name, tabs, &DriverExtensionFlags::field},
    VELMORA_REPORTED_EXTENSIONS(VELMORA_EXTENSION_ROW)
#undef VELMORA_EXTENSION_ROW
};

// Reads GLEW's flags anew on every call, so it needs GLEW started for the current context; nothing
// is cached.
DriverExtensionFlags currentDriverExtensionFlags()
{
    DriverExtensionFlags flags;
    // glewIsSupported of a single extension name answers GLEW's own flag for
    // it, the one GLEW_<name> reads.
    for (const ReportedExtension& extension : reportedExtensions)
        flags.*extension.flag = glewIsSupported(extension.name) == GL_TRUE;
    return flags;
}

// Trims spaces and tabs only, so newlines and other whitespace stay; an all-blank text gives an
// empty string.
std::string trimWhitespace(const std::string& text)
{
    if (text.empty())
        return text;
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "4.6.0" keeps "4.6" and gives 4.6, and "3.3 (Core Profile)" keeps "3.3". A text without a point
// keeps only its first character, so "10" gives 1. strtod gives 0 when no number starts the text.
float parseOpenGLVersionNumber(const std::string& version)
{
    if (version.empty())
        return 0.0f;
    const std::string::size_type point = version.find('.');
    // Integer part, the point and one minor digit: "4.10" is 4.1, not 4.10.
    const std::string prefix = point == std::string::npos ? version.substr(0, 1) : version.substr(0, point + 2);
    return static_cast<float>(std::strtod(prefix.c_str(), nullptr));
}

// Probes at construction, so a context must be current when the record is made; a failed probe
// leaves probed false.
OpenGLDriverInfo::OpenGLDriverInfo()
{
    probeDriver();
}

// Stops at the first null string, leaving the fields after it unchanged and the flags not
// recomputed. Vendor tests run on the upper-cased vendor: "NVIDIA ", "ATI " and "AMD " need a
// following space, while "INTEL" matches anywhere. The GLSL flags come from the OpenGL version, so
// "4.1" sets only the 1.20, 3.30 and 4.00 flags.
bool OpenGLDriverInfo::applyDriverStrings(const char* vendorText, const char* rendererText, const char* versionText,
                                          const char* extensionText)
{
    if (vendorText == nullptr)
        return false;
    vendor = trimWhitespace(vendorText);
    if (rendererText == nullptr)
        return false;
    renderer = trimWhitespace(rendererText);
    if (versionText == nullptr)
        return false;
    version = trimWhitespace(versionText);
    if (extensionText == nullptr)
        return false;
    tokenize(trimWhitespace(extensionText), " ", extensions);

    std::string upper = vendor;
    // ASCII-only upper-casing; other bytes stay as they are.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    isNvidia = upper.find("NVIDIA ") != std::string::npos;
    isAMDATI = upper.find("ATI ") != std::string::npos || upper.find("AMD ") != std::string::npos;
    isIntel = upper.find("INTEL") != std::string::npos;
    isMesa = upper.find(mesaVendorText) != std::string::npos;

    const float v = parseOpenGLVersionNumber(version);
    supportsGLSL120 = v >= 2.1f;
    supportsGLSL330 = v >= 3.3f;
    supportsGLSL400 = v >= 4.0f;
    supportsGLSL420 = v >= 4.2f;
    supportsGLSL430 = v >= 4.3f;

    // Sorted so the report lists extensions alphabetically; hasExtension searches linearly and
    // does not rely on the order.
    std::sort(extensions.begin(), extensions.end());
    return true;
}

bool OpenGLDriverInfo::probeDriver()
{
    // Runs once: probed is set only after every query, so a probe that failed on a null string is
    // retried by the next call.
    if (probed)
        return true;
    const auto text = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    // Fetched one by one so a null string stops the probe before later ones
    // are asked for, as a broken driver may fail on them too.
    const char* vendorText = text(GL_VENDOR);
    const char* rendererText = vendorText ? text(GL_RENDERER) : nullptr;
    const char* versionText = rendererText ? text(GL_VERSION) : nullptr;
    const char* extensionText = versionText ? text(GL_EXTENSIONS) : nullptr;
    extensions.clear();
    if (!applyDriverStrings(vendorText, rendererText, versionText, extensionText))
        return false;

    // These limits are read without error checks; a query the context rejects writes nothing and
    // leaves the field as it was.
    glGetIntegerv(GL_RED_BITS, &colorBits[0]);
    glGetIntegerv(GL_GREEN_BITS, &colorBits[1]);
    glGetIntegerv(GL_BLUE_BITS, &colorBits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &colorBits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumColorBits[0]);
    glGetIntegerv(GL_ACCUM_GREEN_BITS, &accumColorBits[1]);
    glGetIntegerv(GL_ACCUM_BLUE_BITS, &accumColorBits[2]);
    glGetIntegerv(GL_ACCUM_ALPHA_BITS, &accumColorBits[3]);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTextureBufferSize);
    // The renderbuffer limit is read only with framebuffer objects; largestOffscreenTargetSide
    // ignores it when it is 0.
    if (GLEW_EXT_framebuffer_object)
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxRenderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewportDims);
    glGetIntegerv(GL_MAX_CLIP_PLANES, &maxClipPlanes);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxModelviewStackDepth);
    glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &maxProjectionStackDepth);
    glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &maxAttribStackDepth);
    glGetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &maxTextureStackDepth);
    // Geometry and tessellation limits are read only where the version-derived flags say those
    // stages can exist.
    if (supportsGLSL330)
        glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES, &maxGeometryOutputVertices);
    if (supportsGLSL420) {
        glGetIntegerv(GL_MAX_PATCH_VERTICES, &maxPatchVertices);
        glGetIntegerv(GL_MAX_TESS_CONTROL_OUTPUT_COMPONENTS, &maxTessControlOutputComponents);
        glGetIntegerv(GL_MAX_TESS_GEN_LEVEL, &maxTessGenLevel);
    }

    queryGpuMemory();
    probed = true;
    return true;
}

// NVIDIA's figures take precedence, and for either vendor the vendor flag and the extension must
// both hold. Each ATI query fills four values, which gpuMemoryReportText prints as total free and
// largest free block for the pool and for auxiliary memory.
void OpenGLDriverInfo::queryGpuMemory()
{
    const DriverExtensionFlags flags = currentDriverExtensionFlags();
    if (isNvidia && flags.nvxGpuMemoryInfo) {
        glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &nvxMemoryInfo[0]);
        glGetIntegerv(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, &nvxMemoryInfo[1]);
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &nvxMemoryInfo[2]);
        glGetIntegerv(GL_GPU_MEMORY_INFO_EVICTION_COUNT_NVX, &nvxMemoryInfo[3]);
        glGetIntegerv(GL_GPU_MEMORY_INFO_EVICTED_MEMORY_NVX, &nvxMemoryInfo[4]);
    } else if (isAMDATI && flags.atiMeminfo) {
        glGetIntegerv(GL_VBO_FREE_MEMORY_ATI, atiVboFreeMemory);
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, atiTextureFreeMemory);
        glGetIntegerv(GL_RENDERBUFFER_FREE_MEMORY_ATI, atiRenderbufferFreeMemory);
    }
}

bool OpenGLDriverInfo::hasExtension(const std::string& name) const
{
    // Exact, case-sensitive match against the tokens taken from GL_EXTENSIONS.
    return std::find(extensions.begin(), extensions.end(), name) != extensions.end();
}

// Swapping with empty objects frees their storage, which clear would keep. The flags, limits and
// probed stay, so probeDriver will not refill the strings.
void OpenGLDriverInfo::releaseDriverInfo()
{
    std::vector<std::string>().swap(extensions);
    std::string().swap(vendor);
    std::string().swap(renderer);
    std::string().swap(version);
}

namespace {

// Kilobytes to whole megabytes, rounding towards minus infinity.
int megabytes(int kilobytes)
{
    // Shifting by 10 divides by 1024: 8388608 KB gives 8192.
    return kilobytes >> 10;
}

const char* const memorySeparator = "======================================================================";

} // namespace

// Takes the flags as data, so a report can be built for any record; the tab runs after each label
// align the values in columns. Geometry and tessellation limit lines appear only under the same
// flags probeDriver used to read them.
std::string driverReportText(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags)
{
    std::ostringstream out;
    out << "\n"
        << "OpenGL Driver Info\n"
        << "==================\n"
        << "vendor:   " << info.vendor << "\n"
        << "version:  " << info.version << "\n"
        << "renderer: " << info.renderer << "\n"
        << "\n"
        << "isNvidia: " << trueFalseText(info.isNvidia) << "\n"
        << "isAMDATI: " << trueFalseText(info.isAMDATI) << "\n"
        << "isIntel:  " << trueFalseText(info.isIntel) << "\n"
        << "isMesa:   " << trueFalseText(info.isMesa) << "\n"
        << "\n"
        << "120 GLSL Shaders: " << trueFalseText(info.supportsGLSL120) << "\n"
        << "330 GLSL Shaders: " << trueFalseText(info.supportsGLSL330) << "\n"
        << "400 GLSL Shaders: " << trueFalseText(info.supportsGLSL400) << "\n"
        << "420 GLSL Shaders: " << trueFalseText(info.supportsGLSL420) << "\n"
        << "430 GLSL Shaders: " << trueFalseText(info.supportsGLSL430) << "\n"
        << "\n";
    for (const ReportedExtension& extension : reportedExtensions)
        out << extension.name << ":" << std::string(std::size_t(extension.reportTabs), '\t')
            << trueFalseText(flags.*extension.flag) << "\n";
    out << "\n"
        << "Color Bits(R,G,B,A): (" << info.colorBits[0] << ", " << info.colorBits[1] << ", " << info.colorBits[2]
        << ", " << info.colorBits[3] << ")\n"
        << "Depth Bits:   " << info.depthBits << "\n"
        << "Stencil Bits: " << info.stencilBits << "\n"
        << "Accumulator Color Bits(R,G,B,A): (" << info.accumColorBits[0] << ", " << info.accumColorBits[1] << ", "
        << info.accumColorBits[2] << ", " << info.accumColorBits[3] << ")\n"
        << "\n"
        << "Sample Buffers: " << info.sampleBuffers << "\n"
        << "Samples:\t" << info.samples << "\n"
        << "\n"
        << "Max Texture Size:\t\t\t\t" << info.maxTextureSize << "x" << info.maxTextureSize << "\n"
        << "Max Texture Buffer Size:\t\t\t" << info.maxTextureBufferSize << "\n"
        << "Max Lights:\t\t\t\t\t" << info.maxLights << "\n"
        << "Max Clip Planes:\t\t\t\t" << info.maxClipPlanes << "\n"
        << "Max ModelView Matrix Stacks:\t\t\t" << info.maxModelviewStackDepth << "\n"
        << "Max Projection Matrix Stacks:\t\t\t" << info.maxProjectionStackDepth << "\n"
        << "Max Attribute Stacks:\t\t\t\t" << info.maxAttribStackDepth << "\n"
        << "Max Texture Stacks:\t\t\t\t" << info.maxTextureStackDepth << "\n";
    if (info.supportsGLSL330)
        out << "Max Geometry Output Vertices:\t\t\t" << info.maxGeometryOutputVertices << "\n";
    if (info.supportsGLSL420) {
        out << "Max Tessellation Patch Vertices:\t\t" << info.maxPatchVertices << "\n"
            << "Max Tessellation Control Output Vertices:\t" << info.maxTessControlOutputComponents << "\n"
            << "Max Tessellation Generation Level:\t\t" << info.maxTessGenLevel << "\n";
    }
    out << "\n"
        << "Total Number of extensions: " << static_cast<unsigned>(info.extensions.size()) << "\n"
        << "==============================\n";
    // One extension per line, in the sorted order applyDriverStrings left.
    for (const std::string& extension : info.extensions)
        out << extension << "\n";
    return out.str();
}

// Uses the same vendor-and-extension tests as queryGpuMemory, so it prints only figures that were
// read; otherwise it returns just a newline and one separator line.
std::string gpuMemoryReportText(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags)
{
    std::ostringstream out;
    out << "\n" << memorySeparator << "\n";
    if (info.isNvidia && flags.nvxGpuMemoryInfo) {
        out << "NVX GPU Dedicated Video Memory: " << megabytes(info.nvxMemoryInfo[0]) << " Mb\n"
            << "NVX GPU Total Available Memory: " << megabytes(info.nvxMemoryInfo[1]) << " Mb\n"
            << "NVX GPU Currently Available Memory: " << megabytes(info.nvxMemoryInfo[2]) << " Mb\n"
            << "NVX GPU Eviction Count: " << info.nvxMemoryInfo[3] << "\n"
            << "NVX GPU Evicted Memory: " << megabytes(info.nvxMemoryInfo[4]) << " Mb\n"
            << memorySeparator << "\n";
    } else if (info.isAMDATI && flags.atiMeminfo) {
        const std::pair<const char*, const int*> blocks[] = {
            {"VBO_FREE_MEMORY_ATI report:", info.atiVboFreeMemory},
            {"TEXTURE_FREE_MEMORY_ATI report:", info.atiTextureFreeMemory},
            {"RENDERBUFFER_FREE_MEMORY_ATI report:", info.atiRenderbufferFreeMemory},
        };
        bool first = true;
        for (const auto& block : blocks) {
            // The first flag puts a blank line between the three ATI blocks but not before the
            // first.
            if (!first)
                out << "\n";
            first = false;
            out << block.first << "\n"
                << "  Total memory free in the pool: " << megabytes(block.second[0]) << " Mb\n"
                << "  Largest available free block in the pool: " << megabytes(block.second[1]) << " Mb\n"
                << "  Total auxiliary memory free: " << megabytes(block.second[2]) << " Mb\n"
                << "  Largest auxiliary free block: " << megabytes(block.second[3]) << " Mb\n";
        }
        out << memorySeparator << "\n";
    }
    return out.str();
}

// Fetches live GLEW flags, so both print methods need the context still current; the driver report
// is followed by the memory report.
void OpenGLDriverInfo::printDriverInfo(std::ostream& stream) const
{
    stream << driverReportText(*this, currentDriverExtensionFlags()) << std::endl;
    printGpuMemoryInfo(stream);
}

void OpenGLDriverInfo::printGpuMemoryInfo(std::ostream& stream) const
{
    stream << gpuMemoryReportText(*this, currentDriverExtensionFlags()) << std::endl;
}
