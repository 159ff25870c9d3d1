#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Object;
struct Ray;

// One ray of a batch, in world space.
struct CollisionRay
{
    int32_t particleIndex = 0;
    Vector3f start{0.0f, 0.0f, 0.0f};
    Vector3f end{0.0f, 0.0f, 0.0f};
};

// The closest hit of one ray of a batch, in world space.
struct CollisionHit
{
    int32_t rayIndex = 0;
    Vector3f point{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f};
    int32_t colliderInstanceID = 0;
    int32_t ownerInstanceID = 0; // the collider's rigid body, or the collider itself without one
};

// The first hit of a single ray, in world space.
struct RaycastHit
{
    Vector3f point{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f}; // unit length
    float distance = 0.0f;             // from the ray's origin
    int32_t colliderInstanceID = 0;
};

// The 3D physics module's ray casts as the mouse messages and the particles use them.
class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The game object of the first collider hit along the ray (unit direction) within `distance` on
    // the layers of `layerMask`; none when nothing is hit.
    virtual Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask) = 0;

    // The first collider hit along the ray (unit direction) within `maxDistance` on the layers of
    // `layerMask`, into `hit`. A module without single rays hits nothing.
    virtual bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit)
    {
        (void)ray;
        (void)maxDistance;
        (void)layerMask;
        (void)hit;
        return false;
    }

    // At most one hit per ray, the closest, in ray order; the number written to `hits` (room for
    // `count`). Triggers are never hit, a ray of length 1e-6 or less hits nothing, and staticOnly
    // leaves out the dynamic colliders. A module without batches hits nothing.
    virtual int BatchIntersect(const CollisionRay* rays, int count, CollisionHit* hits, uint32_t layerMask,
                               bool staticOnly)
    {
        (void)rays;
        (void)count;
        (void)hits;
        (void)layerMask;
        (void)staticOnly;
        return 0;
    }
};
