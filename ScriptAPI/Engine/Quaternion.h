#pragma once

#include "ScriptAPI/Engine/Vector3.h"

// VorlaEngine.Quaternion: a rotation (x, y, z, w) with the layout of the engine's Quaternionf. The
// products are inline; look rotation, inversion and Euler conversion are internal calls.
namespace VorlaEngine
{
struct Quaternion
{
    // pi / 180 in single precision.
    static constexpr float kDegreesToRadians = 0.0174532924f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Quaternion() = default;

    constexpr Quaternion(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    static Quaternion Euler(float x, float y, float z)
    {
        return Internal_FromEulerRad(Vector3(x, y, z) * kDegreesToRadians);
    }

    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards);
    static Quaternion LookRotation(const Vector3& forward);
    static Quaternion INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards);
    // The conjugate: not divided by the squared length.
    static Quaternion Inverse(const Quaternion& rotation);
    static Quaternion INTERNAL_CALL_Inverse(Quaternion& rotation);
    static Quaternion Internal_FromEulerRad(const Vector3& euler);
    static Quaternion INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler);

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
};

// The Hamilton product: rhs applied first.
inline Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs)
{
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

inline Vector3 operator*(const Quaternion& rotation, const Vector3& point)
{
    const float x2 = rotation.x * 2.0f;
    const float y2 = rotation.y * 2.0f;
    const float z2 = rotation.z * 2.0f;
    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.x * y2;
    const float xz = rotation.x * z2;
    const float yz = rotation.y * z2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

// There is no equality operator: two rotations differ when their dot product is at most 0.999999,
// so q and -q differ although they turn alike. A NaN dot product gives false.
inline bool operator!=(const Quaternion& lhs, const Quaternion& rhs)
{
    return Quaternion::Dot(lhs, rhs) <= 0.999999f;
}

bool operator==(const Quaternion& lhs, const Quaternion& rhs) = delete;
} // namespace VorlaEngine
