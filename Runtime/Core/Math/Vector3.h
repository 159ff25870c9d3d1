/*
 * Three-component float vector with the products, lengths and per-axis helpers built on it.
 * Arithmetic returns new values, while the compound operators and the mutable index change the
 * vector in place. Lengths all go through Dot, and nothing here guards against zero length or zero
 * divisors.
 */
#pragma once

#include <cmath>

// Three consecutive floats, so arrays of them are packed and can be walked with byte strides.
struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3f() = default;

    // The serialized record: one "float" per component.
    static const char* GetTypeString() { return "Vector3f"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    constexpr Vector3f(float inX, float inY, float inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }

    // Relies on x, y and z being declared consecutively; the index must be 0 to 2 and is not
    // checked.
    float& operator[](int i) { return (&x)[i]; }

    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector3f operator+(const Vector3f& o) const { return {x + o.x, y + o.y, z + o.z}; }

    constexpr Vector3f operator-(const Vector3f& o) const { return {x - o.x, y - o.y, z - o.z}; }

    constexpr Vector3f operator-() const { return {-x, -y, -z}; }

    constexpr Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }

    // A zero divisor yields infinities, or NaN for components that are zero themselves.
    constexpr Vector3f operator/(float s) const { return {x / s, y / s, z / s}; }

    Vector3f& operator+=(const Vector3f& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }

    Vector3f& operator-=(const Vector3f& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }

    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Exact comparison: 0 equals -0, and a NaN component makes the result false.
    constexpr bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }

    static const Vector3f zero;
    static const Vector3f one;
};

// Defined outside the struct because a constexpr member of type Vector3f needs the complete type;
// inline lets each including source share one definition.
inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};

constexpr Vector3f operator*(float s, const Vector3f& v)
{
    return v * s;
}

constexpr float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Perpendicular to both inputs with x cross y = z; swapping the arguments flips the sign, and
// parallel inputs give zero.
constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Avoids the square root, which is enough for comparing lengths.
constexpr float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}

inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}

constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

constexpr Vector3f Abs(const Vector3f& v)
{
    return {v.x < 0.0f ? -v.x : v.x, v.y < 0.0f ? -v.y : v.y, v.z < 0.0f ? -v.z : v.z};
}

// Per-axis min/max; with a NaN component the first argument's component is kept.
constexpr Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z};
}

constexpr Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return {b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z};
}

// The vector must be non-zero: (0, 0, 0) divides 0 by 0 and returns NaN in each component. (3, 0,
// 4) has length 5 and becomes (0.6, 0, 0.8).
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
