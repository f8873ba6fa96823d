/*
 * Renders a lit unit sphere offscreen through the surface-lighting programs and checks the
 * pictures and primitive counts. The fixture sets a fixed-function projection, two lights and a
 * material. A callback then binds the program and sets its uniforms, the mesh is drawn as
 * triangles or as 3-vertex patches, and the RGBA pixels are read back. A GL_PRIMITIVES_GENERATED
 * query counts primitives only when the driver reports GLSL 3.30. Helpers compare frames pixel by
 * pixel and count quantised shades. LightingModels skips without GLSL 3.30, and the last test runs
 * only in that case.
 */
#include "ShaderGLTestSupport.h"
#include "gpu/OpenGLCapabilities.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace {

using Velmora::OpenGLShaderSurfaceLightingLODModels;
using Velmora::OpenGLShaderSurfaceLightingModels;

// The width and height of every target; Frame::at indexes with it, so all frames must share this
// size.
constexpr int size = 64;

// One driver description is shared by all tests, built on first use as a function-local static.
OpenGLDriverInfo& driver()
{
    static OpenGLDriverInfo info;
    return info;
}

// A unit sphere as a triangle soup with its normals.
struct Mesh {
    // Positions and normals are parallel arrays of three floats per vertex. On a unit sphere at
    // the origin each normal equals its position.
    std::vector<float> positions;
    std::vector<float> normals;
    GLsizei vertexCount() const { return static_cast<GLsizei>(positions.size() / 3); }
};

// Each of the slices x stacks cells adds two triangles, six corners in all. sphere(24, 16) gives
// 2304 vertices and 768 triangles, and sphere(6, 4) gives 144 vertices and 48 triangles.
Mesh sphere(int slices, int stacks)
{
    const double pi = 3.14159265358979;
    const auto point = [&](int i, int j, Mesh& mesh) {
        const double theta = 2.0 * pi * i / slices;
        // phi runs from -pi/2 at j=0 to pi/2 at j=stacks, pole to pole. theta at i=slices returns
        // to the point at i=0, closing the seam.
        const double phi = pi * j / stacks - pi / 2.0;
        const float p[3]
            = {float(std::cos(phi) * std::cos(theta)), float(std::sin(phi)), float(std::cos(phi) * std::sin(theta))};
        for (const float c : p) {
            mesh.positions.push_back(c);
            mesh.normals.push_back(c);
        }
    };
    Mesh mesh;
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const int quad[6][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i + 1, j}};
            for (const auto& corner : quad)
                point(corner[0], corner[1], mesh);
        }
    }
    return mesh;
}

struct Frame {
    std::vector<std::uint8_t> pixels; // RGBA, bottom row first
    GLuint primitives = 0;

    // Row-major with 4 bytes per pixel: (40, 40) starts at (40*64+40)*4 = 10400.
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * size + x) * 4]; }
    // Background is black RGB, matching the clear colour; alpha is ignored.
    bool background(int x, int y) const { return at(x, y)[0] == 0 && at(x, y)[1] == 0 && at(x, y)[2] == 0; }
};

// Pixels whose colour differs by more than a few levels.
int differingPixels(const Frame& a, const Frame& b)
{
    int count = 0;
    // A pixel counts once if any of R, G or B differs by more than 8 levels; alpha is ignored.
    // Both frames must hold the same number of pixels.
    for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 8) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Colours of the surface, each channel in 32 steps so that interpolation
// noise of a level or two does not count as a shade.
std::size_t distinctSurfaceShades(const Frame& frame)
{
    std::set<std::uint32_t> shades;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!frame.background(x, y)) {
                const std::uint8_t* p = frame.at(x, y);
                // Keeps the top 5 bits of each channel and packs them into 15 bits. For example,
                // (204, 77, 51) gives 25, 9 and 6, so the key is 25<<10 | 9<<5 | 6.
                shades.insert(std::uint32_t(p[0] >> 3) << 10 | std::uint32_t(p[1] >> 3) << 5
                              | std::uint32_t(p[2] >> 3));
            }
        }
    }
    return shades.size();
}

// Draws a lit sphere 3 units in front of the eye into a 64 x 64 target,
// with the program bound by bind(), and counts the primitives generated
// where the driver can (OpenGL 3.0).
class LitSphereFixture : public testing::Test {
protected:
    void SetUp() override { VELMORA_REQUIRE_GL_CONTEXT(); }

    Frame draw(const Mesh& mesh, bool patches, const std::function<void()>& bind, bool specular = true)
    {
        // The target lives only for this draw, so the pixels are read back before it goes out of
        // scope.
        testing_gl::OffscreenTarget target(size, size);
        EXPECT_TRUE(target.complete());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With the sphere 3 units away, its silhouette reaches roughly 22 pixels from the centre.
        // This keeps the probes used by the tests, at +8 and -12 pixels diagonally, on the
        // surface.
        glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The fourth component 0 makes both lights directional. They are set under the identity
        // modelview, so their directions are in eye space: the key light comes from the upper
        // right front, the fill light from the lower left. Only the key light has a specular part.
        const GLfloat key[4] = {1.0f, 1.0f, 0.5f, 0.0f};
        const GLfloat fill[4] = {-1.0f, -0.5f, 0.5f, 0.0f};
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat dim[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, key);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glLightfv(GL_LIGHT1, GL_POSITION, fill);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, dim);
        glLightfv(GL_LIGHT1, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, dim);
        glEnable(GL_COLOR_MATERIAL);
        // Colour material makes glColor supply the ambient and diffuse material. So 0.8, 0.3, 0.2
        // becomes 204, 77, 51 in bytes, the value the enforced-colour case expects.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? white : black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);
        glTranslatef(0.0f, 0.0f, -3.0f);
        glColor4f(0.8f, 0.3f, 0.2f, 1.0f);

        // The callback must leave the program in use for the draw; it is unbound with
        // glUseProgram(0) afterwards.
        bind();
        // Without the query, Frame::primitives stays 0.
        const bool countPrimitives = driver().supportsGLSL330;
        GLuint query = 0;
        if (countPrimitives) {
            glGenQueries(1, &query);
            glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        // Three vertices per patch make each mesh triangle one patch.
        if (patches)
            glPatchParameteri(GL_PATCH_VERTICES, 3);
        glDrawArrays(patches ? GL_PATCHES : GL_TRIANGLES, 0, mesh.vertexCount());
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glUseProgram(0);

        Frame frame;
        if (countPrimitives) {
            glEndQuery(GL_PRIMITIVES_GENERATED);
            // GL_QUERY_RESULT waits until the count is available.
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &frame.primitives);
            glDeleteQueries(1, &query);
        }
        frame.pixels = target.readPixels();
        // Turning these back off, and disabling the client arrays above, lets the next draw start
        // from the same state. takeError then checks that the whole draw raised no GL error.
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
        return frame;
    }

    Frame drawLighting(OpenGLShaderSurfaceLightingModels& program, const SurfaceLightingUniforms& values,
                       bool specular = true)
    {
        // Always draws the 24 x 16 sphere as triangles. updateUniforms must return GL_NO_ERROR.
        return draw(
            mesh, false, [&] { EXPECT_EQ(GLenum(GL_NO_ERROR), program.updateUniforms(values)); }, specular);
    }

    // The fields not set here keep the SurfaceLightingUniforms defaults.
    SurfaceLightingUniforms model(int lightingModel, int orenNayar = 0)
    {
        SurfaceLightingUniforms values;
        values.lightingModel = lightingModel;
        values.useOrenNayarDiffuseModel = orenNayar;
        return values;
    }

    const Mesh mesh = sphere(24, 16);
};

// The lighting models need GLSL 3.30; without it the programs are the
// GLSL 1.20 per-pixel Phong build.
class LightingModels : public LitSphereFixture {
protected:
    void SetUp() override
    {
        LitSphereFixture::SetUp();
        if (!driver().supportsGLSL330)
            GTEST_SKIP() << "no GLSL 3.30: only the per-pixel Phong build exists here";
    }
};

// Index 0 is empty, so lighting model numbers 1 to 5 index the names directly.
const char* const modelNames[] = {"", "Phong", "Blinn-Phong", "Gaussian", "Toon", "Gooch"};

// Every pair of the five models must differ in more than 20 pixels. Toon, frames[3], must show at
// most 6 quantised shades, while Phong, frames[0], must show more than 20.
TEST_F(LightingModels, TheFiveModelsGiveDifferentPictures)
{
    OpenGLShaderSurfaceLightingModels program(&driver(), false, false);
    ASSERT_TRUE(shader_testing::compiledAndLinked(program));
    std::vector<Frame> frames;
    for (int m = 1; m <= 5; ++m)
        frames.push_back(drawLighting(program, model(m)));
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b)
            EXPECT_GT(differingPixels(frames[a], frames[b]), 20) << modelNames[a + 1] << " / " << modelNames[b + 1];
    }
    EXPECT_LE(distinctSurfaceShades(frames[3]), 6u) << "Toon";
    EXPECT_GT(distinctSurfaceShades(frames[0]), 20u) << "Phong";
}

TEST_F(LightingModels, GoochShiftsFromWarmTowardsTheLightToCoolAway)
{
    OpenGLShaderSurfaceLightingModels program(&driver(), false, false);
    const Frame frame = drawLighting(program, model(5));
    // The key light comes from the upper right; the last surface pixel on
    // the diagonal towards the lower left faces away from it.
    const std::uint8_t* lit = frame.at(size / 2 + 8, size / 2 + 8);
    // Steps down and left along the diagonal from the centre until the next pixel is background.
    // "away" is then the last surface pixel on that path.
    int d = 0;
    while (!frame.background(size / 2 - d - 1, size / 2 - d - 1))
        ++d;
    const std::uint8_t* away = frame.at(size / 2 - d, size / 2 - d);
    // "Warm" means red exceeds blue by more than 40 levels, and "cool" means blue exceeds red by
    // the same margin.
    EXPECT_GT(int(lit[0]), int(lit[2]) + 40) << "warm side";
    EXPECT_GT(int(away[2]), int(away[0]) + 40) << "cool side";
}

TEST_F(LightingModels, OrenNayarChangesTheDiffuseFalloff)
{
    OpenGLShaderSurfaceLightingModels program(&driver(), false, false);
    // Specular is off, so only the diffuse term can differ between the two frames.
    const Frame lambert = drawLighting(program, model(1, 0), false);
    const Frame orenNayar = drawLighting(program, model(1, 1), false);
    EXPECT_GT(differingPixels(lambert, orenNayar), 100);
    // Red falls from the lit centre towards the terminator; the rough
    // surface keeps a different share of it.
    const auto falloff = [](const Frame& f) {
        // The ratio of red at (26, 26) to red at (40, 40), the shadowed side against the lit side.
        return double(f.at(size / 2 - 6, size / 2 - 6)[0]) / double(f.at(size / 2 + 8, size / 2 + 8)[0]);
    };
    EXPECT_GT(std::abs(falloff(lambert) - falloff(orenNayar)), 0.05)
        << falloff(lambert) << " against " << falloff(orenNayar);
}

TEST_F(LightingModels, OutlineColourFogTexturingAndOpacity)
{
    OpenGLShaderSurfaceLightingModels program(&driver(), false, false);
    // A 2 x 2 texture of green and blue texels.
    const std::uint8_t texels[16] = {0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest filtering keeps each texel's colour unmixed, so the pixel tests can require pure
    // channels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    const GLfloat fogColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_DENSITY, 0.5f);

    // Counts the surface pixels, those not background, that satisfy the predicate.
    const auto surface = [](const Frame& f, const std::function<bool(const std::uint8_t*)>& holds) {
        int count = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                count += !f.background(x, y) && holds(f.at(x, y));
        }
        return count;
    };
    // Allows one level for rounding of the 0-1 colour to bytes.
    const auto near = [](int value, int expected) { return std::abs(value - expected) <= 1; };
    const struct {
        const char* name;
        void (*set)(SurfaceLightingUniforms&);
        std::function<bool(const std::uint8_t*)> everyPixel; // of the surface
        std::function<bool(const std::uint8_t*)> somePixels; // at least 100
    } cases[] = {
        {"EnforcedColourIsUnlit", [](SurfaceLightingUniforms& v) { v.enforceColor = 1; },
         [&](const std::uint8_t* p) { return near(p[0], 204) && near(p[1], 77) && near(p[2], 51); }, nullptr},
        {"FogTurnsTowardsTheFogColour", [](SurfaceLightingUniforms& v) { v.fog = 1; },
         [](const std::uint8_t* p) { return p[2] > p[0]; }, nullptr},
        {"OpacityScalesAlpha", [](SurfaceLightingUniforms& v) { v.opacity = 0.5f; },
         [&](const std::uint8_t* p) { return near(p[3], 128); }, nullptr},
        {"DecalShowsTheTexture",
         [](SurfaceLightingUniforms& v) {
             v.texturing = 1;
             v.sphericalMapping = 1;
         },
         [](const std::uint8_t* p) { return p[0] < 64; }, [](const std::uint8_t* p) { return p[2] > p[1] + 40; }},
        {"ModulateMultipliesTheColour",
         [](SurfaceLightingUniforms& v) {
             v.texturing = 1;
             v.sphericalMapping = 1;
             v.environmentMapping = 1;
         },
         [](const std::uint8_t* p) { return p[0] < 64 && p[2] < 64; }, [](const std::uint8_t* p) { return p[1] > 20; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from model 1 with specular off and changes one switch, so only that
        // switch shapes the picture.
        SurfaceLightingUniforms values = model(1);
        c.set(values);
        const Frame frame = drawLighting(program, values, false);
        const int surfacePixels = surface(frame, [](const std::uint8_t*) { return true; });
        // More than 500 surface pixels must be drawn, so the every-pixel check cannot pass on an
        // empty picture.
        ASSERT_GT(surfacePixels, 500);
        // The every-pixel predicate must hold for as many pixels as the whole surface.
        EXPECT_EQ(surfacePixels, surface(frame, c.everyPixel));
        if (c.somePixels) {
            EXPECT_GT(surface(frame, c.somePixels), 100);
        }
    }
    glDeleteTextures(1, &texture);
}

TEST_F(LightingModels, GeometryStageShrinksTrianglesAndAddsNormals)
{
    if (!geometryShadersAvailable(driver()))
        GTEST_SKIP() << "no geometry shaders on this driver";
    // 768 for the 24 x 16 sphere.
    const GLuint triangles = GLuint(mesh.vertexCount() / 3);
    OpenGLShaderSurfaceLightingModels plain(&driver(), false, false);
    OpenGLShaderSurfaceLightingModels passThrough(&driver(), true, false);
    OpenGLShaderSurfaceLightingModels withNormals(&driver(), true, true);

    SurfaceLightingUniforms values = model(1);
    const Frame reference = drawLighting(plain, values);
    // Without shrinking or normals, each variant emits one primitive per triangle.
    EXPECT_EQ(triangles, reference.primitives);
    EXPECT_EQ(triangles, drawLighting(passThrough, values).primitives);
    EXPECT_EQ(triangles, drawLighting(withNormals, values).primitives);

    values.shrinkTriangles = 1;
    const Frame shrunk = drawLighting(passThrough, values);
    EXPECT_EQ(triangles, shrunk.primitives);
    int gaps = 0;
    // Gaps are counted in the central 32 x 32 square, where the reference is covered by the
    // sphere.
    for (int y = 16; y < 48; ++y) {
        for (int x = 16; x < 48; ++x)
            gaps += shrunk.background(x, y) && !reference.background(x, y);
    }
    EXPECT_GT(gaps, 50) << "background between the shrunk triangles";

    values.shrinkTriangles = 0;
    values.normals = 1;
    const Frame normals = drawLighting(withNormals, values);
    // Each triangle plus its three normal lines gives 4 x 768 = 3072 primitives.
    EXPECT_EQ(4 * triangles, normals.primitives) << "each triangle and its three normal lines";
    EXPECT_GT(differingPixels(reference, normals), 20);
}

TEST_F(LightingModels, TessellationGrowsWithTheLevelAndFollowsTheMetrics)
{
    if (!tessellationShadersAvailable(driver()))
        GTEST_SKIP() << "no tessellation shaders on this driver";
    const Mesh coarse = sphere(6, 4);
    // 48 patches for the 6 x 4 sphere.
    const GLuint patches = GLuint(coarse.vertexCount() / 3);
    OpenGLShaderSurfaceLightingLODModels program(&driver(), false, false);
    ASSERT_TRUE(shader_testing::compiledAndLinked(program));
    const auto drawLOD = [&](const TessellationUniforms& tessellation) {
        return draw(coarse, true,
                    [&] { EXPECT_EQ(GLenum(GL_NO_ERROR), program.updateUniforms(tessellation, model(1))); });
    };

    TessellationUniforms tessellation;
    GLuint previous = 0;
    // Each level must give strictly more primitives than the one before. At level 1 each patch
    // yields exactly one triangle.
    for (const float level : {1.0f, 2.0f, 4.0f, 8.0f}) {
        tessellation.tessellationLevel = level;
        const GLuint primitives = drawLOD(tessellation).primitives;
        if (level == 1.0f) {
            EXPECT_EQ(patches, primitives);
        }
        EXPECT_GT(primitives, previous) << "level " << level;
        previous = primitives;
    }

    // The count at uniform level 8, the bound the adaptive metrics must stay below.
    const GLuint uniform = previous;
    tessellation.useAdaptiveTessellation = 1;
    std::set<GLuint> adaptiveCounts;
    const struct {
        const char* name;
        int TessellationUniforms::*metric;
    } metrics[] = {
        {"triangle position", &TessellationUniforms::useTrianglePositionAdaptiveTessellationMetric},
        {"light", &TessellationUniforms::useLightAdaptiveTessellationMetric},
        {"contour", &TessellationUniforms::useContourAdaptiveTessellationMetric},
    };
    for (const auto& metric : metrics) {
        // Each metric is switched on alone, on a copy of the level-8 settings.
        TessellationUniforms adaptive = tessellation;
        adaptive.*metric.metric = 1;
        const GLuint primitives = drawLOD(adaptive).primitives;
        // Each metric must give a count between the patch count and the uniform count. The three
        // counts must all differ.
        EXPECT_LT(primitives, uniform) << metric.name;
        EXPECT_GE(primitives, patches) << metric.name;
        adaptiveCounts.insert(primitives);
    }
    EXPECT_EQ(3u, adaptiveCounts.size()) << "each metric refines differently";

    tessellation.useAdaptiveTessellation = 0;
    // LODModel 1 and 0 must draw differently, that is, at least one pixel must differ by more than
    // 8 levels.
    tessellation.LODModel = 1;
    const Frame phong = drawLOD(tessellation);
    tessellation.LODModel = 0;
    EXPECT_GT(differingPixels(phong, drawLOD(tessellation)), 0) << "PN triangles against Phong tessellation";
}

TEST_F(LitSphereFixture, TheGlsl120BuildLightsPerPixel)
{
    if (driver().supportsGLSL330)
        GTEST_SKIP() << "the GLSL 1.20 build is used only without GLSL 3.30";
    // Both switches are on here; the test checks only that this build lights per pixel.
    OpenGLShaderSurfaceLightingModels program(&driver(), true, true);
    ASSERT_TRUE(shader_testing::compiledAndLinked(program));
    const Frame frame = drawLighting(program, model(1));
    EXPECT_GT(distinctSurfaceShades(frame), 20u);
    // Red at the lit (40, 40) must exceed red at (20, 20) by more than 60 levels.
    EXPECT_GT(int(frame.at(size / 2 + 8, size / 2 + 8)[0]), int(frame.at(size / 2 - 12, size / 2 - 12)[0]) + 60);
}

} // namespace
