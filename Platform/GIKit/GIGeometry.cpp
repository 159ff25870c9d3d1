/*
 * Intersects rays with parallelograms and converts between cube-map texels and directions. The two
 * cube-map functions are inverses and share their face axes and signs, so a change to a face in
 * one needs the matching change in the other.
 */
#include "Platform/GIKit/GIGeometry.h"

#include <algorithm>
#include <cmath>

namespace VorlaGI
{
bool RayHitsParallelogram(const Vector3f& origin, const Vector3f& direction, const Vector3f& corner,
                          const Vector3f& edgeU, const Vector3f& edgeV, float tMin, float tMax, float* t, bool* facing)
{
    const Vector3f normal = Cross(edgeU, edgeV);
    const float denominator = Dot(direction, normal);
    // Rejects a ray parallel to the plane, and edges that span no area, before the division. The
    // normal is not unit length, so this limit scales with the parallelogram's area.
    if (std::fabs(denominator) < 1e-20f)
    {
        return false;
    }
    const float distance = Dot(corner - origin, normal) / denominator;
    // Written as a negation so that a NaN distance is rejected too.
    if (!(distance > tMin && distance < tMax))
    {
        return false;
    }
    const Vector3f local = origin + direction * distance - corner;
    const float uu = Dot(edgeU, edgeU);
    const float uv = Dot(edgeU, edgeV);
    const float vv = Dot(edgeV, edgeV);
    const float lu = Dot(local, edgeU);
    const float lv = Dot(local, edgeV);
    // Solves local = a * edgeU + b * edgeV through dot products, as the edges need not be
    // perpendicular. With edges (2,0,0) and (0,2,0) and local (1,0.5,0), the determinant is 16, a
    // = 8 / 16 = 0.5 and b = 4 / 16 = 0.25.
    const float determinant = uu * vv - uv * uv;
    if (determinant <= 0.0f)
    {
        return false;
    }
    const float a = (lu * vv - lv * uv) / determinant;
    const float b = (lv * uu - lu * uv) / determinant;
    if (a < 0.0f || a > 1.0f || b < 0.0f || b > 1.0f)
    {
        return false;
    }
    if (t != nullptr)
    {
        *t = distance;
    }
    if (facing != nullptr)
    {
        *facing = denominator < 0.0f;
    }
    return true;
}

Vector3f CubeTexelDirection(int32_t face, int32_t row, int32_t column, int32_t resolution, float* solidAngle)
{
    // Texel centres on a face spanning -1 to 1: at resolution 4, column 0 gives -0.75 and column 3
    // gives 0.75.
    const float s = 2.0f * (float(column) + 0.5f) / float(resolution) - 1.0f;
    const float t = 2.0f * (float(row) + 0.5f) / float(resolution) - 1.0f;
    Vector3f direction;
    switch (face)
    {
        case 0:
            direction = Vector3f(1.0f, -t, -s);
            break;
        case 1:
            direction = Vector3f(-1.0f, -t, s);
            break;
        case 2:
            direction = Vector3f(s, 1.0f, t);
            break;
        case 3:
            direction = Vector3f(s, -1.0f, -t);
            break;
        case 4:
            direction = Vector3f(s, -t, 1.0f);
            break;
        default:
            direction = Vector3f(-s, -t, -1.0f);
            break;
    }
    if (solidAngle != nullptr)
    {
        // The face has area 4 at distance 1; dividing by the cubed distance to the texel centre
        // accounts for both falloff and tilt. It is a one-point estimate, closer at higher
        // resolutions.
        const float texelArea = 4.0f / (float(resolution) * float(resolution));
        const float lengthSquared = 1.0f + s * s + t * t;
        *solidAngle = texelArea / (lengthSquared * std::sqrt(lengthSquared));
    }
    return Normalize(direction);
}

void CubeTexelOfDirection(const Vector3f& direction, int32_t resolution, int32_t* face, int32_t* row, int32_t* column)
{
    const float ax = std::fabs(direction.x);
    const float ay = std::fabs(direction.y);
    const float az = std::fabs(direction.z);
    float s = 0.0f;
    float t = 0.0f;
    // Ties go to x, then y, so (1,1,0) falls on face 0.
    if (ax >= ay && ax >= az)
    {
        *face = direction.x >= 0.0f ? 0 : 1;
        s = (direction.x >= 0.0f ? -direction.z : direction.z) / ax;
        t = -direction.y / ax;
    }
    else if (ay >= az)
    {
        *face = direction.y >= 0.0f ? 2 : 3;
        s = direction.x / ay;
        t = (direction.y >= 0.0f ? direction.z : -direction.z) / ay;
    }
    else
    {
        *face = direction.z >= 0.0f ? 4 : 5;
        s = (direction.z >= 0.0f ? direction.x : -direction.x) / az;
        t = -direction.y / az;
    }
    const auto toTexel = [resolution](float coordinate)
    {
        const int32_t texel = int32_t(std::floor((coordinate + 1.0f) * 0.5f * float(resolution)));
        // A coordinate of exactly 1 lands one past the last texel: at resolution 4 it gives 4,
        // clamped to 3.
        return std::clamp(texel, 0, resolution - 1);
    };
    *column = toTexel(s);
    *row = toTexel(t);
}
} // namespace VorlaGI
