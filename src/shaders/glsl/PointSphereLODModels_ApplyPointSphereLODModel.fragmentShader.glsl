// Spheres from points with tessellation: Lambert and Blinn-Phong lighting
// of the tessellated surface by the first light.

FS_VARYING vec3 sphereNormal;
FS_VARYING vec3 sphereEyeVector;
FS_VARYING vec4 sphereSurfaceColor;

void main()
{
    vec3 n = normalize(sphereNormal);
    vec3 v = normalize(sphereEyeVector);
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    float diffuse = max(dot(n, l), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), 32.0) : 0.0;
    vec3 color = sphereSurfaceColor.rgb * (gl_LightModel.ambient.rgb + diffuse) + vec3(specular);
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), sphereSurfaceColor.a);
}
