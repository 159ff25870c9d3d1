#pragma once

#include "Runtime/Modules/IRaycast.h"

// The module's ray casts for the mouse messages, lens flares, particles and scripts, over the
// physics manager's queries. Without the kit or the manager nothing is hit.
class PhysXRaycast final : public IRaycast
{
public:
    // Candidate shapes one segment batch considers; the rest are left out.
    static constexpr int kMaxSegmentShapes = 256;

    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) override;
    dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, dynamic_array<RaycastHit>& hits,
                                          float maxDistance) override;
    Object* GetHitGameObject(const RaycastHit& hit) override;
    // The segments against the shapes in their common bounds, triggers never hit.
    int BatchIntersect(const CollisionRay* rays, int count, CollisionHit* hits, uint32_t layerMask,
                       bool staticOnly) override;
};

// The module's instance; null before start-up and after shutdown. It is the engine's raycast
// interface while it lives.
PhysXRaycast* GetPhysXRaycast();
void CreatePhysXRaycast();
void DestroyPhysXRaycast();
