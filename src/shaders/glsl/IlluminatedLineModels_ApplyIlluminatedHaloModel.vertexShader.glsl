// Halo pass of illuminated lines: the line is drawn again, slightly behind
// and in the background colour, so that lines crossing in front of it
// stand out.

const float HALO_DEPTH_OFFSET = 0.002;

void main()
{
    gl_FrontColor = vec4(gl_Fog.color.rgb, 1.0);
    vec4 position = gl_ModelViewProjectionMatrix * gl_Vertex;
    position.z += HALO_DEPTH_OFFSET * position.w;
    gl_Position = position;
}
