// Spheres from points with tessellation: each point (its radius in the
// first texture coordinate) becomes one patch of one vertex.

VS_VARYING vec3 sphereCentre;
VS_VARYING float sphereRadius;
VS_VARYING vec4 sphereColor;

void main()
{
    sphereCentre = gl_Vertex.xyz / gl_Vertex.w;
    sphereRadius = max(gl_MultiTexCoord0.s, 0.01);
    sphereColor = gl_Color;
    gl_Position = gl_Vertex;
}
