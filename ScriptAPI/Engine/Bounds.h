#pragma once

#include "ScriptAPI/Engine/Ray.h"

// VorlaEngine.Bounds: an axis-aligned box (center, extents) with the layout of the engine's AABB.
// The point and ray queries are internal calls; the rest is inline.
namespace VorlaEngine
{
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    constexpr Bounds() = default;

    Bounds(const Vector3& center, const Vector3& size)
        : m_Center(center)
        , m_Extents(size * 0.5f)
    {
    }

    Vector3 center() const { return m_Center; }

    void set_center(const Vector3& value) { m_Center = value; }

    Vector3 extents() const { return m_Extents; }

    void set_extents(const Vector3& value) { m_Extents = value; }

    Vector3 size() const { return m_Extents * 2.0f; }

    void set_size(const Vector3& value) { m_Extents = value * 0.5f; }

    Vector3 min() const { return m_Center - m_Extents; }

    // Keeps max.
    void set_min(const Vector3& value) { SetMinMax(value, max()); }

    Vector3 max() const { return m_Center + m_Extents; }

    // Keeps min.
    void set_max(const Vector3& value) { SetMinMax(min(), value); }

    void SetMinMax(const Vector3& min, const Vector3& max)
    {
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }

    void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

    void Encapsulate(const Bounds& bounds)
    {
        Encapsulate(bounds.m_Center - bounds.m_Extents);
        Encapsulate(bounds.m_Center + bounds.m_Extents);
    }

    void Expand(float amount)
    {
        const float half = amount * 0.5f;
        m_Extents = Vector3(m_Extents.x + half, m_Extents.y + half, m_Extents.z + half);
    }

    void Expand(const Vector3& amount) { m_Extents = m_Extents + amount * 0.5f; }

    // Touching boxes intersect.
    bool Intersects(const Bounds& bounds) const
    {
        const Vector3 lo = min();
        const Vector3 hi = max();
        const Vector3 otherLo = bounds.min();
        const Vector3 otherHi = bounds.max();
        return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
               hi.z >= otherLo.z;
    }

    // Inside or on the box.
    bool Contains(const Vector3& point) const;
    static bool Internal_Contains(const Bounds& m, const Vector3& point);
    static bool INTERNAL_CALL_Internal_Contains(Bounds& m, Vector3& point);
    // 0 inside the box.
    float SqrDistance(const Vector3& point) const;
    static float Internal_SqrDistance(const Bounds& m, const Vector3& point);
    static float INTERNAL_CALL_Internal_SqrDistance(Bounds& m, Vector3& point);
    bool IntersectRay(const Ray& ray) const;
    // The distance along the ray to the hit.
    bool IntersectRay(const Ray& ray, float& distance) const;
    static bool Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance);
    static bool INTERNAL_CALL_Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance);
    // The point itself inside, else clamped onto the surface per axis.
    Vector3 ClosestPoint(const Vector3& point) const;
    static Vector3 Internal_GetClosestPoint(const Bounds& bounds, const Vector3& point);
    static Vector3 INTERNAL_CALL_Internal_GetClosestPoint(Bounds& bounds, Vector3& point);

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
    Managed::String* ToString(Managed::String* format) const;
};

// The tolerant vector test on the centres and on the extents.
inline bool operator==(const Bounds& lhs, const Bounds& rhs)
{
    return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents;
}

inline bool operator!=(const Bounds& lhs, const Bounds& rhs)
{
    return !(lhs == rhs);
}
} // namespace VorlaEngine
