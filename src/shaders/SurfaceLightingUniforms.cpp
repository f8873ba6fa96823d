/*
 * Turns plain uniform values into ordered lists of UniformCall without calling OpenGL. The common
 * uniforms come from one row table whose order is the sending order. surfaceLightingUniformCalls
 * drops texturing-only rows when texturing is off and evaluates each remaining row's int or float
 * getter. surfaceLightingUniformNames exposes the same table's names, and the tessellation list is
 * fixed at seven calls in one order.
 */
#include "shaders/SurfaceLightingUniforms.h"

#include <vector>

namespace {

struct TextureModeIndex {
    GLenum mode;
    int index;
};

// Modes missing from this table fall through to index 0 in textureModeIndex.
const TextureModeIndex textureModeIndices[] = {
    {GL_MODULATE, 0}, {GL_DECAL, 1}, {GL_BLEND, 2}, {GL_REPLACE, 3}, {GL_ADD, 4}, {GL_COMBINE, 5},
};

using Values = SurfaceLightingUniforms;

// One row of the uniform table: its name, how its value is taken from the
// arguments, and whether it is sent only while texturing is on.
struct UniformRow {
    const char* name;
    // intRow and floatRow each set exactly one of these getters; surfaceLightingUniformCalls uses
    // the int getter whenever it is non-null.
    int (*intValue)(const Values&);
    float (*floatValue)(const Values&);
    bool texturingOnly;
};

UniformRow intRow(const char* name, int (*value)(const Values&), bool texturingOnly = false)
{
    return {name, value, nullptr, texturingOnly};
}

UniformRow floatRow(const char* name, float (*value)(const Values&))
{
    return {name, nullptr, value, false};
}

const UniformRow surfaceLightingRows[] = {
    intRow("numberOfLights", [](const Values&) { return 2; }),
    intRow("lightingModel", [](const Values& v) { return v.lightingModel; }),
    intRow("useOrenNayarDiffuseModel", [](const Values& v) { return v.useOrenNayarDiffuseModel; }),
    floatRow("sceneScaleFactor", [](const Values& v) { return v.sceneScaleFactor; }),
    intRow("shrinkTriangles", [](const Values& v) { return v.shrinkTriangles; }),
    intRow("normals", [](const Values& v) { return v.normals; }),
    intRow("texturing", [](const Values& v) { return v.texturing; }),
    // Texture unit 0.
    intRow(
        "texture", [](const Values&) { return 0; }, true),
    intRow(
        "sphericalMapping", [](const Values& v) { return v.sphericalMapping; }, true),
    intRow(
        "texturingMode",
        [](const Values& v) {
            // Example: sphericalMapping 1 with environmentMapping 0 gives GL_DECAL, sent as 1;
            // with both on it gives GL_MODULATE, sent as 0.
            return textureModeIndex(textureEnvironmentMode(v.sphericalMapping, v.environmentMapping));
        },
        true),
    intRow(
        "environmentMapping", [](const Values& v) { return v.environmentMapping; }, true),
    intRow("enforceColor", [](const Values& v) { return v.enforceColor; }),
    intRow("blackOrWhite", [](const Values& v) { return v.blackOrWhite; }),
    intRow("fog", [](const Values& v) { return v.fog; }),
    intRow("gammaCorrection", [](const Values&) { return 0; }),
    floatRow("opacity", [](const Values& v) { return v.opacity; }),
    floatRow("timer", [](const Values& v) { return v.timer; }),
};

// The calls array has one slot per row, so all 17 rows fit when texturing is on; adding a row
// fails this check until the constant is raised.
static_assert(sizeof(surfaceLightingRows) / sizeof(surfaceLightingRows[0]) == maxSurfaceLightingUniformCalls,
              "one call per row at most");

UniformCall intCall(const char* name, int value)
{
    // The unused value of each call is zeroed, so a call built here never leaves a member
    // uninitialized.
    return {name, false, value, 0.0f};
}

UniformCall floatCall(const char* name, float value)
{
    return {name, true, 0, value};
}

} // namespace

GLenum textureEnvironmentMode(int sphericalMapping, int environmentMapping)
{
    return sphericalMapping != 0 && environmentMapping != 0 ? GL_MODULATE : GL_DECAL;
}

int textureModeIndex(GLenum mode)
{
    for (const TextureModeIndex& entry : textureModeIndices) {
        if (entry.mode == mode)
            return entry.index;
    }
    // An unknown mode gets the same index as GL_MODULATE.
    return 0;
}

std::size_t surfaceLightingUniformCalls(const SurfaceLightingUniforms& values,
                                        UniformCall (&calls)[maxSurfaceLightingUniformCalls])
{
    std::size_t count = 0;
    for (const UniformRow& row : surfaceLightingRows) {
        // With texturing 0, the four texture rows are left out and 13 calls are written; with any
        // nonzero texturing, all 17 are.
        if (row.texturingOnly && values.texturing == 0)
            continue;
        calls[count++] = row.intValue != nullptr ? intCall(row.name, row.intValue(values))
                                                 : floatCall(row.name, row.floatValue(values));
    }
    return count;
}

const std::vector<const char*>& surfaceLightingUniformNames()
{
    // Built once, on the first call, in row order, so the names line up with the call order; later
    // calls return the same vector.
    static const std::vector<const char*> names = [] {
        std::vector<const char*> all;
        for (const UniformRow& row : surfaceLightingRows)
            all.push_back(row.name);
        return all;
    }();
    return names;
}

void tessellationUniformCalls(const TessellationUniforms& values, UniformCall (&calls)[tessellationUniformCallCount])
{
    // Fixed positions fill every slot of the array on each call, so the caller needs no count.
    calls[0] = intCall("LODModel", values.LODModel);
    calls[1] = floatCall("tessellationAlpha", values.tessellationAlpha);
    calls[2] = floatCall("tessellationLevel", values.tessellationLevel);
    calls[3] = intCall("useAdaptiveTessellation", values.useAdaptiveTessellation);
    calls[4] = intCall("useTrianglePositionAdaptiveTessellationMetric",
                       values.useTrianglePositionAdaptiveTessellationMetric);
    calls[5] = intCall("useLightAdaptiveTessellationMetric", values.useLightAdaptiveTessellationMetric);
    calls[6] = intCall("useContourAdaptiveTessellationMetric", values.useContourAdaptiveTessellationMetric);
}
