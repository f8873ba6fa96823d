#pragma once
// Model import through Assimp's C interface: one file becomes de-indexed
// arrays per primitive size (faces are not triangulated), a bounding box
// over the node tree, a centre and scale, and statistics on standard output.
// The scene owns the ModelArrays; every load adds to them.

#include "assets/ModelArrays.h"

#include <functional>
#include <iostream>
#include <string>

struct aiNode;
struct aiScene;

// aiProcess_JoinIdenticalVertices | GenSmoothNormals | SplitLargeMeshes |
// ValidateDataStructure | ImproveCacheLocality | FindInvalidData |
// OptimizeMeshes: no triangulation and no sorting by primitive type, so
// faces of every size reach the arrays.
constexpr unsigned int modelImportFlags = 0x220CC2;

// The Assimp log of a load is written next to the model.
std::string modelLogPath(const std::string& modelPath);

// Loads one model (directory prefix included in path) into model, with
// Assimp's log and the load's own lines on out (standard output unless a
// caller keeps them for later) and the log in modelLogPath(path). On failure
// the arrays, totals, box, centre and scale are untouched. frontFacesHook
// runs after a successful import when MODEL_IS_BROKEN exists (with any value,
// even empty): the scene passes glFrontFace(GL_CCW) there, so this folder
// needs no OpenGL. Returns whether the import succeeded.
bool loadModel(const std::string& path, ModelArrays& model, const std::function<void()>& frontFacesHook = {},
               std::ostream& out = std::cout);

// Imports the file and, on success, stores its box and the centre and scale
// of that box combined with the previous one. The caller releases the scene
// (aiReleaseImport); null on failure.
const aiScene* importModel(const std::string& path, ModelArrays& model);

// The box of every mesh position of the scene, each transformed by the
// product of the node transformations from the root to the referencing node.
BoundingBox sceneBoundingBox(const aiScene* scene);

// Appends the faces of every mesh the node and its descendants reference,
// depth-first, once per reference; positions stay untransformed.
void collectModelArrays(const aiScene* scene, const aiNode* node, ModelArrays& model);

// Writes modelStatisticsText(model) to out.
void printModelStatistics(const ModelArrays& model, std::ostream& out = std::cout);
