#pragma once
// The fixture of the Super Quadrics Tests scene's GL tests: the scene in a
// 128 x 128 frame at 3 slices, without overlay or frame-rate text, with the
// animation held so that equal settings give equal frames.

#include "scenes/SuperQuadricsTests.h"
#include "support/GLTestContext.h"
#include "support/SceneGLFixture.h"

#include <cstdint>
#include <limits>

class SuperQuadricsScene : public testing_gl::SceneFixture<SuperQuadricsTests> {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        scene = makeScene();
    }

    static SuperQuadricsTests* makeScene()
    {
        using testing_gl::frameSize;
        auto* made
            = new SuperQuadricsTests(testing_gl::sceneHost(), frameSize, frameSize, "Textures/", "texture.png", false);
        made->changeSize(frameSize, frameSize);
        made->showUIInformation = 0;
        made->animationHeld = true;
        // An interval that never ends: no frame-rate text in the pictures.
        made->frameRate.fpsStartCounter = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i < 35; ++i) // 38 slices down to the least, 3
            made->keyboard('z', 0, 0);
        return made;
    }
};
