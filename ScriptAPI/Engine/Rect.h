#pragma once

#include "ScriptAPI/Engine/Vector2.h"

// VorlaEngine.Rect: a screen or GUI rectangle with the layout of the engine's Rectf. Width and
// height may be negative; such a rectangle contains no point. Equality is exact.
namespace VorlaEngine
{
struct Rect
{
    float m_XMin = 0.0f;
    float m_YMin = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;

    constexpr Rect() = default;

    constexpr Rect(float left, float top, float width, float height)
        : m_XMin(left)
        , m_YMin(top)
        , m_Width(width)
        , m_Height(height)
    {
    }

    static constexpr Rect MinMaxRect(float left, float top, float right, float bottom)
    {
        return {left, top, right - left, bottom - top};
    }

    float x() const { return m_XMin; }

    void set_x(float value) { m_XMin = value; }

    float y() const { return m_YMin; }

    void set_y(float value) { m_YMin = value; }

    float width() const { return m_Width; }

    void set_width(float value) { m_Width = value; }

    float height() const { return m_Height; }

    void set_height(float value) { m_Height = value; }

    float xMin() const { return m_XMin; }

    float yMin() const { return m_YMin; }

    float xMax() const { return m_XMin + m_Width; }

    float yMax() const { return m_YMin + m_Height; }

    Vector2 position() const { return {m_XMin, m_YMin}; }

    Vector2 size() const { return {m_Width, m_Height}; }

    Vector2 center() const { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }

    // Half-open on the far edges; a NaN coordinate gives false.
    bool Contains(const Vector2& point) const
    {
        return m_XMin <= point.x && point.x < m_XMin + m_Width && m_YMin <= point.y && point.y < m_YMin + m_Height;
    }

    bool Contains(const Vector3& point) const { return Contains(Vector2(point.x, point.y)); }

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
};

// Exact; there is no inequality operator.
inline bool operator==(const Rect& lhs, const Rect& rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}
} // namespace VorlaEngine
