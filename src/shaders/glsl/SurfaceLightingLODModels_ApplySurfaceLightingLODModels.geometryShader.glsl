// Geometry stage of the level-of-detail programs: the same pass-through,
// shrinking and normal lines as the surface lighting programs, fed by the
// tessellation-evaluation stage.

layout(triangles) in;
layout(triangle_strip, max_vertices = GS_PRIMITIVE_MAX_VERTICES_OUT) out;

GS_VARYING in vec3 GS_VS_NORMAL[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec3 GS_VS_EYE_VECTOR[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec4 tsGsColor[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec2 tsGsTexCoord[GS_PRIMITIVE_VERTICES_IN];

void emitSurfaceTriangle(vec4 position[3], vec3 normal[3], vec3 eyeVector[3], vec4 color[3], vec2 texCoord[3]);
#if APPLY_NORMALS_GEOMETRY_CONDITION
void emitNormalLines(vec3 normal[3], vec3 eyeVector[3]);
#endif

void main()
{
    vec4 position[3];
    vec3 normal[3];
    vec3 eyeVector[3];
    vec4 color[3];
    vec2 texCoord[3];
    for (int i = 0; i < 3; ++i) {
        position[i] = gl_in[i].gl_Position;
        normal[i] = GS_VS_NORMAL[i];
        eyeVector[i] = GS_VS_EYE_VECTOR[i];
        color[i] = tsGsColor[i];
        texCoord[i] = tsGsTexCoord[i];
    }
    emitSurfaceTriangle(position, normal, eyeVector, color, texCoord);
#if APPLY_NORMALS_GEOMETRY_CONDITION
    emitNormalLines(normal, eyeVector);
#endif
}
