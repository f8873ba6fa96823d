/*
 * Compiles and attaches the shader objects of named shader libraries for one program.
 * addShaderLibrary creates one shader object per stage bit, stores the record under a
 * library_shader key, and loads each stage from the embedded library, decoded and prefixed with
 * the preamble, before attaching it. Compile time is summed across stages. Records live until
 * releaseShaderLibraries, run by the destructor, detaches and deletes them; hasStage reports
 * whether any record uses a stage.
 */
#include "shaders/ShaderLibrarySet.h"

#include "shaders/EmbeddedShaderLibrary.h"
#include "shaders/ShaderStatusReport.h"
#include "shaders/ShaderTextDecoder.h"

#include <chrono>
#include <iostream>

// Index i stands for bit i of a stage mask, ShaderStage value i and slot i of shaderObjects, so
// the order here must match them.
const std::array<ShaderStageInfo, SHADER_STAGE_COUNT> shaderStages = {{
    {VERTEX_SHADER_BIT, "vertexShader", GL_VERTEX_SHADER},
    {TESSELLATION_CONTROL_SHADER_BIT, "tessellationControlShader", GL_TESS_CONTROL_SHADER},
    {TESSELLATION_EVALUATION_SHADER_BIT, "tessellationEvaluationShader", GL_TESS_EVALUATION_SHADER},
    {GEOMETRY_SHADER_BIT, "geometryShader", GL_GEOMETRY_SHADER},
    {FRAGMENT_SHADER_BIT, "fragmentShader", GL_FRAGMENT_SHADER},
    {COMPUTE_SHADER_BIT, "computeShader", GL_COMPUTE_SHADER},
}};

std::string shaderLibraryKey(const std::string& libraryName, const std::string& shaderName)
{
    return libraryName + "_" + shaderName;
}

ShaderLibrarySet::ShaderLibrarySet(const OpenGLDriverInfo*, ShaderPreamble* preamble, GLuint programObject)
    : preamble(preamble)
    , programObject(programObject)
{
}

ShaderLibrarySet::~ShaderLibrarySet()
{
    releaseShaderLibraries();
}

void ShaderLibrarySet::addShaderLibrary(const std::string& shaderName, const std::string& libraryName,
                                        unsigned stageMask)
{
    const std::string key = shaderLibraryKey(libraryName, shaderName);
    // A repeated library/shader pair is refused with a message, so the first record and its
    // compiled stages stay.
    if (libraries.count(key) != 0) {
        std::cout << "This Shader Library has already been added:\n" << key << std::endl;
        return;
    }

    auto record = std::make_unique<ShaderLibraryStages>();
    // Bits above the stage count are dropped; for example, with 6 stages the mask is ANDed with
    // 0x3F.
    record->stages = std::bitset<SHADER_STAGE_COUNT>(stageMask & ((1u << SHADER_STAGE_COUNT) - 1));
    std::size_t created = 0;
    for (std::size_t i = 0; i < SHADER_STAGE_COUNT; ++i) {
        if (!record->stages.test(i))
            continue;
        const GLuint name = glCreateShader(shaderStages[i].type);
        if (name > 0) {
            record->shaderObjects[i] = name;
            ++created;
        }
    }
    // An empty mask creates 0 objects and is refused here; a partial failure, such as 2 of 3
    // stages created, is refused as well.
    if (created == 0 || created != record->stages.count()) {
        std::cout << "Error: No shader object was created or the number of the shader type programmable stages do "
                     "not match the created shader objects.\nShader loading process now aborted."
                  << std::endl;
        // The objects that were created are deleted with the record, so a
        // refused stage leaves nothing behind.
        for (const GLuint name : record->shaderObjects) {
            if (name != 0)
                glDeleteShader(name);
        }
        return;
    }

    // The record is stored first so that loadShaderStage reads the objects from the map entry;
    // stages with no object are skipped there.
    const ShaderLibraryStages& stored = *(libraries[key] = std::move(record));
    for (std::size_t i = 0; i < SHADER_STAGE_COUNT; ++i)
        loadShaderStage(static_cast<ShaderStage>(i), shaderStages[i].name, libraryName, shaderName, stored);
    // Attaching needs a program name; with 0 the objects are compiled but left unattached.
    if (programObject != 0)
        attachShaders(stored);
}

void ShaderLibrarySet::loadShaderStage(ShaderStage stage, const std::string& stageName, const std::string& libraryName,
                                       const std::string& shaderName, const ShaderLibraryStages& record)
{
    const GLuint shaderObject = record.shaderObjects[stage];
    if (shaderObject == 0)
        return;
    // Example: library SurfaceLightingModels with shader CommonFunctions and the fragment stage
    // gives SurfaceLightingModels_CommonFunctions::fragmentShader.
    const std::string entryName = shaderLibraryKey(libraryName, shaderName) + "::" + stageName;
    // A live substitute for this name takes the place of the embedded text.
    const std::string text = decodeShaderText(lookupShaderText(entryName));
    const std::string source = preamble->getPreamble() + text;
    if (source.empty())
        return;
    const GLchar* sourceText = source.c_str();
    // The length counts the decoder's trailing NUL; drivers stop there.
    const GLint sourceLength = static_cast<GLint>(source.size());
    glShaderSource(shaderObject, 1, &sourceText, &sourceLength);
    // Only the compile and its status report are timed, and compileTime keeps growing across
    // stages and libraries.
    const auto start = std::chrono::steady_clock::now();
    glCompileShader(shaderObject);
    reportShaderCompileStatus(shaderObject, entryName);
    compileTime += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ShaderLibrarySet::attachShaders(const ShaderLibraryStages& record)
{
    if (!glIsProgram(programObject)) {
        std::cout << "Attach Shader Error: Shader objects were attempted to be attached to a non-valid shader program!"
                  << std::endl;
        return;
    }
    for (const GLuint name : record.shaderObjects) {
        if (name != 0)
            glAttachShader(programObject, name);
    }
}

void ShaderLibrarySet::detachShaders(const ShaderLibraryStages& record)
{
    if (!glIsProgram(programObject)) {
        std::cout
            << "Detach Shader Error: Shader objects were attempted to be detached from a non-valid shader program!"
            << std::endl;
        return;
    }
    for (const GLuint name : record.shaderObjects) {
        if (name != 0)
            glDetachShader(programObject, name);
    }
}

void ShaderLibrarySet::releaseShaderLibraries()
{
    // GL deletes an attached shader only once it is detached, so detaching first lets each
    // glDeleteShader free its object at once.
    for (const auto& entry : libraries) {
        const ShaderLibraryStages& record = *entry.second;
        if (programObject != 0)
            detachShaders(record);
        for (std::size_t i = 0; i < SHADER_STAGE_COUNT; ++i) {
            if (record.stages.test(i) && glIsShader(record.shaderObjects[i]))
                glDeleteShader(record.shaderObjects[i]);
        }
    }
    libraries.clear();
}

bool ShaderLibrarySet::hasStage(ShaderStage stage) const
{
    for (const auto& entry : libraries) {
        // Returns true when any added library compiled the stage; the link uses this to decide
        // whether to check geometry parameters.
        if (entry.second->stages.test(stage))
            return true;
    }
    return false;
}
