// Fragment stage of the level-of-detail programs: as for the surface
// lighting programs, on the refined surface.

FS_VARYING vec3 FS_NORMAL;
FS_VARYING vec3 FS_EYE_VECTOR;
FS_VARYING vec4 FS_COLOR;
FS_VARYING vec2 fsTexCoord;
#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
FS_VARYING float fsNormalLine;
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
    vec4 color = applyTexturing(FS_COLOR, eyePosition, normal, fsTexCoord);
    gl_FragColor = finishFragmentColor(applySurfaceLighting(eyePosition, normal, color), eyePosition);
}
