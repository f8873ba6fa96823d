#include "scenes/VBOTests.h"
#include "support/GLTestContext.h"

#include <GL/freeglut.h>

#include <memory>

TEST(VBOTestsGL, Smoke)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(64, 64);
    ASSERT_TRUE(target.complete());
    auto scene = std::make_unique<VBOTests>(64, 64, false);
    scene->changeSize(64, 64);
    scene->renderScene();
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
    scene->closeFunc();
}
