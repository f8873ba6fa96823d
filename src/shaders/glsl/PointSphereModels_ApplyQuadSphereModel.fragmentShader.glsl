// Spheres as quads: the corner coordinate gives the point on the unit
// disc; outside it the fragment is dropped, inside it the sphere is lit by
// the first light.

FS_VARYING vec2 quadCorner;
FS_VARYING vec3 quadSphereCentre;
FS_VARYING float quadSphereRadius;
FS_VARYING vec4 quadSphereColor;

void main()
{
    float r2 = dot(quadCorner, quadCorner);
    if (r2 > 1.0)
        discard;
    vec3 normal = vec3(quadCorner, sqrt(1.0 - r2));
    vec3 eyePoint = quadSphereCentre + quadSphereRadius * normal;
    vec4 clip = gl_ProjectionMatrix * vec4(eyePoint, 1.0);
    gl_FragDepth = 0.5 * clip.z / clip.w + 0.5;
    float diffuse = max(dot(normal, normalize(gl_LightSource[0].position.xyz)), 0.0);
    gl_FragColor = vec4(quadSphereColor.rgb * (gl_LightModel.ambient.rgb + diffuse), quadSphereColor.a);
}
