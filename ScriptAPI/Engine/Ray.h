#pragma once

#include "ScriptAPI/Engine/Vector3.h"

// VorlaEngine.Ray: an origin and a normalised direction, the layout of the engine's Ray.
namespace VorlaEngine
{
struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;

    constexpr Ray() = default;

    // A direction not longer than 1e-5 is stored as zero.
    Ray(const Vector3& origin, const Vector3& direction)
        : m_Origin(origin)
        , m_Direction(Vector3::Normalize(direction))
    {
    }

    Vector3 origin() const { return m_Origin; }

    Vector3 direction() const { return m_Direction; }

    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }

    Managed::String* ToString() const;
};
} // namespace VorlaEngine
