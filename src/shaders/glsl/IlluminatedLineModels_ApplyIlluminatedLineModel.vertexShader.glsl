// Illuminated lines (Zoeckler, Stalling and Hege, 1996): the line tangent
// comes in as the normal attribute and is passed on in eye space.

VS_VARYING vec3 lineTangent;
VS_VARYING vec3 lineEyeVector;
VS_VARYING vec4 lineColor;

void main()
{
    lineTangent = gl_NormalMatrix * gl_Normal;
    lineEyeVector = -(gl_ModelViewMatrix * gl_Vertex).xyz;
    lineColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
