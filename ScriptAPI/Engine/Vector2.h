#pragma once

#include "ScriptAPI/Engine/Vector3.h"

// VorlaEngine.Vector2: two single-precision components with the layout of the engine's Vector2f.
namespace VorlaEngine
{
struct Vector2
{
    static constexpr float kEpsilon = 1e-5f;

    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;

    constexpr Vector2(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    // The implicit conversions of the script side: z is dropped, or added as 0.
    constexpr Vector2(const Vector3& v)
        : x(v.x)
        , y(v.y)
    {
    }

    constexpr operator Vector3() const { return {x, y, 0.0f}; }

    static constexpr Vector2 op_Implicit(const Vector3& v) { return {v.x, v.y}; }

    static constexpr Vector3 op_Implicit(const Vector2& v) { return {v.x, v.y, 0.0f}; }

    float operator[](int32_t index) const;
    // A failing set leaves the value unchanged.
    void set_Item(int32_t index, float value);

    static Vector2 Lerp(const Vector2& from, const Vector2& to, float t)
    {
        const float s = Mathf::Clamp01(t);
        return {from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s};
    }

    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }

    void Normalize()
    {
        const float m = magnitude();
        if (m > kEpsilon)
        {
            x /= m;
            y /= m;
        }
        else
        {
            x = 0.0f;
            y = 0.0f;
        }
    }

    Vector2 normalized() const
    {
        Vector2 copy = *this;
        copy.Normalize();
        return copy;
    }

    float magnitude() const { return Mathf::Sqrt(x * x + y * y); }

    float sqrMagnitude() const { return x * x + y * y; }

    static float SqrMagnitude(const Vector2& a) { return a.x * a.x + a.y * a.y; }

    static float Dot(const Vector2& lhs, const Vector2& rhs) { return lhs.x * rhs.x + lhs.y * rhs.y; }

    static float Distance(const Vector2& a, const Vector2& b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return Mathf::Sqrt(dx * dx + dy * dy);
    }

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }

    static constexpr Vector2 one() { return {1.0f, 1.0f}; }

    static constexpr Vector2 up() { return {0.0f, 1.0f}; }

    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
};

inline Vector2 operator+(const Vector2& a, const Vector2& b)
{
    return {a.x + b.x, a.y + b.y};
}

inline Vector2 operator-(const Vector2& a, const Vector2& b)
{
    return {a.x - b.x, a.y - b.y};
}

inline Vector2 operator-(const Vector2& a)
{
    return {-a.x, -a.y};
}

inline Vector2 operator*(const Vector2& a, float d)
{
    return {a.x * d, a.y * d};
}

inline Vector2 operator*(float d, const Vector2& a)
{
    return {a.x * d, a.y * d};
}

inline Vector2 operator/(const Vector2& a, float d)
{
    return {a.x / d, a.y / d};
}

inline bool operator==(const Vector2& lhs, const Vector2& rhs)
{
    return Vector2::SqrMagnitude(lhs - rhs) < Vector3::kSqrEpsilon;
}

inline bool operator!=(const Vector2& lhs, const Vector2& rhs)
{
    return Vector2::SqrMagnitude(lhs - rhs) >= Vector3::kSqrEpsilon;
}
} // namespace VorlaEngine
