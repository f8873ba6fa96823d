// Vertex stage of the level-of-detail programs: hands the object-space
// corner on to tessellation, which transforms the refined surface itself.

VS_VARYING vec3 lodPosition;
VS_VARYING vec3 lodNormal;
VS_VARYING vec4 lodColor;
VS_VARYING vec2 lodTexCoord;

vec4 vertexColor();
vec2 vertexTextureCoordinates();
vec3 objectNormal();

void main()
{
    lodPosition = gl_Vertex.xyz / gl_Vertex.w;
    lodNormal = objectNormal();
    lodColor = vertexColor();
    lodTexCoord = vertexTextureCoordinates();
    gl_Position = gl_Vertex;
}
