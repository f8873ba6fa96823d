// Spheres from points with tessellation: the quad domain wrapped around the
// centre as longitude and latitude.

layout(quads, equal_spacing, ccw) in;

in vec3 tcSphereCentre[];
in float tcSphereRadius[];
in vec4 tcSphereColor[];

out vec3 sphereNormal;
out vec3 sphereEyeVector;
out vec4 sphereSurfaceColor;

void main()
{
    const float pi = 3.14159265;
    float longitude = 2.0 * pi * gl_TessCoord.x;
    float latitude = pi * (gl_TessCoord.y - 0.5);
    vec3 direction = vec3(cos(latitude) * cos(longitude), sin(latitude), cos(latitude) * sin(longitude));
    vec4 vertex = vec4(tcSphereCentre[0] + tcSphereRadius[0] * direction, 1.0);
    sphereNormal = gl_NormalMatrix * direction;
    sphereEyeVector = -(gl_ModelViewMatrix * vertex).xyz;
    sphereSurfaceColor = tcSphereColor[0];
    gl_Position = gl_ModelViewProjectionMatrix * vertex;
}
