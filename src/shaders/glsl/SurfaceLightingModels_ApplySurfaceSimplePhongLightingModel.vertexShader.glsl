// Vertex stage of the GLSL 1.20 build: eye-space normal and eye vector for
// per-pixel Phong lighting.

varying vec3 Normal;
varying vec3 EyeVector;
varying vec4 Color;
varying vec2 TexCoord;

void main()
{
    vec4 eyePosition = gl_ModelViewMatrix * gl_Vertex;
    Normal = gl_NormalMatrix * gl_Normal;
    EyeVector = -eyePosition.xyz;
    Color = gl_Color;
    TexCoord = gl_MultiTexCoord0.st;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
