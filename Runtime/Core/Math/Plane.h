#pragma once

#include "Runtime/Core/Math/Vector3.h"

// normal · p + distance is the signed distance; a point is inside when it is at least 0.
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    constexpr Plane() = default;

    constexpr Plane(const Vector3f& inNormal, float inDistance)
        : normal(inNormal)
        , distance(inDistance)
    {
    }

    constexpr Plane(float a, float b, float c, float d)
        : normal(a, b, c)
        , distance(d)
    {
    }

    constexpr float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// Frustum plane sets hold six inward-facing planes in this order.
enum FrustumPlaneIndex
{
    kPlaneFrustumLeft,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumCount,
};
