#include "gpu/OpenGLDriverInfo.h"
#include "support/GLTestContext.h"

#include <cstdlib>
#include <sstream>

TEST(DriverRecordGL, ProbesTheLiveDriver)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    OpenGLDriverInfo info;
    ASSERT_TRUE(info.probed);
    EXPECT_TRUE(info.isMesa) << info.vendor;
    EXPECT_FALSE(info.isNvidia || info.isAMDATI || info.isIntel);
    EXPECT_GT(info.maxTextureSize, 0);
    EXPECT_EQ(8, info.stencilBits);
    // The test window asks for an accumulation buffer; EGL configs have none.
    if (testing_gl::onEgl())
        EXPECT_EQ(0, info.accumColorBits[0]);
    else
        EXPECT_GT(info.accumColorBits[0], 0);
    EXPECT_FALSE(info.extensions.empty());

    // The version flags follow what Mesa was told to present.
    const std::string version = testing_gl::contextVersion();
    EXPECT_EQ(version >= "3.3", info.supportsGLSL330) << version;
    EXPECT_EQ(version >= "4.2", info.supportsGLSL420) << version;
    EXPECT_EQ(info.supportsGLSL330, info.maxGeometryOutputVertices > 0);
    EXPECT_EQ(info.supportsGLSL420, info.maxTessGenLevel > 0);

    // A second probe changes nothing.
    const std::size_t count = info.extensions.size();
    EXPECT_TRUE(info.probeDriver());
    EXPECT_EQ(count, info.extensions.size());

    // Not NVIDIA or AMD: no memory figures are queried.
    info.queryGpuMemory();
    for (int value : info.nvxMemoryInfo)
        EXPECT_EQ(0, value);

    std::ostringstream report;
    info.printDriverInfo(report);
    EXPECT_NE(std::string::npos, report.str().find("vendor:   " + info.vendor + "\n"));
    EXPECT_NE(std::string::npos, report.str().find("Total Number of extensions: " + std::to_string(count) + "\n"));
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}
