#pragma once
// The fixture of the Model Loader Tests scene's GL tests: the models and
// the texture written by the test into a temporary directory, and the scene
// built from them in a 128 x 128 frame.

#include "scenes/ModelLoaderTests.h"
#include "support/GLTestContext.h"
#include "support/SceneGLFixture.h"

#include "MeshFiles.h"
#include "PngEncoder.h"
#include "assets/AssetFixtures.h"
#include "assets/ModelFixtures.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace model_loader_scene {

// The models lie in the z = 0 plane: the triangle (-5,1), (-1,1), (-5,5);
// the quads (-5,-5)-(-2,-2), (2,-5)-(5,-2) and (-1,-1)-(1,1); the square
// (1,1)-(5,5) in green, as two triangles.
inline GeneratedMesh triangleMesh()
{
    GeneratedMesh mesh;
    mesh.positions = {{-5, 1, 0}, {-1, 1, 0}, {-5, 5, 0}};
    mesh.faces = {{0, 1, 2}};
    return mesh;
}

inline GeneratedMesh quadsMesh()
{
    GeneratedMesh mesh;
    const std::array<float, 4> corners[] = {{-5, -5, -2, -2}, {2, -5, 5, -2}, {-1, -1, 1, 1}};
    for (const auto& [x0, y0, x1, y1] : corners) {
        const auto first = static_cast<std::uint32_t>(mesh.positions.size());
        mesh.positions.insert(mesh.positions.end(), {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        mesh.faces.push_back({first, first + 1, first + 2, first + 3});
    }
    return mesh;
}

inline GeneratedMesh greenSquareMesh()
{
    GeneratedMesh mesh;
    mesh.positions = {{1, 1, 0}, {5, 1, 0}, {5, 5, 0}, {1, 5, 0}};
    mesh.colors.assign(4, {0, 255, 0, 255});
    mesh.faces = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// A 4 x 4 blue and yellow checkerboard.
inline std::string checkerboardPng()
{
    PngImage image;
    image.width = 4;
    image.height = 4;
    image.kind = PngImage::Kind::rgb;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool yellow = (x + y) % 2 == 0;
            image.pixels.insert(image.pixels.end(), {std::uint8_t(yellow ? 255 : 0), std::uint8_t(yellow ? 255 : 0),
                                                     std::uint8_t(yellow ? 0 : 255)});
        }
    const std::vector<std::uint8_t> bytes = encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

// The coloured model loaded first: the two models after it must not take
// its colour. The box of the last two loads (triangle and quads) is the
// square (-5,-5)-(5,5): centre 0, scale 1.
inline const char* const colouredFirst = "colored.ply\ntriangle.obj\nquads.obj\n";
// The coloured model last, after both plain ones, with the same box.
inline const char* const colouredLast = "triangle.obj\nquads.obj\ncolored.ply\n";

} // namespace model_loader_scene

// The scene in a 128 x 128 frame, without overlay or frame-rate text, with
// the animation held so that equal settings give equal frames; models and
// texture written by the test.
class ModelLoaderScene : public testing_gl::SceneFixture<ModelLoaderTests> {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        files.write("Models/triangle.obj", wavefrontObj(model_loader_scene::triangleMesh()));
        files.write("Models/quads.obj", wavefrontObj(model_loader_scene::quadsMesh()));
        files.write("Models/colored.ply", binaryPly(model_loader_scene::greenSquareMesh()));
        files.write("Models/points_and_lines.obj", model_fixtures::pointsAndLinesObj);
        files.write("Models/garbage.obj", model_fixtures::binaryGarbage());
        files.write("Textures/texture.png", model_loader_scene::checkerboardPng());
    }

    // Builds the scene from the list (a descriptor of that text) or, with
    // an empty list, the single model file, with preload and
    // programsOnFirstUse as they are set; returns what it printed.
    std::string makeScene(const std::string& list, const std::string& modelFileName = "unused.obj",
                          const std::string& textureFileName = "texture.png")
    {
        const std::string descriptorFileName = filesOf(list, modelFileName).modelLoaderDescriptorFileName;
        const std::string printed = asset_fixtures::captureStdout([&] {
            scene = new ModelLoaderTests(testing_gl::sceneHost(), testing_gl::frameSize, testing_gl::frameSize,
                                         files.path("Textures") + "/", textureFileName, files.path("Models") + "/",
                                         modelFileName, descriptorFileName, false, preload, programsOnFirstUse);
            scene->changeSize(testing_gl::frameSize, testing_gl::frameSize);
        });
        scene->showUIInformation = 0;
        scene->animationHeld = true;
        // An interval that never ends: no frame-rate text in the pictures.
        scene->frameRate.fpsStartCounter = std::numeric_limits<std::int64_t>::max();
        return printed;
    }

    void closeScene()
    {
        scene->closeFunc();
        delete scene;
        scene = nullptr;
    }

    // The models makeScene loads for a list (written as the descriptor) or,
    // with an empty list, the model file. A descriptor that already holds the
    // list is left alone: a preload may be reading it.
    ModelFiles filesOf(const std::string& list, const std::string& modelFileName = "unused.obj")
    {
        if (list.empty())
            return {files.path("Models") + "/", modelFileName, ""};
        const std::string descriptor = files.path("Models/ModelLoaderDescriptor.tsr");
        std::ifstream held(descriptor, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(held), {}) != list)
            files.write("Models/ModelLoaderDescriptor.tsr", list);
        return {files.path("Models") + "/", modelFileName, "ModelLoaderDescriptor.tsr"};
    }

    asset_fixtures::TemporaryDirectory files;
    // As the program makes its scene: the models imported ahead, the
    // lighting programs built on first use.
    ModelPreload* preload = nullptr;
    bool programsOnFirstUse = false;
};
