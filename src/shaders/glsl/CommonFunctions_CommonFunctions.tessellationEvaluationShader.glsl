// Tessellation-evaluation helpers: the surface point and normal of PN
// triangles and of Phong tessellation at barycentric coordinates (u, v, w),
// u weighting corner 0. Object space throughout.

vec3 linearPoint(vec3 p[3], vec3 uvw)
{
    return uvw.x * p[0] + uvw.y * p[1] + uvw.z * p[2];
}

// The cubic Bezier triangle of PN triangles; b[0..5] are the edge control
// points b210, b120, b021, b012, b102, b201 and centre is b111.
vec3 pnTrianglePosition(vec3 p[3], vec3 b[6], vec3 centre, vec3 uvw)
{
    float u = uvw.x;
    float v = uvw.y;
    float w = uvw.z;
    PRECISE vec3 position = p[0] * (u * u * u) + p[1] * (v * v * v) + p[2] * (w * w * w)
        + b[0] * (3.0 * u * u * v) + b[1] * (3.0 * u * v * v)
        + b[2] * (3.0 * v * v * w) + b[3] * (3.0 * v * w * w)
        + b[4] * (3.0 * u * w * w) + b[5] * (3.0 * u * u * w)
        + centre * (6.0 * u * v * w);
    return position;
}

// The quadratic normal of PN triangles; m[0..2] are n110, n011 and n101.
vec3 pnTriangleNormal(vec3 n[3], vec3 m[3], vec3 uvw)
{
    float u = uvw.x;
    float v = uvw.y;
    float w = uvw.z;
    return n[0] * (u * u) + n[1] * (v * v) + n[2] * (w * w)
        + m[0] * (u * v) + m[1] * (v * w) + m[2] * (u * w);
}

// Boubekeur and Alexa, "Phong Tessellation" (2008): the linear point
// projected onto the three corner tangent planes, the projections blended
// barycentrically, and the result blended with the linear point by the
// shape factor alpha.
vec3 projectOntoTangentPlane(vec3 q, vec3 p, vec3 n)
{
    return q - dot(q - p, n) * n;
}

vec3 phongTessellationPosition(vec3 p[3], vec3 n[3], vec3 uvw, float alpha)
{
    vec3 q = linearPoint(p, uvw);
    PRECISE vec3 projected = uvw.x * projectOntoTangentPlane(q, p[0], n[0])
        + uvw.y * projectOntoTangentPlane(q, p[1], n[1])
        + uvw.z * projectOntoTangentPlane(q, p[2], n[2]);
    return mix(q, projected, alpha);
}
