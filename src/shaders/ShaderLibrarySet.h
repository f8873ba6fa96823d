#pragma once
// The shader objects of one program, grouped by library/shader pair: each
// pair added gets one shader object per requested stage, sourced from the
// program's preamble and the pair's embedded library text, compiled (a
// failed compile is reported, see ShaderStatusReport.h) and attached to the
// program object. Released (detached and deleted) with the set.

#include "gpu/OpenGLDriverInfo.h"
#include "shaders/ShaderPreamble.h"

#include <GL/glew.h>

#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <string>

// The six programmable stages; the index is the position of the stage's
// bit in a stage mask and the order in which every operation visits them.
enum ShaderStage {
    VERTEX_SHADER_STAGE = 0,
    TESSELLATION_CONTROL_SHADER_STAGE,
    TESSELLATION_EVALUATION_SHADER_STAGE,
    GEOMETRY_SHADER_STAGE,
    FRAGMENT_SHADER_STAGE,
    COMPUTE_SHADER_STAGE,
    SHADER_STAGE_COUNT
};

struct ShaderStageInfo {
    unsigned bit;
    const char* name; // the entry-name suffix
    GLenum type;
};

extern const std::array<ShaderStageInfo, SHADER_STAGE_COUNT> shaderStages;

// Stage masks.
constexpr unsigned VERTEX_SHADER_BIT = 1;
constexpr unsigned TESSELLATION_CONTROL_SHADER_BIT = 2;
constexpr unsigned TESSELLATION_EVALUATION_SHADER_BIT = 4;
constexpr unsigned GEOMETRY_SHADER_BIT = 8;
constexpr unsigned FRAGMENT_SHADER_BIT = 16;
constexpr unsigned COMPUTE_SHADER_BIT = 32;

// "<library>_<shader>".
std::string shaderLibraryKey(const std::string& libraryName, const std::string& shaderName);

// The shader objects of one library/shader pair, by stage index; 0 = none.
struct ShaderLibraryStages {
    std::bitset<SHADER_STAGE_COUNT> stages;
    std::array<GLuint, SHADER_STAGE_COUNT> shaderObjects{};
};

class ShaderLibrarySet {
public:
    ShaderLibrarySet(const OpenGLDriverInfo* driverInfo, ShaderPreamble* preamble, GLuint programObject);
    ~ShaderLibrarySet();
    ShaderLibrarySet(const ShaderLibrarySet&) = delete;
    ShaderLibrarySet& operator=(const ShaderLibrarySet&) = delete;

    // Adds one library/shader pair with the stages of the mask (low six
    // bits): creates, sources, compiles and attaches its shader objects.
    void addShaderLibrary(const std::string& shaderName, const std::string& libraryName, unsigned stageMask);
    void attachShaders(const ShaderLibraryStages& record);
    void detachShaders(const ShaderLibraryStages& record);
    // Detaches and deletes every shader object; the set is empty afterwards.
    void releaseShaderLibraries();

    bool hasStage(ShaderStage stage) const;
    const std::map<std::string, std::unique_ptr<ShaderLibraryStages>>& getLibraries() const { return libraries; }
    GLuint getProgramObject() const { return programObject; }
    // Wall-clock time of the set's compiles so far, each with its status
    // query.
    double compileMilliseconds() const { return compileTime; }

private:
    void loadShaderStage(ShaderStage stage, const std::string& stageName, const std::string& libraryName,
                         const std::string& shaderName, const ShaderLibraryStages& record);

    ShaderPreamble* preamble;
    GLuint programObject;
    std::map<std::string, std::unique_ptr<ShaderLibraryStages>> libraries;
    double compileTime = 0.0;
};
