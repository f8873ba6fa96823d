/*
 * Imports and flattens the scene's models without OpenGL, either directly or on a worker thread.
 * The worker writes into the preload's own stream and result, and sets done only when both are
 * complete. take joins the worker before it copies out the lines, so the caller reads them only
 * after the thread has stopped.
 */
#include "scenes/ModelPreload.h"

#include "assets/ModelImport.h"
#include "assets/ModelLoaderDescriptor.h"

#include <ostream>
#include <utility>

LoadedModels loadSceneModels(const ModelFiles& files, std::ostream& out)
{
    LoadedModels loaded;
    loadModels(
        files.modelsDirectory, files.modelFileName, files.modelLoaderDescriptorFileName,
        [&](const std::string& path) { loadModel(path, loaded.model, [&] { ++loaded.frontFaceRequests; }, out); },
        out);
    loaded.geometry = flattenModelArrays(loaded.model);
    // The draws read the flattened copy only; the per-size arrays have
    // served the statistics and need not stay in memory twice.
    ModelArrayMap().swap(loaded.model.modelVertices);
    ModelArrayMap().swap(loaded.model.modelNormals);
    ModelArrayMap().swap(loaded.model.modelColors);
    return loaded;
}

ModelPreload::ModelPreload(ModelFiles files, bool started)
    : loadedFiles(std::move(files))
{
    if (started)
        start();
}

void ModelPreload::start()
{
    // A preload starts at most once: a running or finished worker is left alone.
    if (worker.joinable() || done)
        return;
    worker = std::thread([this] {
        try {
            loaded = loadSceneModels(loadedFiles, output);
        } catch (...) {
            // The exception is kept for take to rethrow on the caller's thread.
            failure = std::current_exception();
        }
        // done is set last, so finished() turns true only after loaded or failure has been
        // written.
        done = true;
    });
}

ModelPreload::~ModelPreload()
{
    if (worker.joinable())
        worker.join();
}

void ModelPreload::finish()
{
    start();
    if (worker.joinable())
        worker.join();
}

LoadedModels ModelPreload::take(std::ostream& out)
{
    finish();
    out << output.str() << std::flush;
    // The stream is emptied so that a second take prints nothing twice.
    output.str("");
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    return std::move(loaded);
}
