// The surface lighting models, evaluated per fragment from the
// fixed-function light and material state: Phong, Blinn-Phong, Gaussian,
// Toon and Gooch, each with Lambert or Oren-Nayar diffuse reflection.
// applySurfaceLighting() is the one entry point the fragment stages call.

uniform int numberOfLights;
uniform int lightingModel;
uniform int useOrenNayarDiffuseModel;

// Values of lightingModel (0, the fixed pipeline, never reaches a program).
const int PHONG = 1;
const int BLINN_PHONG = 2;
const int GAUSSIAN = 3;
const int TOON = 4;
const int GOOCH = 5;

// Surface roughness of the Oren-Nayar model: the standard deviation of the
// facet slopes, in radians.
const float OREN_NAYAR_ROUGHNESS = 0.6;
// Width of the Gaussian facet distribution, in radians.
const float GAUSSIAN_SMOOTHNESS = 0.25;
// Diffuse bands of the Toon model, from dark to lit.
const float TOON_BANDS = 4.0;

// Direction to light i and its distance attenuation, spot cone included
// when spot lights are in use; directional lights are not attenuated.
vec3 lightDirection(int i, vec3 eyePosition, out float attenuation)
{
    vec4 position = gl_LightSource[i].position;
    vec3 l;
    if (position.w == 0.0) {
        attenuation = 1.0;
        l = normalize(position.xyz);
    } else {
        vec3 toLight = position.xyz / position.w - eyePosition;
        float d = length(toLight);
        attenuation = 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * d
                             + gl_LightSource[i].quadraticAttenuation * d * d);
        l = toLight / d;
    }
#if USE_SPOT_LIGHTS
    if (gl_LightSource[i].spotCutoff <= 90.0) {
        float spot = dot(-l, normalize(gl_LightSource[i].spotDirection));
        attenuation *= spot < gl_LightSource[i].spotCosCutoff ? 0.0 : pow(spot, gl_LightSource[i].spotExponent);
    }
#endif
    return l;
}

// Oren and Nayar's qualitative model (1994): Lambert's cosine scaled by
// A + B max(0, cos(phi_i - phi_r)) sin(alpha) tan(beta).
float orenNayarDiffuse(vec3 n, vec3 l, vec3 v)
{
    float sigma2 = OREN_NAYAR_ROUGHNESS * OREN_NAYAR_ROUGHNESS;
    float a = 1.0 - 0.5 * sigma2 / (sigma2 + 0.33);
    float b = 0.45 * sigma2 / (sigma2 + 0.09);
    float cosI = max(dot(n, l), 0.0);
    float cosR = max(dot(n, v), 0.0);
    float thetaI = acos(cosI);
    float thetaR = acos(cosR);
    float alpha = max(thetaI, thetaR);
    float beta = min(thetaI, thetaR);
    vec3 lTangent = l - n * cosI;
    vec3 vTangent = v - n * cosR;
    float tangentLengths = length(lTangent) * length(vTangent);
    float cosPhi = tangentLengths > 1.0e-5 ? dot(lTangent, vTangent) / tangentLengths : 0.0;
    return cosI * (a + b * max(cosPhi, 0.0) * sin(alpha) * tan(min(beta, 1.5)));
}

// The diffuse factor of the chosen diffuse model.
float diffuseReflection(vec3 n, vec3 l, vec3 v)
{
    if (useOrenNayarDiffuseModel != 0)
        return orenNayarDiffuse(n, l, v);
    return max(dot(n, l), 0.0);
}

// Phong (1975): the mirror direction against the viewer.
float phongSpecular(vec3 n, vec3 l, vec3 v, float shininess)
{
    return pow(max(dot(reflect(-l, n), v), 0.0), shininess);
}

// Blinn (1977): the half vector against the normal.
float blinnPhongSpecular(vec3 n, vec3 l, vec3 v, float shininess)
{
    return pow(max(dot(n, normalize(l + v)), 0.0), shininess);
}

// Gaussian facet distribution (Torrance-Sparrow): exp(-(angle(n, h) / m)^2).
float gaussianSpecular(vec3 n, vec3 l, vec3 v)
{
    float angle = acos(clamp(dot(n, normalize(l + v)), -1.0, 1.0));
    float x = angle / GAUSSIAN_SMOOTHNESS;
    return exp(-x * x);
}

float specularReflection(vec3 n, vec3 l, vec3 v, float shininess)
{
    if (lightingModel == BLINN_PHONG)
        return blinnPhongSpecular(n, l, v, shininess);
    if (lightingModel == GAUSSIAN)
        return gaussianSpecular(n, l, v);
    return phongSpecular(n, l, v, shininess);
}

// Toon shading: the summed diffuse light cut into a few bands and a hard
// specular highlight, so only a handful of shades remain.
vec4 toonLighting(vec3 eyePosition, vec3 n, vec3 v, vec4 color)
{
    float diffuse = 0.0;
    vec3 highlight = vec3(0.0);
    float shininess = max(gl_FrontMaterial.shininess, 1.0);
    for (int i = 0; i < gl_MaxLights; ++i) {
        if (i >= numberOfLights)
            break;
        float attenuation;
        vec3 l = lightDirection(i, eyePosition, attenuation);
        float d = attenuation * diffuseReflection(n, l, v);
        diffuse += d * dot(gl_LightSource[i].diffuse.rgb, vec3(1.0 / 3.0));
        if (d > 0.0 && attenuation * blinnPhongSpecular(n, l, v, shininess) > 0.5)
            highlight = max(highlight, gl_LightSource[i].specular.rgb);
    }
    float band = (floor(clamp(diffuse, 0.0, 1.0) * (TOON_BANDS - 1.0) + 0.5) + 1.0) / TOON_BANDS;
    vec3 result = color.rgb * band + highlight * gl_FrontMaterial.specular.rgb;
    return vec4(clamp(result, 0.0, 1.0), color.a);
}

// Gooch, Gooch, Shirley and Cohen (1998): a blend from a cool to a warm
// tone over (1 + n.l) / 2 for the key light (light 0), each tone carrying
// part of the surface colour, plus the specular highlight.
vec4 goochLighting(vec3 eyePosition, vec3 n, vec3 v, vec4 color)
{
    vec3 coolTone = vec3(0.0, 0.0, 0.55) + 0.25 * color.rgb;
    vec3 warmTone = vec3(0.45, 0.45, 0.0) + 0.5 * color.rgb;
    float attenuation;
    vec3 l = lightDirection(0, eyePosition, attenuation);
    float cosine = dot(n, l);
    // The Oren-Nayar term replaces the lit half of the cosine.
    if (useOrenNayarDiffuseModel != 0 && cosine > 0.0)
        cosine = orenNayarDiffuse(n, l, v);
    float t = 0.5 * (1.0 + cosine);
    vec3 result = mix(coolTone, warmTone, t);
    if (cosine > 0.0)
        result += gl_FrontMaterial.specular.rgb
                  * phongSpecular(n, l, v, max(gl_FrontMaterial.shininess, 1.0));
    return vec4(clamp(result, 0.0, 1.0), color.a);
}

// The colour lit by the chosen model. The colour stands for the ambient and
// diffuse material (GL_COLOR_MATERIAL); the specular material and the
// shininess come from the front material.
vec4 applySurfaceLighting(vec3 eyePosition, vec3 normal, vec4 color)
{
    vec3 v = normalize(-eyePosition);
    if (lightingModel == TOON)
        return toonLighting(eyePosition, normal, v, color);
    if (lightingModel == GOOCH)
        return goochLighting(eyePosition, normal, v, color);

    float shininess = max(gl_FrontMaterial.shininess, 1.0);
    vec3 result = gl_LightModel.ambient.rgb * color.rgb;
    for (int i = 0; i < gl_MaxLights; ++i) {
        if (i >= numberOfLights)
            break;
        float attenuation;
        vec3 l = lightDirection(i, eyePosition, attenuation);
        float diffuse = diffuseReflection(normal, l, v);
        float specular = dot(normal, l) > 0.0 ? specularReflection(normal, l, v, shininess) : 0.0;
        result += attenuation * (gl_LightSource[i].ambient.rgb * color.rgb
                                 + diffuse * gl_LightSource[i].diffuse.rgb * color.rgb
                                 + specular * gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb);
    }
    return vec4(clamp(result, 0.0, 1.0), color.a);
}
