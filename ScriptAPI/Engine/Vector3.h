#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Mathf.h"

// VorlaEngine.Vector3: three single-precision components with the layout of the engine's Vector3f.
// Everything but the text and the boxed comparison is inline.
namespace VorlaEngine
{
struct Vector3
{
    // Normalisation divides only by magnitudes above this; equality compares squared distances
    // with its square.
    static constexpr float kEpsilon = 1e-5f;
    static constexpr float kSqrEpsilon = 9.99999944e-11f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;

    constexpr Vector3(float inX, float inY, float inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }

    constexpr Vector3(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    float operator[](int32_t index) const;
    // A failing set leaves the value unchanged.
    void set_Item(int32_t index, float value);

    static Vector3 Lerp(const Vector3& from, const Vector3& to, float t)
    {
        const float s = Mathf::Clamp01(t);
        return {from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s, from.z + (to.z - from.z) * s};
    }

    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

    static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);

    static float Dot(const Vector3& lhs, const Vector3& rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }

    static float SqrMagnitude(const Vector3& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

    static float Magnitude(const Vector3& a) { return Mathf::Sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

    static Vector3 Normalize(const Vector3& value)
    {
        const float m = Magnitude(value);
        if (m > kEpsilon)
        {
            return {value.x / m, value.y / m, value.z / m};
        }
        return {};
    }

    void Normalize() { *this = Normalize(*this); }

    static float Distance(const Vector3& a, const Vector3& b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float dz = a.z - b.z;
        return Mathf::Sqrt(dx * dx + dy * dy + dz * dz);
    }

    static Vector3 Min(const Vector3& lhs, const Vector3& rhs)
    {
        return {Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z)};
    }

    static Vector3 Max(const Vector3& lhs, const Vector3& rhs)
    {
        return {Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z)};
    }

    Vector3 normalized() const { return Normalize(*this); }

    float magnitude() const { return Magnitude(*this); }

    float sqrMagnitude() const { return SqrMagnitude(*this); }

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }

    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }

    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }

    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }

    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }

    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }

    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }

    int32_t GetHashCode() const;
    // False unless `other` is a boxed Vector3; then exact per component.
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
    Managed::String* ToString(Managed::String* format) const;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vector3 operator-(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vector3 operator-(const Vector3& a)
{
    return {-a.x, -a.y, -a.z};
}

inline Vector3 operator*(const Vector3& a, float d)
{
    return {a.x * d, a.y * d, a.z * d};
}

inline Vector3 operator*(float d, const Vector3& a)
{
    return {a.x * d, a.y * d, a.z * d};
}

inline Vector3 operator/(const Vector3& a, float d)
{
    return {a.x / d, a.y / d, a.z / d};
}

// Tolerant: the squared distance against kSqrEpsilon. Each operator tests on its own, so with a NaN
// component neither holds.
inline bool operator==(const Vector3& lhs, const Vector3& rhs)
{
    return Vector3::SqrMagnitude(lhs - rhs) < Vector3::kSqrEpsilon;
}

inline bool operator!=(const Vector3& lhs, const Vector3& rhs)
{
    return Vector3::SqrMagnitude(lhs - rhs) >= Vector3::kSqrEpsilon;
}

inline Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    const Vector3 d = target - current;
    const float m = d.magnitude();
    if (m <= maxDistanceDelta || m == 0.0f)
    {
        return target;
    }
    return {current.x + (d.x / m) * maxDistanceDelta, current.y + (d.y / m) * maxDistanceDelta,
            current.z + (d.z / m) * maxDistanceDelta};
}

inline Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal)
{
    return inDirection + (-2.0f * Dot(inNormal, inDirection)) * inNormal;
}
} // namespace VorlaEngine
