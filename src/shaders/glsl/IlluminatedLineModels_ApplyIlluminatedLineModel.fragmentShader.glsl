// Illuminated lines: a line has no single normal, so the light reflected
// is maximised over the normals perpendicular to the tangent T:
// diffuse sqrt(1 - (L.T)^2), specular from (L.T)(V.T) - sqrt(1 - (L.T)^2) sqrt(1 - (V.T)^2).

FS_VARYING vec3 lineTangent;
FS_VARYING vec3 lineEyeVector;
FS_VARYING vec4 lineColor;

void main()
{
    vec3 t = normalize(lineTangent);
    vec3 v = normalize(lineEyeVector);
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    float lt = dot(l, t);
    float vt = dot(v, t);
    float diffuse = sqrt(max(1.0 - lt * lt, 0.0));
    float specular = max(lt * vt - diffuse * sqrt(max(1.0 - vt * vt, 0.0)), 0.0);
    specular = pow(specular, max(gl_FrontMaterial.shininess, 1.0));
    vec3 color = lineColor.rgb * (gl_LightModel.ambient.rgb + diffuse * gl_LightSource[0].diffuse.rgb)
        + specular * gl_LightSource[0].specular.rgb;
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), lineColor.a);
}
