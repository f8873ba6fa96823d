#include "bench/LightingProbes.h"

#include "gpu/OpenGLDriverInfo.h"
#include "gpu/PendingGLError.h"
#include "measure/LightingFormulas.h"
#include "scenes/LightingProgramSet.h"
#include "scenes/SceneLights.h"
#include "scenes/SceneSettings.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

constexpr int targetSide = 64;
// An orthographic view of a small square of the plane z = -2: every probe
// sees the viewer within two degrees of its normal's side, and the view
// direction turns little over a patch, which the fixed pipeline's
// per-vertex colour needs.
constexpr double viewHalfWidth = 0.1;
constexpr double planeZ = -2.0;
// Pixels each side of the probed one that its patch covers.
constexpr int patchReach = 3;

// One patch: the pixel probed at its centre, the normal every corner
// carries and the surface colour. The normals are chosen for the lights of
// probeSettings(), light 0 towards (1, 1, -1) and light 1 towards
// (-1, -1, 1), as seen from the probed pixels: each keeps 0.04 of diffuse
// intensity from a toon band's edge and 0.2 of the Blinn term from the toon
// highlight's threshold, so that rounding cannot flip a band.
struct ProbePatch {
    int x;
    int y;
    Vector3 normal;
    Rgb colour;
};

const ProbePatch probePatches[] = {
    // Facing the viewer: Lambert's term of light 1 (cos 54.7 degrees) and
    // little specular; toon band 2 of 0..3, Gooch's cool side.
    {16, 16, {0.0, 0.0, 1.0}, {0.7, 0.5, 0.3}},
    // 9 degrees off light 1's half vector: Phong 0.37, Blinn 0.73 and
    // Gaussian 0.67 of the white highlight on a dark surface, unclamped;
    // toon's top band and its highlight (Blinn well above 0.5).
    {47, 16, {-0.2249, -0.4192, 0.8796}, {0.15, 0.1, 0.05}},
    // 18 degrees off light 0's half vector: Phong 0.36, Blinn 0.29; Gooch's
    // warm side with its highlight; toon band 1 without highlight.
    {16, 47, {0.8331, 0.3464, 0.4311}, {0.2, 0.1, 0.3}},
    // At right angles to both lights: ambient alone, the lowest toon band
    // and Gooch's middle tone.
    {47, 47, {0.70710678, -0.70710678, 0.0}, {0.8, 0.6, 0.4}},
};

// The eye-space x or y of a pixel edge (edge 0 is the target's left or
// bottom border) or, with + 0.5, of a pixel centre.
double eyeCoordinate(double pixel)
{
    return -viewHalfWidth + pixel * (2.0 * viewHalfWidth / targetSide);
}

LightingFormula formulaOf(int model)
{
    switch (model) {
    case PHONG:
        return LightingFormula::Phong;
    case BLINN_PHONG:
        return LightingFormula::BlinnPhong;
    case GAUSSIAN:
        return LightingFormula::Gaussian;
    case TOON:
        return LightingFormula::Toon;
    case GOOCH:
        return LightingFormula::Gooch;
    default:
        return LightingFormula::FixedFunction;
    }
}

std::string hexText(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// The scenes' settings for the probes: their defaults (coloured objects,
// directional lights, smooth shading), with light 1 turned straight
// opposite light 0, so that each patch is lit by one light at most.
SceneSettings probeSettings()
{
    SceneSettings settings;
    settings.lightAngle0 = 0.0f;
    settings.lightAngle1 = 1.5707963f;
    return settings;
}

// The scene's lights and material as the driver holds them, for the
// formula; the light positions are in eye coordinates.
FormulaScene sceneFromDriverState()
{
    FormulaScene scene;
    const auto rgb = [](const GLfloat* v) { return Rgb{v[0], v[1], v[2]}; };
    GLfloat values[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, values);
    scene.globalAmbient = rgb(values);
    for (GLenum name : {GL_LIGHT0, GL_LIGHT1}) {
        FormulaLight light;
        glGetLightfv(name, GL_POSITION, values);
        std::copy(values, values + 4, light.position);
        glGetLightfv(name, GL_AMBIENT, values);
        light.ambient = rgb(values);
        glGetLightfv(name, GL_DIFFUSE, values);
        light.diffuse = rgb(values);
        glGetLightfv(name, GL_SPECULAR, values);
        light.specular = rgb(values);
        GLfloat k = 0.0f;
        glGetLightfv(name, GL_CONSTANT_ATTENUATION, &k);
        light.constantAttenuation = k;
        glGetLightfv(name, GL_LINEAR_ATTENUATION, &k);
        light.linearAttenuation = k;
        glGetLightfv(name, GL_QUADRATIC_ATTENUATION, &k);
        light.quadraticAttenuation = k;
        scene.lights.push_back(light);
    }
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, values);
    scene.materialSpecular = rgb(values);
    GLfloat shininess = 0.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    scene.shininess = shininess;
    return scene;
}

// Two triangles per patch, wound counter-clockwise towards the viewer.
void drawPatches()
{
    glBegin(GL_TRIANGLES);
    for (const ProbePatch& patch : probePatches) {
        const double left = eyeCoordinate(patch.x - patchReach);
        const double right = eyeCoordinate(patch.x + patchReach + 1);
        const double bottom = eyeCoordinate(patch.y - patchReach);
        const double top = eyeCoordinate(patch.y + patchReach + 1);
        const double corners[6][2]
            = {{left, bottom}, {right, bottom}, {right, top}, {left, bottom}, {right, top}, {left, top}};
        for (const auto& corner : corners) {
            glColor4d(patch.colour.r, patch.colour.g, patch.colour.b, 1.0);
            glNormal3d(patch.normal.x, patch.normal.y, patch.normal.z);
            glVertex3d(corner[0], corner[1], planeZ);
        }
    }
    glEnd();
}

// Clears, draws the patches with whatever lighting is current and
// compares each probed pixel with the formula.
void drawAndCompare(int model, const FormulaScene& scene, LightingProbeResult& result)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawPatches();
    for (const ProbePatch& patch : probePatches) {
        std::uint8_t rgba[4] = {0, 0, 0, 0};
        glReadPixels(patch.x, patch.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        FormulaPoint point;
        point.position = {eyeCoordinate(patch.x + 0.5), eyeCoordinate(patch.y + 0.5), planeZ};
        point.normal = patch.normal;
        point.colour = patch.colour;
        const Rgb8 expected = toLevels(formulaColour(formulaOf(model), scene, point));
        LightingProbePixel pixel;
        pixel.x = patch.x;
        pixel.y = patch.y;
        pixel.formula[0] = expected.r;
        pixel.formula[1] = expected.g;
        pixel.formula[2] = expected.b;
        for (int c = 0; c < 3; ++c)
            pixel.drawn[c] = rgba[c];
        result.pixels.push_back(pixel);
    }
}

// The bindings glPushAttrib does not keep.
class SavedBindings {
public:
    SavedBindings()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    }
    ~SavedBindings()
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
        glUseProgram(static_cast<GLuint>(program));
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    }
    SavedBindings(const SavedBindings&) = delete;
    SavedBindings& operator=(const SavedBindings&) = delete;

private:
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint renderbuffer = 0;
    GLint program = 0;
    GLint packBuffer = 0;
};

// A colour renderbuffer in a framebuffer, bound while the object lives;
// SavedBindings, made before it, puts the caller's back.
class ProbeTarget {
public:
    ProbeTarget()
    {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetSide, targetSide);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    ~ProbeTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
    }
    ProbeTarget(const ProbeTarget&) = delete;
    ProbeTarget& operator=(const ProbeTarget&) = delete;

    GLenum status = 0;

private:
    GLuint framebuffer = 0;
    GLuint colour = 0;
};

// Fixed state for the draw: nothing but the lighting decides the colour.
void setDrawingState()
{
    glViewport(0, 0, targetSide, targetSide);
    const GLenum off[] = {GL_BLEND,        GL_DEPTH_TEST,   GL_CULL_FACE,       GL_SCISSOR_TEST, GL_STENCIL_TEST,
                          GL_ALPHA_TEST,   GL_FOG,          GL_TEXTURE_1D,      GL_TEXTURE_2D,   GL_TEXTURE_GEN_S,
                          GL_TEXTURE_GEN_T, GL_COLOR_LOGIC_OP, GL_MULTISAMPLE,   GL_COLOR_SUM,    GL_DITHER,
                          GL_LIGHT2,       GL_LIGHT3,       GL_LIGHT4,          GL_LIGHT5,       GL_LIGHT6,
                          GL_LIGHT7};
    for (GLenum capability : off)
        glDisable(capability);
    if (GLEW_VERSION_3_0)
        glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glFrontFace(GL_CCW);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-viewHalfWidth, viewHalfWidth, -viewHalfWidth, viewHalfWidth, 1.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Why no model can be probed on this driver, or empty.
std::string missingFeature()
{
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object)
        return "no framebuffer objects (needs OpenGL 3.0 or GL_ARB_framebuffer_object)";
    return {};
}

// Why a shader model cannot be probed with this program, or empty.
std::string whyShaderModelNotRun(int model, const OpenGLDriverInfo& driver,
                                 const Velmora::OpenGLShaderSurfaceLightingModels* program)
{
    if (program == nullptr)
        return "no GLSL 1.20 (needs OpenGL 2.0)";
    GLint linked = GL_FALSE;
    if (glIsProgram(program->getProgramObject()))
        glGetProgramiv(program->getProgramObject(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return "the lighting program does not link on this driver";
    if (!driver.supportsGLSL330 && model != PHONG)
        return "without GLSL 3.30 the lighting program is the GLSL 1.20 build, which draws Phong for every model";
    return {};
}

} // namespace

int LightingProbePixel::difference() const
{
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(drawn[c] - formula[c]));
    return largest;
}

int LightingProbeResult::wrongPixels() const
{
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](const LightingProbePixel& p) {
        return p.difference() > lightingProbeToleranceLevels;
    }));
}

std::vector<LightingProbeResult> runLightingProbes(OpenGLDriverInfo& driver)
{
    std::vector<LightingProbeResult> results;
    for (int model = FIXED_PIPELINE; model <= GOOCH; ++model) {
        LightingProbeResult result;
        result.lightingModel = model;
        results.push_back(result);
    }
    const std::string missing = missingFeature();
    if (!missing.empty()) {
        for (LightingProbeResult& result : results)
            result.whyNot = missing;
        return results;
    }
    // The caller's errors stay the caller's, so that one found below is ours.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        keepFirstGLError(error);

    std::string targetProblem;
    {
        SavedBindings bindings;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        {
            ProbeTarget target;
            if (target.status != GL_FRAMEBUFFER_COMPLETE) {
                targetProblem = "the probe's framebuffer is incomplete (status " + hexText(target.status) + ")";
            } else {
                setDrawingState();
                // The scenes' lights and material, set as a scene sets them,
                // with the identity model-view so that their positions are
                // eye coordinates.
                SceneSettings settings = probeSettings();
                SceneLights lights;
                lights.setUp(settings);
                lights.update(settings, true);
                const FormulaScene scene = sceneFromDriverState();

                glUseProgram(0);
                drawAndCompare(FIXED_PIPELINE, scene, results[FIXED_PIPELINE]);
                results[FIXED_PIPELINE].ran = true;

                // The program a scene draws with when it has no geometry
                // stage, with the uniforms the scenes send.
                std::unique_ptr<Velmora::OpenGLShaderSurfaceLightingModels> program;
                if (GLEW_VERSION_2_0)
                    program = std::make_unique<Velmora::OpenGLShaderSurfaceLightingModels>(&driver, false, false);
                for (int model = PHONG; model <= GOOCH; ++model) {
                    LightingProbeResult& result = results[static_cast<std::size_t>(model)];
                    result.whyNot = whyShaderModelNotRun(model, driver, program.get());
                    if (!result.whyNot.empty())
                        continue;
                    settings.currentLightingModel = model;
                    keepFirstGLError(program->updateUniforms(surfaceUniforms(settings, false, 0.0f, false)));
                    drawAndCompare(model, scene, result);
                    result.ran = true;
                }
            }
        }
        // The bindings first: the attributes' draw buffer belongs to the
        // caller's framebuffer.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();

    const GLenum error = glGetError();
    while (glGetError() != GL_NO_ERROR) { }
    for (LightingProbeResult& result : results) {
        if (!targetProblem.empty())
            result.whyNot = targetProblem;
        else if (error != GL_NO_ERROR && result.ran)
            result.whyNot = "OpenGL error " + hexText(error) + " while drawing the probes";
        else
            continue;
        result.ran = false;
        result.pixels.clear();
    }
    return results;
}

std::string describedLightingProbe(const LightingProbeResult& result)
{
    const char* name = lightingModelNames[result.lightingModel];
    std::ostringstream line;
    if (!result.ran) {
        line << "Lighting probe " << name << " not run: " << result.whyNot;
        return line.str();
    }
    const int wrong = result.wrongPixels();
    if (wrong == 0) {
        line << "Lighting probe " << name << ": " << result.pixels.size() << " pixels within "
             << lightingProbeToleranceLevels << " levels of the formula";
        return line.str();
    }
    line << "LIGHTING WRONG " << name << ":";
    const char* separator = " ";
    for (const LightingProbePixel& p : result.pixels) {
        if (p.difference() <= lightingProbeToleranceLevels)
            continue;
        line << separator << "pixel (" << p.x << ", " << p.y << ") drawn (" << p.drawn[0] << ", " << p.drawn[1]
             << ", " << p.drawn[2] << "), the formula gives (" << p.formula[0] << ", " << p.formula[1] << ", "
             << p.formula[2] << ")";
        separator = "; ";
    }
    line << " (" << wrong << " of " << result.pixels.size() << " pixels more than " << lightingProbeToleranceLevels
         << " levels off)";
    return line.str();
}
