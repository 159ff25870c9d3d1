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

// The fixed step's delta from the time manager; the default step without one.
float GetPhysics2DFixedDeltaTime();
