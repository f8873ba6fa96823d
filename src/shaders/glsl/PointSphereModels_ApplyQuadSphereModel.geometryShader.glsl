// Spheres as quads: each point becomes a view-facing square around the
// sphere, as a strip of two triangles.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 quadEyeCentre[];
in float quadRadius[];
in vec4 quadColor[];

out vec2 quadCorner;
out vec3 quadSphereCentre;
out float quadSphereRadius;
out vec4 quadSphereColor;

void main()
{
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        quadCorner = corners[i];
        quadSphereCentre = quadEyeCentre[0].xyz;
        quadSphereRadius = quadRadius[0];
        quadSphereColor = quadColor[0];
        vec4 eyeCorner = quadEyeCentre[0] + vec4(corners[i] * quadRadius[0], 0.0, 0.0);
        gl_Position = gl_ProjectionMatrix * eyeCorner;
        EmitVertex();
    }
    EndPrimitive();
}
