// The conversion of an imported scene into the per-size arrays. Assimp
// imports the fuzzer's bytes from memory with the program's own flags; the
// first byte picks the format hint, so each format's importer is reached.
// A crash inside Assimp is Assimp's, and tools/fuzz.sh lists it apart.
// With VELMORA_FUZZ_IMPORT_ONLY set the input is only imported and released:
// tools/fuzz.sh uses that to place an out-of-memory or time-out report that
// has no stack of its own.

#include "FuzzSupport.h"
#include "assets/ModelImport.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdint>

namespace {

const char* const formatHints[] = {"obj", "ply", "off", "stl"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const char* hint = formatHints[data[0] % (sizeof(formatHints) / sizeof(formatHints[0]))];
    const aiScene* scene = aiImportFileFromMemory(reinterpret_cast<const char*>(data + 1),
                                                  static_cast<unsigned int>(size - 1), modelImportFlags, hint);
    if (scene == nullptr)
        return 0;
    static const bool importOnly = std::getenv("VELMORA_FUZZ_IMPORT_ONLY") != nullptr;
    if (importOnly) {
        aiReleaseImport(scene);
        return 0;
    }
    ModelArrays model;
    const BoundingBox previousBox{model.modelBoundingBoxMin, model.modelBoundingBoxMax};
    fitModelToView(model, previousBox, sceneBoundingBox(scene));
    require(std::isfinite(model.modelScale) && model.modelScale >= 0.0f, "the scale is finite, never negative");
    collectModelArrays(scene, scene->mRootNode, model);
    for (const PrimitiveGroup& group : primitiveGroups(model)) {
        require(group.positions != nullptr && group.positions->size() == 3 * group.corners,
                "positions cover every corner");
        require(group.normals == nullptr || group.normals->size() == 3 * group.corners, "normals cover every corner");
        require(group.colors == nullptr || group.colors->size() == 4 * group.corners, "colours cover every corner");
    }
    require(!modelStatisticsText(model).empty() || model.modelVertices.empty(), "sizes have statistics");
    aiReleaseImport(scene);
    return 0;
}
