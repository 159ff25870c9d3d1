#pragma once

#include "Runtime/Core/Math/Vector3.h"

// The direction need not be unit length unless a function says so.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    constexpr Ray() = default;

    constexpr Ray(const Vector3f& inOrigin, const Vector3f& inDirection)
        : origin(inOrigin)
        , direction(inDirection)
    {
    }

    constexpr Vector3f GetPoint(float t) const { return origin + direction * t; }
};

struct Sphere
{
    Vector3f center;
    float radius = 0.0f;

    constexpr Sphere() = default;

    constexpr Sphere(const Vector3f& inCenter, float inRadius)
        : center(inCenter)
        , radius(inRadius)
    {
    }
};
