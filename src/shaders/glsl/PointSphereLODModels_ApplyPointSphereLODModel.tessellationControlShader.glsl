// Spheres from points with tessellation: the level of detail falls with
// the sphere's distance from the eye.

layout(vertices = 1) out;

in vec3 sphereCentre[];
in float sphereRadius[];
in vec4 sphereColor[];

out vec3 tcSphereCentre[];
out float tcSphereRadius[];
out vec4 tcSphereColor[];

uniform float tessellationLevel;

void main()
{
    tcSphereCentre[gl_InvocationID] = sphereCentre[gl_InvocationID];
    tcSphereRadius[gl_InvocationID] = sphereRadius[gl_InvocationID];
    tcSphereColor[gl_InvocationID] = sphereColor[gl_InvocationID];
    float distance = length((gl_ModelViewMatrix * vec4(sphereCentre[0], 1.0)).xyz);
    float level = clamp(max(tessellationLevel, 4.0) * 4.0 / max(distance, 1.0), 4.0, 64.0);
    gl_TessLevelOuter[0] = level;
    gl_TessLevelOuter[1] = level;
    gl_TessLevelOuter[2] = level;
    gl_TessLevelOuter[3] = level;
    gl_TessLevelInner[0] = level;
    gl_TessLevelInner[1] = level;
}
