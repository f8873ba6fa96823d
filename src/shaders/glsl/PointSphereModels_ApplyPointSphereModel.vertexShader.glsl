// Spheres as point sprites: the point is sized so that it covers the
// sphere's projection (radius in the first texture coordinate); the
// fragment stage carves the sphere out of it. Needs GL_PROGRAM_POINT_SIZE.

VS_VARYING vec3 spriteEyeCentre;
VS_VARYING float spriteRadius;
VS_VARYING vec4 spriteColor;

void main()
{
    vec4 eyeCentre = gl_ModelViewMatrix * gl_Vertex;
    spriteEyeCentre = eyeCentre.xyz;
    spriteRadius = max(gl_MultiTexCoord0.s, 0.01);
    spriteColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eyeCentre;
    // Projected diameter in pixels for a 1000-pixel-high viewport.
    gl_PointSize = 1000.0 * gl_ProjectionMatrix[1][1] * spriteRadius / max(-eyeCentre.z, 1.0e-3);
}
