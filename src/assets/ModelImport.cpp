#include "assets/ModelImport.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

namespace {

void widenBoxByNode(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform, BoundingBox& box)
{
    aiMultiplyMatrix4(&transform, &node->mTransformation);
    for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
            // Assimp's own inline product, the same arithmetic as
            // aiTransformVecByMatrix4 without a library call per vertex.
            const aiVector3D position = transform * mesh->mVertices[v];
            widenBoundingBox(box, {position.x, position.y, position.z});
        }
    }
    // Children start from this node's matrix; passing it by value restores
    // the parent's matrix when a child returns.
    for (unsigned int c = 0; c < node->mNumChildren; ++c)
        widenBoxByNode(scene, node->mChildren[c], transform, box);
}

// Every mesh the node and its descendants reference, depth-first, once per
// reference: the order the faces are appended in.
void gatherMeshReferences(const aiScene* scene, const aiNode* node, std::vector<const aiMesh*>& meshes)
{
    if (node == nullptr)
        return;
    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
        meshes.push_back(scene->mMeshes[node->mMeshes[m]]);
    for (unsigned int c = 0; c < node->mNumChildren; ++c)
        gatherMeshReferences(scene, node->mChildren[c], meshes);
}

// One primitive size's share of a load: first the corners it adds, then
// where the next corner's values go.
struct SizeFill {
    std::size_t corners = 0;
    std::size_t normalCorners = 0;
    std::size_t colorCorners = 0;
    std::vector<CornerRun>* runs = nullptr;
    float* positions = nullptr;
    float* normals = nullptr;
    float* colors = nullptr;
};

// Faces of a mesh nearly always share one size, so the map is searched
// only when the size changes.
class SizeFills {
public:
    SizeFill& operator[](std::uint32_t size)
    {
        if (current == nullptr || size != currentSize) {
            current = &fills[size];
            currentSize = size;
        }
        return *current;
    }
    std::map<std::uint32_t, SizeFill>& all() { return fills; }

private:
    std::map<std::uint32_t, SizeFill> fills;
    SizeFill* current = nullptr;
    std::uint32_t currentSize = 0;
};

// Grows array once to hold floats more values and returns where they go.
float* extend(std::vector<float>& array, std::size_t floats)
{
    const std::size_t used = array.size();
    // Exactly the room needed: resize alone may double the capacity.
    array.reserve(used + floats);
    array.resize(used + floats);
    return array.data() + used;
}

float* append(float* to, const aiVector3D& v)
{
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
    return to + 3;
}

float* append(float* to, const aiColor4D& c)
{
    to[0] = c.r;
    to[1] = c.g;
    to[2] = c.b;
    to[3] = c.a;
    return to + 4;
}

// Assimp's log lines into a stream, as its own standard-output stream writes
// them (the text, then a flush), so a kept log reads as it would have printed.
void writeLogMessage(const char* message, char* stream)
{
    std::ostream& out = *reinterpret_cast<std::ostream*>(stream);
    out << message;
    out.flush();
}

} // namespace

std::string modelLogPath(const std::string& modelPath)
{
    return modelPath + "_log.txt";
}

bool loadModel(const std::string& path, ModelArrays& model, const std::function<void()>& frontFacesHook,
               std::ostream& out)
{
    aiLogStream toOutput;
    toOutput.callback = writeLogMessage;
    toOutput.user = reinterpret_cast<char*>(&out);
    aiAttachLogStream(&toOutput);
    const std::string logPath = modelLogPath(path);
    aiLogStream toLogFile = aiGetPredefinedLogStream(aiDefaultLogStream_FILE, logPath.c_str());
    aiAttachLogStream(&toLogFile);

    const aiScene* scene = importModel(path, model);
    if (scene != nullptr) {
        out << "\nloadModel('" << path << "') initialized ok.\n" << std::endl;
        if (std::getenv("MODEL_IS_BROKEN") != nullptr && frontFacesHook)
            frontFacesHook();
        collectModelArrays(scene, scene->mRootNode, model);
        printModelStatistics(model, out);
    } else {
        out << "Error occurred with loadModel().\nNow aborting loading model '" << path << "'." << std::endl;
    }

    aiReleaseImport(scene);
    aiDetachAllLogStreams();
    return scene != nullptr;
}

const aiScene* importModel(const std::string& path, ModelArrays& model)
{
    const aiScene* scene = aiImportFile(path.c_str(), modelImportFlags);
    if (scene == nullptr)
        return nullptr;
    const BoundingBox previousBox{model.modelBoundingBoxMin, model.modelBoundingBoxMax};
    fitModelToView(model, previousBox, sceneBoundingBox(scene));
    return scene;
}

BoundingBox sceneBoundingBox(const aiScene* scene)
{
    BoundingBox box = emptyBoundingBox();
    if (scene->mRootNode != nullptr) {
        aiMatrix4x4 identity;
        aiIdentityMatrix4(&identity);
        widenBoxByNode(scene, scene->mRootNode, identity, box);
    }
    return box;
}

void collectModelArrays(const aiScene* scene, const aiNode* node, ModelArrays& model)
{
    std::vector<const aiMesh*> meshes;
    gatherMeshReferences(scene, node, meshes);

    // Count the corners of every size, and lay out the runs, before any
    // array grows, so that each array is sized once.
    SizeFills fills;
    for (const aiMesh* mesh : meshes) {
        model.totalFaces += std::int32_t(mesh->mNumFaces);
        const bool normals = mesh->mNormals != nullptr;
        const bool colors = mesh->mColors[0] != nullptr;
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            const std::uint32_t size = mesh->mFaces[f].mNumIndices;
            model.totalVertices += std::int32_t(size);
            if (size == 0)
                continue;
            SizeFill& fill = fills[size];
            if (fill.runs == nullptr)
                fill.runs = &model.modelRuns[size];
            std::vector<CornerRun>& runs = *fill.runs;
            if (runs.empty() || runs.back().normals != normals || runs.back().colors != colors)
                runs.push_back({0, normals, colors});
            runs.back().corners += size;
            fill.corners += size;
            if (normals)
                fill.normalCorners += size;
            if (colors)
                fill.colorCorners += size;
        }
    }
    // Only sizes with corners get arrays, and normals and colours only where
    // some mesh brought them: the statistics list exactly those.
    for (auto& [size, fill] : fills.all()) {
        fill.positions = extend(model.modelVertices[size], 3 * fill.corners);
        if (fill.normalCorners > 0)
            fill.normals = extend(model.modelNormals[size], 3 * fill.normalCorners);
        if (fill.colorCorners > 0)
            fill.colors = extend(model.modelColors[size], 4 * fill.colorCorners);
    }

    for (const aiMesh* mesh : meshes) {
        const aiVector3D* positions = mesh->mVertices;
        const aiVector3D* normals = mesh->mNormals;
        const aiColor4D* colors = mesh->mColors[0];
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices == 0)
                continue;
            SizeFill& fill = fills[face.mNumIndices];
            for (unsigned int i = 0; i < face.mNumIndices; ++i) {
                const unsigned int index = face.mIndices[i];
                fill.positions = append(fill.positions, positions[index]);
                if (normals != nullptr)
                    fill.normals = append(fill.normals, normals[index]);
                if (colors != nullptr)
                    fill.colors = append(fill.colors, colors[index]);
            }
        }
    }
}

void printModelStatistics(const ModelArrays& model, std::ostream& out)
{
    out << modelStatisticsText(model) << std::flush;
}
