#pragma once

#include "ScriptAPI/Engine/Vector2.h"

// VorlaEngine.Vector4: four single-precision components with the layout of the engine's Vector4f.
// It has no addition, magnitude, normalisation or interpolation.
namespace VorlaEngine
{
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;

    constexpr Vector4(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    constexpr Vector4(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    // The implicit conversions of the script side; the missing components are 0.
    constexpr Vector4(const Vector3& v)
        : x(v.x)
        , y(v.y)
        , z(v.z)
    {
    }

    constexpr Vector4(const Vector2& v)
        : x(v.x)
        , y(v.y)
    {
    }

    static constexpr Vector4 op_Implicit(const Vector3& v) { return Vector4(v); }

    static constexpr Vector4 op_Implicit(const Vector2& v) { return Vector4(v); }

    float operator[](int32_t index) const;
    // A failing set leaves the value unchanged.
    void set_Item(int32_t index, float value);

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    static float SqrMagnitude(const Vector4& a) { return a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w; }

    float sqrMagnitude() const { return SqrMagnitude(*this); }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
};

inline Vector4 operator-(const Vector4& a, const Vector4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

inline Vector4 operator*(const Vector4& a, float d)
{
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}

inline Vector4 operator*(float d, const Vector4& a)
{
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}

inline Vector4 operator/(const Vector4& a, float d)
{
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}

inline bool operator==(const Vector4& lhs, const Vector4& rhs)
{
    return Vector4::SqrMagnitude(lhs - rhs) < Vector3::kSqrEpsilon;
}

inline bool operator!=(const Vector4& lhs, const Vector4& rhs)
{
    return Vector4::SqrMagnitude(lhs - rhs) >= Vector3::kSqrEpsilon;
}
} // namespace VorlaEngine
