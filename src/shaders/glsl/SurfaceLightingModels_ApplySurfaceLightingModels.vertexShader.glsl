// Vertex stage of the surface lighting programs. The outputs are named by
// the injected macros, so the same text feeds the fragment stage directly
// or the geometry stage when there is one.

VS_VARYING vec3 VS_NORMAL;
VS_VARYING vec3 VS_EYE_VECTOR;
VS_VARYING vec4 Color;
VS_VARYING vec2 TexCoord;

vec4 vertexColor();
vec2 vertexTextureCoordinates();
vec3 objectNormal();
vec3 eyeSpaceNormal(vec3 normal);
vec3 eyeVectorOf(vec4 vertex);

void main()
{
    VS_NORMAL = eyeSpaceNormal(objectNormal());
    VS_EYE_VECTOR = eyeVectorOf(gl_Vertex);
    Color = vertexColor();
    TexCoord = vertexTextureCoordinates();
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
