#include "scenes/SceneRegistry.h"

#include "scenes/ModelLoaderTests.h"
#include "scenes/SuperQuadricsTests.h"
#include "scenes/VBOTests.h"

namespace {

TestInterface* createVBOTests(const SceneArguments& a)
{
    return new VBOTests(a.screenWidth, a.screenHeight, a.useMultisample);
}

TestInterface* createSuperQuadricsTests(const SceneArguments& a)
{
    return new SuperQuadricsTests(a.screenWidth, a.screenHeight, a.texturesDirectory, a.textureFileName,
                                  a.useMultisample);
}

TestInterface* createModelLoaderTests(const SceneArguments& a)
{
    return new ModelLoaderTests(a.screenWidth, a.screenHeight, a.texturesDirectory, a.textureFileName,
                                a.modelsDirectory, a.modelFileName, a.modelLoaderDescriptorFileName, a.useMultisample);
}

} // namespace

const SceneRow sceneRows[3] = {
    {1, "VBO Tests", createVBOTests, std::nullopt},
    {2, "Super Quadrics Tests", createSuperQuadricsTests, SceneKind::SuperQuadrics},
    {3, "Model Loader Tests", createModelLoaderTests, SceneKind::ModelLoader},
};

const SceneRow& sceneRow(int currentTest)
{
    return currentTest == 2 || currentTest == 3 ? sceneRows[currentTest - 1] : sceneRows[0];
}

TestInterface* testFactory(int currentTest, const SceneArguments& arguments)
{
    return sceneRow(currentTest).create(arguments);
}
