/*
 * Builds the three scene rows and the lookups over them: each row's create function constructs its
 * scene from SceneArguments, and testFactory and sceneRow(int) map a command-line test number onto
 * a row. sceneKeyListText walks every row's key table into tab-separated lines. The VBO scene's
 * factory reads its start method back from sceneRows, so the table and the factories refer to each
 * other.
 */
#include "scenes/SceneRegistry.h"

#include "scenes/ModelLoaderTests.h"
#include "scenes/SceneEntryPoints.h"
#include "scenes/SuperQuadricsTests.h"
#include "scenes/VBOTests.h"

namespace {

TestInterface* createVBOTests(const SceneArguments& a)
{
    auto* scene = new VBOTests(*a.host, a.screenWidth, a.screenHeight, a.useMultisample);
    // The cube keeps its draw path in currentVBOTest; row 0 gives DRAW_ARRAYS.
    scene->currentVBOTest = sceneRows[0].defaultMethod;
    return scene;
}

TestInterface* createSuperQuadricsTests(const SceneArguments& a)
{
    return new SuperQuadricsTests(*a.host, a.screenWidth, a.screenHeight, a.texturesDirectory, a.textureFileName,
                                  a.useMultisample, a.programsOnFirstUse);
}

TestInterface* createModelLoaderTests(const SceneArguments& a)
{
    return new ModelLoaderTests(*a.host, a.screenWidth, a.screenHeight, a.texturesDirectory, a.textureFileName,
                                a.modelsDirectory, a.modelFileName, a.modelLoaderDescriptorFileName, a.useMultisample,
                                a.preloadedModels, a.programsOnFirstUse);
}

std::vector<SceneKeyRow> superQuadricsKeyRows()
{
    return sceneKeyRows(SceneKind::SuperQuadrics);
}

std::vector<SceneKeyRow> modelLoaderKeyRows()
{
    return sceneKeyRows(SceneKind::ModelLoader);
}

std::string trimmed(const std::string& text)
{
    // Only spaces and newlines are stripped, not tabs; a label made only of those gives an empty
    // string, and "  Quit \n" gives "Quit".
    const std::size_t first = text.find_first_not_of(" \n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

} // namespace

const SceneRow sceneRows[3] = {
    {1, "VBO Tests", createVBOTests, vboTestsEntryPoints, cubeKeyRows, vboTestPathNames, 3, DRAW_ARRAYS, 2,
     std::nullopt, false},
    {2, "Super Quadrics Tests", createSuperQuadricsTests, superQuadricsEntryPoints, superQuadricsKeyRows,
     cachingMethodNames, 5, USE_VBOS, 5, SceneKind::SuperQuadrics, false},
    {3, "Model Loader Tests", createModelLoaderTests, modelLoaderEntryPoints, modelLoaderKeyRows, cachingMethodNames, 5,
     USE_DISPLAY_LISTS, 5, SceneKind::ModelLoader, true},
};

std::string sceneKeyListText()
{
    std::string text;
    for (const SceneRow& scene : sceneRows)
        for (const SceneKeyRow& row : scene.keyRows())
            text += std::to_string(scene.number) + "\t" + toolKeyName(row) + "\t" + trimmed(row.label) + "\n";
    return text;
}

const SceneRow& sceneRow(int currentTest)
{
    // 2 gives sceneRows[1] and 3 gives sceneRows[2]; 0, 4 or a negative number all fall back to
    // the cube.
    return currentTest == 2 || currentTest == 3 ? sceneRows[currentTest - 1] : sceneRows[0];
}

const SceneRow& sceneRow(SceneKind kind)
{
    return kind == SceneKind::ModelLoader ? sceneRows[2] : sceneRows[1];
}

SceneSettings defaultSceneSettings(SceneKind kind)
{
    SceneSettings settings;
    // SuperQuadrics starts with USE_VBOS and ModelLoader with USE_DISPLAY_LISTS; every other field
    // keeps the struct defaults.
    settings.currentVBOTest = sceneRow(kind).defaultMethod;
    return settings;
}

TestInterface* testFactory(int currentTest, const SceneArguments& arguments)
{
    return sceneRow(currentTest).create(arguments);
}
