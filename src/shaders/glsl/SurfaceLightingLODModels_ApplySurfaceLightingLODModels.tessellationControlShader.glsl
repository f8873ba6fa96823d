// Tessellation-control stage of the level-of-detail programs: one patch per
// triangle, its PN-triangle control points and its tessellation levels.

layout(vertices = 3) out;

in vec3 lodPosition[];
in vec3 lodNormal[];
in vec4 lodColor[];
in vec2 lodTexCoord[];

out vec3 tcPosition[];
out vec3 tcNormal[];
out vec4 tcColor[];
out vec2 tcTexCoord[];

// b210, b120, b021, b012, b102, b201, then b111.
patch out vec3 pnEdgePoints[6];
patch out vec3 pnCentre;
// n110, n011, n101.
patch out vec3 pnEdgeNormals[3];

vec3 pnEdgeControlPoint(vec3 pi, vec3 pj, vec3 ni);
vec3 pnEdgeNormal(vec3 pi, vec3 pj, vec3 ni, vec3 nj);
float edgeTessellationLevel(vec3 p0, vec3 p1, vec3 n0, vec3 n1);

void main()
{
    tcPosition[gl_InvocationID] = lodPosition[gl_InvocationID];
    tcNormal[gl_InvocationID] = lodNormal[gl_InvocationID];
    tcColor[gl_InvocationID] = lodColor[gl_InvocationID];
    tcTexCoord[gl_InvocationID] = lodTexCoord[gl_InvocationID];

    if (gl_InvocationID == 0) {
        vec3 p0 = lodPosition[0];
        vec3 p1 = lodPosition[1];
        vec3 p2 = lodPosition[2];
        vec3 n0 = lodNormal[0];
        vec3 n1 = lodNormal[1];
        vec3 n2 = lodNormal[2];

        pnEdgePoints[0] = pnEdgeControlPoint(p0, p1, n0);
        pnEdgePoints[1] = pnEdgeControlPoint(p1, p0, n1);
        pnEdgePoints[2] = pnEdgeControlPoint(p1, p2, n1);
        pnEdgePoints[3] = pnEdgeControlPoint(p2, p1, n2);
        pnEdgePoints[4] = pnEdgeControlPoint(p2, p0, n2);
        pnEdgePoints[5] = pnEdgeControlPoint(p0, p2, n0);
        vec3 e = (pnEdgePoints[0] + pnEdgePoints[1] + pnEdgePoints[2] + pnEdgePoints[3] + pnEdgePoints[4]
                  + pnEdgePoints[5]) / 6.0;
        vec3 v = (p0 + p1 + p2) / 3.0;
        pnCentre = e + (e - v) / 2.0;
        pnEdgeNormals[0] = pnEdgeNormal(p0, p1, n0, n1);
        pnEdgeNormals[1] = pnEdgeNormal(p1, p2, n1, n2);
        pnEdgeNormals[2] = pnEdgeNormal(p2, p0, n2, n0);

        // Outer level i belongs to the edge opposite corner i.
        gl_TessLevelOuter[0] = edgeTessellationLevel(p1, p2, n1, n2);
        gl_TessLevelOuter[1] = edgeTessellationLevel(p2, p0, n2, n0);
        gl_TessLevelOuter[2] = edgeTessellationLevel(p0, p1, n0, n1);
        gl_TessLevelInner[0] = max(gl_TessLevelOuter[0], max(gl_TessLevelOuter[1], gl_TessLevelOuter[2]));
    }
}
