// Per-pixel Phong lighting for the GLSL 1.20 build: the fixed-function
// light and material state, evaluated for every fragment instead of every
// vertex.

uniform int numberOfLights;

// Direction to light i and its distance attenuation; directional lights
// (w = 0) are not attenuated.
vec3 simplePhongLightDirection(int i, vec3 eyePosition, out float attenuation)
{
    vec4 position = gl_LightSource[i].position;
    if (position.w == 0.0) {
        attenuation = 1.0;
        return normalize(position.xyz);
    }
    vec3 toLight = position.xyz / position.w - eyePosition;
    float d = length(toLight);
    attenuation = 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * d
                         + gl_LightSource[i].quadraticAttenuation * d * d);
    return toLight / d;
}

// Ambient, Lambert diffuse and Phong specular of every light; the colour
// stands for the ambient and diffuse material, as with GL_COLOR_MATERIAL.
vec4 simplePhongLighting(vec3 eyePosition, vec3 normal, vec4 color)
{
    vec3 v = normalize(-eyePosition);
    vec3 result = gl_LightModel.ambient.rgb * color.rgb;
    float shininess = max(gl_FrontMaterial.shininess, 1.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= numberOfLights)
            break;
        float attenuation;
        vec3 l = simplePhongLightDirection(i, eyePosition, attenuation);
        float diffuse = max(dot(normal, l), 0.0);
        float specular = 0.0;
        if (diffuse > 0.0)
            specular = pow(max(dot(reflect(-l, normal), v), 0.0), shininess);
        result += attenuation * (gl_LightSource[i].ambient.rgb * color.rgb
                                 + diffuse * gl_LightSource[i].diffuse.rgb * color.rgb
                                 + specular * gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb);
    }
    return vec4(clamp(result, 0.0, 1.0), color.a);
}
