#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <limits>

// Box as centre and half sizes (extents never negative).
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() = default;

    constexpr AABB(const Vector3f& center, const Vector3f& extent)
        : m_Center(center)
        , m_Extent(extent)
    {
    }

    Vector3f GetMin() const { return m_Center - m_Extent; }

    Vector3f GetMax() const { return m_Center + m_Extent; }

    void SetMinMax(const Vector3f& min, const Vector3f& max)
    {
        m_Center = (max + min) * 0.5f;
        m_Extent = (max - min) * 0.5f;
    }

    // The surface counts as inside.
    bool Contains(const Vector3f& point) const;
    void Encapsulate(const Vector3f& point);
    // Corner i takes max x for bit 0, max y for bit 1, max z for bit 2.
    void GetCorners(Vector3f corners[8]) const;
    // The closest point of the box (the point itself when inside) and its squared distance.
    Vector3f ClosestPoint(const Vector3f& point, float& sqrDistance) const;

    static const AABB zero;
};

inline constexpr AABB AABB::zero{};

// Box as min and max corners; the default box is empty (min +inf, max -inf).
struct MinMaxAABB
{
    Vector3f m_Min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    Vector3f m_Max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};

    constexpr MinMaxAABB() = default;

    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max)
        : m_Min(min)
        , m_Max(max)
    {
    }

    explicit MinMaxAABB(const AABB& box)
        : m_Min(box.GetMin())
        , m_Max(box.GetMax())
    {
    }

    bool IsEmpty() const;

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }

    void Encapsulate(const MinMaxAABB& other)
    {
        m_Min = Min(m_Min, other.m_Min);
        m_Max = Max(m_Max, other.m_Max);
    }

    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }

    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    AABB ToAABB() const { return AABB(GetCenter(), GetExtent()); }

    // (min,min,min), (max,min,min), (max,max,min), (min,max,min), then the same at max z.
    void GetCorners(Vector3f corners[8]) const;
};
