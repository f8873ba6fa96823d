#pragma once
// The models of the Model Loader Tests scene, read and flattened without
// OpenGL: where the scene is made, or ahead of it on a thread of their own.
// The program starts the import first thing, so that it runs while the
// window, the driver, the programs and the texture start; the scene takes
// the result where it would have loaded the models itself and prints the
// loads' lines there, so the output reads the same either way. Assimp logs
// through one logger per process: no other import may run while a preload
// does, or the two would swap their log lines.

#include "assets/ModelArrays.h"
#include "scenes/ModelGeometry.h"

#include <atomic>
#include <exception>
#include <iosfwd>
#include <sstream>
#include <string>
#include <thread>

// Which models a scene loads: the model file, or the files of the model list.
struct ModelFiles {
    std::string modelsDirectory;
    std::string modelFileName;
    std::string modelLoaderDescriptorFileName;

    bool operator==(const ModelFiles& other) const
    {
        return modelsDirectory == other.modelsDirectory && modelFileName == other.modelFileName
               && modelLoaderDescriptorFileName == other.modelLoaderDescriptorFileName;
    }
};

struct LoadedModels {
    // Totals, box, centre and scale; the per-size arrays have served the
    // statistics and are let go once flattened into geometry.
    ModelArrays model;
    ModelGeometry geometry;
    // Successful imports with MODEL_IS_BROKEN set: the scene sets its front
    // faces once for each, as it did after each import.
    int frontFaceRequests = 0;
};

// Loads the files as the scene does, writing everything the loads print
// (Assimp's log, the list's and the loads' own lines) to out.
LoadedModels loadSceneModels(const ModelFiles& files, std::ostream& out);

class ModelPreload {
public:
    // Starts loadSceneModels on a thread of its own, its lines kept; with
    // started false, not before start() or take() (a test's preload that
    // is still importing when the scene is made, for certain).
    explicit ModelPreload(ModelFiles files, bool started = true);
    // Waits for the loads when nobody took them (a program that exits first).
    ~ModelPreload();
    ModelPreload(const ModelPreload&) = delete;
    ModelPreload& operator=(const ModelPreload&) = delete;

    const ModelFiles& files() const { return loadedFiles; }

    // Waits for the loads, writes their lines to out and hands over the
    // models; a failure the loads threw is thrown here. Once only.
    LoadedModels take(std::ostream& out);
    void start();
    // Waits for the loads (starting them first if need be): before an
    // import of other files, which must not run beside them.
    void finish();
    // Whether the loads are done (take would not wait).
    bool finished() const { return done.load(); }

private:
    ModelFiles loadedFiles;
    std::ostringstream output;
    LoadedModels loaded;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread worker;
};
