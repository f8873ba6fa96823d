/* assimp_import_baseline FILE...: the least a program can do to import a
 * model with velmora's post-processing: aiImportFile, count the faces,
 * release the scene. bench/model_import_runs.sh times velmora-modelinfo
 * against it, so whatever velmora adds around the import shows as a ratio.
 * Plain C linking only Assimp: no C++ runtime start-up of our own, no log
 * streams, no arrays. */

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <stdio.h>

/* The flags of velmora's model import (modelImportFlags in
 * src/assets/ModelImport.h), spelled out. */
#define VELMORA_IMPORT_FLAGS                                                                                \
    (aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_SplitLargeMeshes               \
     | aiProcess_ValidateDataStructure | aiProcess_ImproveCacheLocality | aiProcess_FindInvalidData         \
     | aiProcess_OptimizeMeshes)
_Static_assert(VELMORA_IMPORT_FLAGS == 0x220CC2, "the baseline must import with velmora's flags");

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "Usage: assimp_import_baseline FILE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const struct aiScene* scene = aiImportFile(argv[i], VELMORA_IMPORT_FLAGS);
        if (scene == NULL) {
            fprintf(stderr, "%s: %s\n", argv[i], aiGetErrorString());
            failed = 1;
            continue;
        }
        unsigned long faces = 0;
        for (unsigned int m = 0; m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        printf("%s: %lu faces\n", argv[i], faces);
        aiReleaseImport(scene);
    }
    return failed;
}
