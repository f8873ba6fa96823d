// Vertex-stage helpers shared by the surface programs: the attributes the
// scenes feed through the fixed-function arrays, and their eye-space forms.

vec4 vertexColor()
{
    return gl_Color;
}

vec2 vertexTextureCoordinates()
{
    return gl_MultiTexCoord0.st;
}

// The object-space normal, unit length where it has a direction (the
// scenes rely on GL_NORMALIZE in the fixed pipeline).
vec3 objectNormal()
{
    float len = length(gl_Normal);
    return len > 0.0 ? gl_Normal / len : gl_Normal;
}

vec3 eyeSpaceNormal(vec3 normal)
{
    return gl_NormalMatrix * normal;
}

// From the vertex towards the eye, in eye space.
vec3 eyeVectorOf(vec4 vertex)
{
    return -(gl_ModelViewMatrix * vertex).xyz;
}
