// Geometry-stage helpers shared by both surface programs: the pass-through
// of a triangle, optionally shrunk towards its centre, and the vertex
// normals drawn as thin triangles (the stage's output is a triangle strip).

GS_VARYING out vec3 GS_FS_NORMAL;
GS_VARYING out vec3 GS_FS_EYE_VECTOR;
GS_VARYING out vec4 GS_FS_COLOR;
GS_VARYING out vec2 fsTexCoord;
// 1 on the normal lines, 0 on the surface.
GS_VARYING out float fsNormalLine;

uniform int shrinkTriangles;
uniform float timer;

// How far the corners stay from the centre of a shrunk triangle; the timer
// lets the triangles breathe a little.
float triangleShrinkFactor()
{
    return shrinkTriangles != 0 ? 0.75 + 0.1 * sin(timer) : 1.0;
}

// Positions are clip coordinates, eye vectors eye coordinates. Shrinking
// works in clip space because a linear blend of homogeneous coordinates is
// the same blend of the object-space points.
void emitSurfaceTriangle(vec4 position[3], vec3 normal[3], vec3 eyeVector[3], vec4 color[3], vec2 texCoord[3])
{
    float factor = triangleShrinkFactor();
    vec4 centre = (position[0] + position[1] + position[2]) / 3.0;
    vec3 eyeCentre = (eyeVector[0] + eyeVector[1] + eyeVector[2]) / 3.0;
    for (int i = 0; i < 3; ++i) {
        GS_FS_NORMAL = normal[i];
        GS_FS_EYE_VECTOR = mix(eyeCentre, eyeVector[i], factor);
        GS_FS_COLOR = color[i];
        fsTexCoord = texCoord[i];
        fsNormalLine = 0.0;
        gl_Position = mix(centre, position[i], factor);
        EmitVertex();
    }
    EndPrimitive();
}

#if APPLY_NORMALS_GEOMETRY_CONDITION
uniform int normals;
uniform float sceneScaleFactor;
uniform int blackOrWhite;

// Length of a normal line in the model's own units at scale factor 1.
const float NORMAL_LINE_LENGTH = 0.1;
// Width of a normal line against its length.
const float NORMAL_LINE_WIDTH = 0.06;

// Each vertex normal as a thin triangle from the vertex outwards, black on
// a white background and white on a black one. The length follows the
// model's scale and shrinks with the scene's scale factor, so lines keep
// their size on screen however far a scene scales its model up.
void emitNormalLines(vec3 normal[3], vec3 eyeVector[3])
{
    if (normals == 0)
        return;
    float lineLength = NORMAL_LINE_LENGTH * length(gl_ModelViewMatrix[0].xyz) / max(sceneScaleFactor, 1.0e-3);
    vec4 lineColor = blackOrWhite != 0 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
    for (int i = 0; i < 3; ++i) {
        vec3 start = -eyeVector[i];
        vec3 direction = length(normal[i]) > 0.0 ? normalize(normal[i]) : vec3(0.0, 0.0, 1.0);
        vec3 side = cross(direction, normalize(start));
        if (length(side) < 1.0e-4)
            side = cross(direction, vec3(1.0, 0.0, 0.0));
        side = normalize(side) * (0.5 * NORMAL_LINE_WIDTH * lineLength);
        vec3 corners[3] = vec3[3](start - side, start + side, start + direction * lineLength);
        for (int k = 0; k < 3; ++k) {
            GS_FS_NORMAL = direction;
            GS_FS_EYE_VECTOR = -corners[k];
            GS_FS_COLOR = lineColor;
            fsTexCoord = vec2(0.0);
            fsNormalLine = 1.0;
            gl_Position = gl_ProjectionMatrix * vec4(corners[k], 1.0);
            EmitVertex();
        }
        EndPrimitive();
    }
}
#endif
