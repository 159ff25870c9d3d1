#pragma once

#include "Runtime/Core/Math/Quaternion.h"

#include <cmath>

// The module keeps angles in degrees and hands the library radians.
constexpr float kPhysics2DDegreesToRadians = 0.017453292f;
constexpr float kPhysics2DRadiansToDegrees = 57.29578f;

// The body angle a Transform rotation stands for: its twist about z.
inline float TwistAboutZ(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

// The single-precision square of 0.00001: changes of a vector below it are no changes.
constexpr float kPhysics2DSmallSquaredChange = 9.9999994e-11f;

// Shapes are built only from points whose coordinates' squares stay at or below 1e12: beyond, the
// library's boxes and masses lose their precision (and its assertions stop the program).
constexpr float kPhysics2DLargestCoordinateSquared = 1e12f;

inline bool IsUsableShapePoint(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y) && x * x <= kPhysics2DLargestCoordinateSquared &&
           y * y <= kPhysics2DLargestCoordinateSquared;
}

// The fixed step's delta from the time manager; the default step without one.
float GetPhysics2DFixedDeltaTime();
