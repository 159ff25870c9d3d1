#pragma once

#include "ScriptAPI/Engine/Ray.h"

// VorlaEngine.Plane: points p with Dot(normal, p) + distance = 0, the layout of the engine's Plane.
namespace VorlaEngine
{
struct Plane
{
    Vector3 m_Normal;
    float m_Distance = 0.0f;

    constexpr Plane() = default;

    // The normal is normalised first, so that inPoint lies on the plane.
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : m_Normal(Vector3::Normalize(inNormal))
        , m_Distance(-Vector3::Dot(m_Normal, inPoint))
    {
    }

    Vector3 normal() const { return m_Normal; }

    float distance() const { return m_Distance; }

    // True for a hit in front of the origin; enter carries the signed distance along the ray (0 for a
    // ray parallel to the plane).
    bool Raycast(const Ray& ray, float& enter) const
    {
        const float vdot = Vector3::Dot(ray.m_Direction, m_Normal);
        const float ndot = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
        if (Mathf::Approximately(vdot, 0.0f))
        {
            enter = 0.0f;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }
};
} // namespace VorlaEngine
