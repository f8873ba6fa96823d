// Fragment stage of the surface lighting programs: texturing, the chosen
// lighting model, fog and opacity. The outline pass keeps the colour it is
// given, and normal lines keep theirs.

FS_VARYING vec3 FS_NORMAL;
FS_VARYING vec3 FS_EYE_VECTOR;
FS_VARYING vec4 FS_COLOR;
#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
FS_VARYING vec2 fsTexCoord;
FS_VARYING float fsNormalLine;
#define FS_TEX_COORD fsTexCoord
#else
FS_VARYING vec2 TexCoord;
#define FS_TEX_COORD TexCoord
#endif

uniform int enforceColor;

vec4 applySurfaceLighting(vec3 eyePosition, vec3 normal, vec4 color);
vec4 applyTexturing(vec4 color, vec3 eyePosition, vec3 normal, vec2 textureCoordinates);
vec4 finishFragmentColor(vec4 color, vec3 eyePosition);

void main()
{
    bool unlit = enforceColor != 0;
#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
    unlit = unlit || fsNormalLine > 0.5;
#endif
    if (unlit) {
        gl_FragColor = FS_COLOR;
        return;
    }
    vec3 normal = normalize(FS_NORMAL);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 eyePosition = -FS_EYE_VECTOR;
    vec4 color = applyTexturing(FS_COLOR, eyePosition, normal, FS_TEX_COORD);
    gl_FragColor = finishFragmentColor(applySurfaceLighting(eyePosition, normal, color), eyePosition);
}
