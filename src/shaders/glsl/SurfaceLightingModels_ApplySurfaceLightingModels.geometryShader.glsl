// Geometry stage of the surface lighting programs: passes each triangle
// on (shrunk when asked) and adds the vertex normals when the program is
// built for it. Input and output are declared here with layout qualifiers,
// which every driver with geometry shaders understands.

layout(triangles) in;
layout(triangle_strip, max_vertices = GS_PRIMITIVE_MAX_VERTICES_OUT) out;

GS_VARYING in vec3 GS_VS_NORMAL[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec3 GS_VS_EYE_VECTOR[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec4 Color[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec2 TexCoord[GS_PRIMITIVE_VERTICES_IN];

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
        color[i] = Color[i];
        texCoord[i] = TexCoord[i];
    }
    emitSurfaceTriangle(position, normal, eyeVector, color, texCoord);
#if APPLY_NORMALS_GEOMETRY_CONDITION
    emitNormalLines(normal, eyeVector);
#endif
}
