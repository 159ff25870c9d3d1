#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"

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

// Engine units per library unit: every length, position, velocity, force, impulse, gravity and
// query length crosses into the library divided by it and comes back multiplied; torque and inertia
// by its square; angles, angular velocities and masses pass unchanged. A run-time setting, 1 unless
// set (SetPhysics2DWorldScale), never stored.
float GetPhysics2DWorldScale();
// False, with a warning, while the world holds a body or collider beyond the ground body.
bool SetPhysics2DWorldScale(float engineUnitsPerLibraryUnit);

inline float ToLibraryLength(float engine)
{
    return engine / GetPhysics2DWorldScale();
}

inline float FromLibraryLength(float library)
{
    return library * GetPhysics2DWorldScale();
}

inline float ToLibraryTorque(float engine)
{
    const float s = GetPhysics2DWorldScale();
    return engine / (s * s);
}

// A library vector (anything with x and y) in engine units.
template <class LibraryVector>
Vector2f FromLibrary(const LibraryVector& v)
{
    const float s = GetPhysics2DWorldScale();
    return Vector2f(v.x * s, v.y * s);
}

inline Vector2f ToLibrary(const Vector2f& v)
{
    const float s = GetPhysics2DWorldScale();
    return Vector2f(v.x / s, v.y / s);
}
