#pragma once

#include <cmath>

// Vector part x, y, z and scalar part w; rotations are unit quaternions.
struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;

    // The serialized record: one "float" per component.
    static const char* GetTypeString() { return "Quaternionf"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    constexpr Quaternionf(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    static constexpr Quaternionf identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    constexpr Quaternionf operator-() const { return {-x, -y, -z, -w}; }

    constexpr Quaternionf operator+(const Quaternionf& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }

    constexpr Quaternionf operator-(const Quaternionf& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }

    constexpr Quaternionf operator*(float s) const { return {x * s, y * s, z * s, w * s}; }

    constexpr bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Hamilton product: a * b applies b first.
constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The inverse of a unit quaternion.
constexpr Quaternionf Conjugate(const Quaternionf& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}

inline Quaternionf Normalize(const Quaternionf& q)
{
    return q * (1.0f / Magnitude(q));
}

// A rotation too short to normalise (or NaN) becomes the identity.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float length = Magnitude(q);
    if (!(length >= 1e-5f))
    {
        return Quaternionf::identity();
    }
    return q * (1.0f / length);
}

inline bool IsFiniteQuaternion(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Finite, and its length within 0.01 of 1: close enough to a rotation to be normalised silently.
inline bool IsUnitQuaternion(const Quaternionf& q)
{
    return IsFiniteQuaternion(q) && std::fabs(Magnitude(q) - 1.0f) < 0.01f;
}
