// Fragment-stage helpers shared by every surface program: texturing,
// fog, gamma correction and opacity. Written in GLSL 1.20 syntax without
// any injected macro, because the GLSL 1.20 build links it too.

uniform int texturing;
uniform sampler2D texture;
uniform int sphericalMapping;
uniform int texturingMode;
uniform int environmentMapping;
uniform int fog;
uniform int gammaCorrection;
uniform float opacity;

// Texture environment modes in the order the programs send them.
const int TEXTURE_MODE_MODULATE = 0;
const int TEXTURE_MODE_DECAL = 1;
const int TEXTURE_MODE_BLEND = 2;
const int TEXTURE_MODE_REPLACE = 3;
const int TEXTURE_MODE_ADD = 4;

// OpenGL's GL_SPHERE_MAP coordinates, per fragment: the eye-space
// reflection vector r gives s, t = r.xy / m + 0.5 with
// m = 2 sqrt(r.x^2 + r.y^2 + (r.z + 1)^2).
vec2 sphereMapCoordinates(vec3 eyePosition, vec3 normal)
{
    vec3 r = reflect(normalize(eyePosition), normal);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / max(m, 1.0e-5) + 0.5;
}

// Blinn and Newell's environment map: the reflection vector as longitude
// and latitude of a surrounding sphere.
vec2 latitudeLongitudeCoordinates(vec3 eyePosition, vec3 normal)
{
    vec3 r = reflect(normalize(eyePosition), normal);
    const float pi = 3.14159265;
    return vec2(atan(r.x, -r.z) / (2.0 * pi) + 0.5, asin(clamp(r.y, -1.0, 1.0)) / pi + 0.5);
}

// The fixed-function texture environment functions on RGBA.
vec4 applyTextureEnvironment(vec4 color, vec4 texel, int mode)
{
    if (mode == TEXTURE_MODE_DECAL)
        return vec4(mix(color.rgb, texel.rgb, texel.a), color.a);
    if (mode == TEXTURE_MODE_BLEND)
        return vec4(mix(color.rgb, gl_TextureEnvColor[0].rgb, texel.rgb), color.a * texel.a);
    if (mode == TEXTURE_MODE_REPLACE)
        return texel;
    if (mode == TEXTURE_MODE_ADD)
        return vec4(min(color.rgb + texel.rgb, vec3(1.0)), color.a * texel.a);
    return color * texel;
}

// The surface colour with the texture applied, when texturing is on. The
// texture coordinates come from the reflection vector with spherical or
// environment mapping, from the vertices otherwise.
vec4 applyTexturing(vec4 color, vec3 eyePosition, vec3 normal, vec2 textureCoordinates)
{
    if (texturing == 0)
        return color;
    vec2 coordinates = textureCoordinates;
    if (environmentMapping != 0)
        coordinates = latitudeLongitudeCoordinates(eyePosition, normal);
    else if (sphericalMapping != 0)
        coordinates = sphereMapCoordinates(eyePosition, normal);
    return applyTextureEnvironment(color, texture2D(texture, coordinates), texturingMode);
}

// GL_EXP2 fog over the eye distance, with the fog state of the scene.
vec4 applyFog(vec4 color, vec3 eyePosition)
{
    float z = gl_Fog.density * length(eyePosition);
    float f = clamp(exp(-z * z), 0.0, 1.0);
    return vec4(mix(gl_Fog.color.rgb, color.rgb, f), color.a);
}

// Fog, gamma and opacity, the last steps of every lit fragment.
vec4 finishFragmentColor(vec4 color, vec3 eyePosition)
{
    vec4 result = color;
    if (fog != 0)
        result = applyFog(result, eyePosition);
    if (gammaCorrection != 0)
        result.rgb = pow(max(result.rgb, vec3(0.0)), vec3(1.0 / 2.2));
    result.a *= opacity;
    return result;
}
