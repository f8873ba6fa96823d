// Tessellation-evaluation stage of the level-of-detail programs: places
// every generated vertex on the PN triangle (LODModel 0) or the Phong
// tessellation surface (LODModel 1) and transforms it for the following
// stage, the geometry stage when there is one, the fragment stage if not.

layout(triangles, equal_spacing, ccw) in;

in vec3 tcPosition[];
in vec3 tcNormal[];
in vec4 tcColor[];
in vec2 tcTexCoord[];

patch in vec3 pnEdgePoints[6];
patch in vec3 pnCentre;
patch in vec3 pnEdgeNormals[3];

uniform int LODModel;
uniform float tessellationAlpha;

#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
#define TS_COLOR tsGsColor
#define TS_TEX_COORD tsGsTexCoord
#else
#define TS_COLOR fsColor
#define TS_TEX_COORD fsTexCoord
#endif

out vec3 TS_GS_NORMAL;
out vec3 TS_FS_EYE_VECTOR;
out vec4 TS_COLOR;
out vec2 TS_TEX_COORD;

const int PN_TRIANGLES = 0;

vec3 linearPoint(vec3 p[3], vec3 uvw);
vec3 pnTrianglePosition(vec3 p[3], vec3 b[6], vec3 centre, vec3 uvw);
vec3 pnTriangleNormal(vec3 n[3], vec3 m[3], vec3 uvw);
vec3 phongTessellationPosition(vec3 p[3], vec3 n[3], vec3 uvw, float alpha);

void main()
{
    vec3 uvw = gl_TessCoord;
    vec3 p[3] = vec3[3](tcPosition[0], tcPosition[1], tcPosition[2]);
    vec3 n[3] = vec3[3](tcNormal[0], tcNormal[1], tcNormal[2]);
    vec3 linearNormal = linearPoint(n, uvw);

    vec3 position;
    vec3 normal;
    if (LODModel == PN_TRIANGLES) {
        // tessellationAlpha blends from the flat triangle to the curved one.
        position = mix(linearPoint(p, uvw), pnTrianglePosition(p, pnEdgePoints, pnCentre, uvw), tessellationAlpha);
        normal = mix(linearNormal, pnTriangleNormal(n, pnEdgeNormals, uvw), tessellationAlpha);
    } else {
        position = phongTessellationPosition(p, n, uvw, tessellationAlpha);
        normal = linearNormal;
    }

    vec4 vertex = vec4(position, 1.0);
    TS_GS_NORMAL = gl_NormalMatrix * normal;
    TS_FS_EYE_VECTOR = -(gl_ModelViewMatrix * vertex).xyz;
    TS_COLOR = uvw.x * tcColor[0] + uvw.y * tcColor[1] + uvw.z * tcColor[2];
    TS_TEX_COORD = uvw.x * tcTexCoord[0] + uvw.y * tcTexCoord[1] + uvw.z * tcTexCoord[2];
    gl_Position = gl_ModelViewProjectionMatrix * vertex;
}
