#pragma once
// The interactive settings of the Super Quadrics Tests and Model Loader Tests
// scenes, and the names the key messages and the
// overlay print for the mode values. Plain data, no OpenGL.

enum class SceneKind { SuperQuadrics, ModelLoader };

enum CachingMethod {
    USE_NO_CACHING_METHOD_1 = 0,
    USE_NO_CACHING_METHOD_2 = 1,
    USE_VERTEX_ARRAYS = 2,
    USE_DISPLAY_LISTS = 3,
    USE_VBOS = 4
};

enum LightingModel { FIXED_PIPELINE = 0, PHONG = 1, BLINN_PHONG = 2, GAUSSIAN = 3, TOON = 4, GOOCH = 5 };

enum GeometryShaderMode { NO_USE = 0, PASS_THRU = 1, CREATE_NORMAL_GEOMETRY = 2 };

enum LODModel { PN_TRIANGLES = 0, PHONG_TESSELLATION = 1 };

enum AdaptiveTessellationMode {
    NO_ADAPTIVE_TESSELLATION = 0,
    ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC = 1,
    ADAPTIVE_TESSELLATION_LIGHT_METRIC = 2,
    ADAPTIVE_TESSELLATION_CONTOUR_METRIC = 3,
    ADAPTIVE_TESSELLATION_ALL_METRICS = 4
};

// Mode values as printed, indexed by value.
// The cube's draw paths, which it keeps where the large scenes keep the method.
enum VBOTestPath { DRAW_ARRAYS = 0, DRAW_ELEMENTS = 1, DRAW_RANGE_ELEMENTS = 2 };

extern const char* const vboTestPathNames[3];
extern const char* const cachingMethodNames[5];
extern const char* const lightingModelNames[6];
extern const char* const geometryShaderModeNames[3];
extern const char* const lodModelNames[2];
extern const char* const adaptiveTessellationModeNames[5];

// The driver features the keys, the overlay and the frame depend on, decided
// once per scene from the capability rules of gpu/OpenGLCapabilities.h.
struct SceneCapabilities {
    bool geometryShaders = false;
    bool tessellation = false;
    // Off-screen target of the high-quality outline: FBO + packed depth-stencil.
    bool outlineTarget = false;
    // Off-screen target of the environment map: FBO.
    bool environmentTarget = false;
    // Accumulation-buffer motion blur (refused on AMD/ATI).
    bool accumulation = false;
};

// The settings besides the display toggles and camera of ViewSettings.
// Fields a scene does not have keep their defaults and are never read by it.
struct SceneSettings {
    int currentVBOTest = USE_VBOS;
    int currentLightingModel = PHONG;
    int currentGeometryShader = NO_USE;
    int currentLODModel = PN_TRIANGLES;
    bool useLOD = false;
    float tessellationAlpha = 1.0f;
    float tessellationLevel = 32.0f;
    int currentAdaptiveTesselationMode = ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC; // model scene only
    bool useAdaptiveTessellation = true;
    bool useTrianglePositionAdaptiveTessellationMetric = true;
    bool useLightAdaptiveTessellationMetric = false;
    bool useContourAdaptiveTessellationMetric = false;
    int useFog = 0;
    int useTexturing = 0;
    int useSphericalMapping = 0;
    int useEnvironmentMapping = 0; // model scene only
    int useOutline = 0;
    int useHighQualityOutline = 0;
    int usePositionalLights = 0;
    int useOrenNayar = 0;
    int useColoredObjects = 1;
    int useGouraudShading = 1;
    int useBackFaceCulling = 0; // model scene only
    int useGeometryExplosion = 0; // superquadric scene only
    int slices = 38; // superquadric scene only, 3..50
    int segments = 38; // always equal to slices
    int geometryRepetition = 1; // superquadric scene only, 1..250
    bool rebuildGeometry = true;
    int framesSinceRebuild = 2;
    int gpuMemoryMegabytes = 0;
    float lightAngle0 = 0.0f;
    float lightAngle1 = 0.0f;
};

// Whether the tessellation programs are in use for a draw: the driver can
// tessellate, LOD is on, and a shader lighting model is chosen.
bool tessellationActive(const SceneSettings& settings, const SceneCapabilities& capabilities);
