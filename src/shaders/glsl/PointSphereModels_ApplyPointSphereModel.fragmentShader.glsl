// Spheres as point sprites: the sprite coordinate gives the point on the
// unit disc; outside it the fragment is dropped, inside it the sphere's
// normal follows and the depth is moved onto the sphere.

FS_VARYING vec3 spriteEyeCentre;
FS_VARYING float spriteRadius;
FS_VARYING vec4 spriteColor;

void main()
{
    vec2 disc = gl_PointCoord * 2.0 - 1.0;
    disc.y = -disc.y;
    float r2 = dot(disc, disc);
    if (r2 > 1.0)
        discard;
    vec3 normal = vec3(disc, sqrt(1.0 - r2));
    vec3 eyePoint = spriteEyeCentre + spriteRadius * normal;
    vec4 clip = gl_ProjectionMatrix * vec4(eyePoint, 1.0);
    gl_FragDepth = 0.5 * clip.z / clip.w + 0.5;
    float diffuse = max(dot(normal, normalize(gl_LightSource[0].position.xyz)), 0.0);
    gl_FragColor = vec4(spriteColor.rgb * (gl_LightModel.ambient.rgb + diffuse), spriteColor.a);
}
