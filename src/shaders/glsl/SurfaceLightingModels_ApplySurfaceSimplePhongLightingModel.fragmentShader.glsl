// Fragment stage of the GLSL 1.20 build: texturing, per-pixel Phong
// lighting, fog and opacity; the outline pass keeps its colour unlit.

varying vec3 Normal;
varying vec3 EyeVector;
varying vec4 Color;
varying vec2 TexCoord;

uniform int enforceColor;

vec4 simplePhongLighting(vec3 eyePosition, vec3 normal, vec4 color);
vec4 applyTexturing(vec4 color, vec3 eyePosition, vec3 normal, vec2 textureCoordinates);
vec4 finishFragmentColor(vec4 color, vec3 eyePosition);

void main()
{
    if (enforceColor != 0) {
        gl_FragColor = Color;
        return;
    }
    vec3 normal = normalize(Normal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 eyePosition = -EyeVector;
    vec4 color = applyTexturing(Color, eyePosition, normal, TexCoord);
    gl_FragColor = finishFragmentColor(simplePhongLighting(eyePosition, normal, color), eyePosition);
}
