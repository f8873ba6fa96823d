// Tessellation-control helpers: the control points of PN triangles and the
// tessellation level of one patch edge, fixed or chosen by the adaptive
// metrics. All positions and normals are in object space.

uniform float tessellationLevel;
uniform int useAdaptiveTessellation;
uniform int useTrianglePositionAdaptiveTessellationMetric;
uniform int useLightAdaptiveTessellationMetric;
uniform int useContourAdaptiveTessellationMetric;
uniform int numberOfLights;

// Eye distance within which the triangle-position metric keeps the full
// level; beyond it the level falls off with the distance.
const float FULL_DETAIL_DISTANCE = 2.5;

// Vlachos, Peters, Boyd and Mitchell, "Curved PN Triangles" (2001): the
// edge control point next to corner i, on the tangent plane of i,
// b_ij = (2 p_i + p_j - w_ij n_i) / 3 with w_ij = (p_j - p_i) . n_i.
vec3 pnEdgeControlPoint(vec3 pi, vec3 pj, vec3 ni)
{
    return (2.0 * pi + pj - dot(pj - pi, ni) * ni) / 3.0;
}

// The quadratic normal's mid-edge coefficient: the average normal mirrored
// across the plane perpendicular to the edge.
vec3 pnEdgeNormal(vec3 pi, vec3 pj, vec3 ni, vec3 nj)
{
    vec3 edge = pj - pi;
    float v = 2.0 * dot(edge, ni + nj) / max(dot(edge, edge), 1.0e-12);
    vec3 n = ni + nj - v * edge;
    return length(n) > 0.0 ? normalize(n) : ni;
}

// Near triangles get the full level, distant ones less.
float trianglePositionMetric(vec3 eyePoint)
{
    return clamp(FULL_DETAIL_DISTANCE / max(length(eyePoint), 1.0e-5), 0.0, 1.0);
}

// Lit surface gets the full level, where shading shows the shape; surface
// turned away from every light gets little.
float lightMetric(vec3 eyePoint, vec3 eyeNormal)
{
    float lit = 0.0;
    for (int i = 0; i < gl_MaxLights; ++i) {
        if (i >= numberOfLights)
            break;
        vec4 position = gl_LightSource[i].position;
        vec3 l = position.w == 0.0 ? normalize(position.xyz) : normalize(position.xyz / position.w - eyePoint);
        lit = max(lit, dot(eyeNormal, l));
    }
    return clamp(lit, 0.0, 1.0);
}

// Edges on the silhouette, where the surface turns away from the viewer,
// get the full level; faces seen head-on get little.
float contourMetric(vec3 eyePoint, vec3 eyeNormal)
{
    return 1.0 - abs(dot(eyeNormal, normalize(-eyePoint)));
}

// The level of the edge from p0 to p1. It depends only on the edge's own
// two corners, so neighbouring patches agree on it and leave no cracks.
// With several metrics on, the most demanding one decides.
float edgeTessellationLevel(vec3 p0, vec3 p1, vec3 n0, vec3 n1)
{
    float level = max(tessellationLevel, 1.0);
    if (useAdaptiveTessellation == 0)
        return level;
    vec3 eyePoint = (gl_ModelViewMatrix * vec4(0.5 * (p0 + p1), 1.0)).xyz;
    vec3 normalSum = gl_NormalMatrix * (n0 + n1);
    vec3 eyeNormal = length(normalSum) > 0.0 ? normalize(normalSum) : vec3(0.0, 0.0, 1.0);
    float factor = 0.0;
    bool anyMetric = false;
    if (useTrianglePositionAdaptiveTessellationMetric != 0) {
        factor = max(factor, trianglePositionMetric(eyePoint));
        anyMetric = true;
    }
    if (useLightAdaptiveTessellationMetric != 0) {
        factor = max(factor, lightMetric(eyePoint, eyeNormal));
        anyMetric = true;
    }
    if (useContourAdaptiveTessellationMetric != 0) {
        factor = max(factor, contourMetric(eyePoint, eyeNormal));
        anyMetric = true;
    }
    return anyMetric ? max(level * factor, 1.0) : level;
}
