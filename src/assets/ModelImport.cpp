#include "assets/ModelImport.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdlib>
#include <iostream>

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

void appendMeshFaces(const aiMesh* mesh, ModelArrays& model)
{
    model.totalFaces += std::int32_t(mesh->mNumFaces);
    const aiColor4D* colors = mesh->mColors[0];
    const aiVector3D* normals = mesh->mNormals;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        const std::uint32_t size = face.mNumIndices;
        model.totalVertices += std::int32_t(size);
        if (size == 0)
            continue;
        std::vector<float>& positionArray = model.modelVertices[size];
        std::vector<float>* normalArray = normals != nullptr ? &model.modelNormals[size] : nullptr;
        std::vector<float>* colorArray = colors != nullptr ? &model.modelColors[size] : nullptr;
        std::vector<CornerRun>& runs = model.modelRuns[size];
        if (runs.empty() || runs.back().normals != (normalArray != nullptr) || runs.back().colors != (colorArray != nullptr))
            runs.push_back({0, normalArray != nullptr, colorArray != nullptr});
        runs.back().corners += size;
        for (unsigned int i = 0; i < size; ++i) {
            const unsigned int index = face.mIndices[i];
            if (colorArray != nullptr) {
                const aiColor4D& c = colors[index];
                colorArray->insert(colorArray->end(), {c.r, c.g, c.b, c.a});
            }
            if (normalArray != nullptr) {
                const aiVector3D& n = normals[index];
                normalArray->insert(normalArray->end(), {n.x, n.y, n.z});
            }
            const aiVector3D& p = mesh->mVertices[index];
            positionArray.insert(positionArray.end(), {p.x, p.y, p.z});
        }
    }
}

} // namespace

std::string modelLogPath(const std::string& modelPath)
{
    return modelPath + "_log.txt";
}

bool loadModel(const std::string& path, ModelArrays& model, const std::function<void()>& frontFacesHook)
{
    aiLogStream toStandardOutput = aiGetPredefinedLogStream(aiDefaultLogStream_STDOUT, nullptr);
    aiAttachLogStream(&toStandardOutput);
    const std::string logPath = modelLogPath(path);
    aiLogStream toLogFile = aiGetPredefinedLogStream(aiDefaultLogStream_FILE, logPath.c_str());
    aiAttachLogStream(&toLogFile);

    const aiScene* scene = importModel(path, model);
    if (scene != nullptr) {
        std::cout << "\nloadModel('" << path << "') initialized ok.\n" << std::endl;
        if (std::getenv("MODEL_IS_BROKEN") != nullptr && frontFacesHook)
            frontFacesHook();
        collectModelArrays(scene, scene->mRootNode, model);
        printModelStatistics(model);
    } else {
        std::cout << "Error occurred with loadModel().\nNow aborting loading model '" << path << "'." << std::endl;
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
    if (node == nullptr)
        return;
    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
        appendMeshFaces(scene->mMeshes[node->mMeshes[m]], model);
    for (unsigned int c = 0; c < node->mNumChildren; ++c)
        collectModelArrays(scene, node->mChildren[c], model);
}

void printModelStatistics(const ModelArrays& model)
{
    std::cout << modelStatisticsText(model) << std::flush;
}
