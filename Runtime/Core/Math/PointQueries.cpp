#include "Runtime/Core/Math/PointQueries.h"

#include <cmath>

namespace
{
// Twice the signed area of the triangle (p, q, r) seen on two axes.
float SignedArea2(float px, float py, float qx, float qy, float rx, float ry)
{
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
}
} // namespace

Vector4f BarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    float u = 0.0f;
    float v = 0.0f;
    float k = 0.0f;
    // The axes kept are ordered so that the 2D area has the sign of the dropped normal component.
    if (ax >= ay && ax >= az)
    {
        k = 1.0f / n.x;
        u = SignedArea2(p.y, p.z, b.y, b.z, c.y, c.z) * k;
        v = SignedArea2(a.y, a.z, p.y, p.z, c.y, c.z) * k;
    }
    else if (ay >= az)
    {
        k = 1.0f / n.y;
        u = SignedArea2(p.z, p.x, b.z, b.x, c.z, c.x) * k;
        v = SignedArea2(a.z, a.x, p.z, p.x, c.z, c.x) * k;
    }
    else
    {
        k = 1.0f / n.z;
        u = SignedArea2(p.x, p.y, b.x, b.y, c.x, c.y) * k;
        v = SignedArea2(a.x, a.y, p.x, p.y, c.x, c.y) * k;
    }
    return Vector4f(u, v, 1.0f - u - v, k);
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 1e-5f)
    {
        d.x /= length;
        d.y /= length;
    }
    float t = (p.x - a.x) * d.x + (p.y - a.y) * d.y;
    if (t < 0.0f)
    {
        t = 0.0f;
    }
    else if (t > length)
    {
        t = length;
    }
    return Vector2f(a.x + d.x * t, a.y + d.y * t);
}
