#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

class Collider2D;
class Object;
struct Collision2DReport;
struct Ray;
struct ScriptingObject;

// One hit of the 2D queries; the script side's hit record has the same 40-byte layout, with the
// collider as a script reference.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};

static_assert(sizeof(RaycastHit2D) == 40);

// The 2D physics module as the player loop, the scripting bridge and the cameras reach it.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;

    // One world step with its write-back and report dispatch; the player loop's fixed-step hook.
    virtual void FixedStep() = 0;
    // Interpolates or extrapolates the bodies that ask for it; once per frame after the fixed steps.
    virtual void InterpolateBodies() = 0;
    // The script-side collision record handed to an "OnCollision...2D" handler; none when it cannot
    // be made.
    virtual ScriptingObject* ConvertCollisionReport(const Collision2DReport& report) = 0;
    // At most one hit along the ray within `distance` on the layers of `layerMask`.
    virtual bool RaycastHits(const Ray& ray, int32_t layerMask, RaycastHit2D& hit, float distance) = 0;
    // The game object of the hit collider's attached body, else the collider's own; none without one.
    virtual Object* GetHitObject(const RaycastHit2D& hit) = 0;

    // What the mouse messages ask: the hit object of the first hit, none when nothing is hit.
    Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask)
    {
        RaycastHit2D hit;
        return RaycastHits(ray, int32_t(layerMask), hit, distance) ? GetHitObject(hit) : nullptr;
    }
};
