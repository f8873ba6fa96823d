// Spheres as quads: the point is passed on in eye space with its radius
// (first texture coordinate); the geometry stage builds the quad.

VS_VARYING vec4 quadEyeCentre;
VS_VARYING float quadRadius;
VS_VARYING vec4 quadColor;

void main()
{
    quadEyeCentre = gl_ModelViewMatrix * gl_Vertex;
    quadRadius = max(gl_MultiTexCoord0.s, 0.01);
    quadColor = gl_Color;
    gl_Position = quadEyeCentre;
}
