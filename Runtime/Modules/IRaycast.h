#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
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

// One hit of a single ray, in world space, laid out field for field like the scripts' RaycastHit.
struct RaycastHit
{
    Vector3f point{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f}; // unit length
    // The hit triangle of the source mesh for a mesh collider; -1 for other shapes.
    int32_t faceID = -1;
    float distance = 0.0f; // from the ray's origin
    // The barycentric coordinates of the hit on a mesh triangle.
    Vector2f textureCoord{0.0f, 0.0f};
    // The collider hit; the scripts' copy holds its script object instead.
    Object* collider = nullptr;
};

static_assert(offsetof(RaycastHit, faceID) == 24 && offsetof(RaycastHit, distance) == 28 &&
                  offsetof(RaycastHit, textureCoord) == 32 && offsetof(RaycastHit, collider) == 40,
              "the scripts' RaycastHit layout");

// The 3D physics module's ray casts as the mouse messages and the particles use them.
class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The game object of the first collider hit along the ray (unit direction) within `distance` on
    // the layers of `layerMask`; none when nothing is hit.
    virtual Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask)
    {
        RaycastHit hit;
        return Raycast(ray, distance, layerMask, hit) ? GetHitGameObject(hit) : nullptr;
    }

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

    // Every collider hit along the ray (unit direction) within `maxDistance` on the layers of
    // `layerMask`, appended to `hits` in the module's order (not sorted by distance); answers `hits`.
    virtual dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, dynamic_array<RaycastHit>& hits,
                                                  float maxDistance)
    {
        (void)ray;
        (void)layerMask;
        (void)maxDistance;
        return hits;
    }

    // The game object of the hit collider's rigid body, else of the collider; none without a collider.
    virtual Object* GetHitGameObject(const RaycastHit& hit)
    {
        (void)hit;
        return nullptr;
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
