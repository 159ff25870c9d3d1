#pragma once

#include "Runtime/Modules/IRaycast.h"

// The module's ray casts for the mouse messages and the particles. Until colliders can be hit it
// answers no hit; the module makes it at start-up and leaves the engine's raycast slot empty.
class PhysXRaycast final : public IRaycast
{
public:
    Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask) override;
};

// The module's instance; null before start-up and after shutdown.
PhysXRaycast* GetPhysXRaycast();
void CreatePhysXRaycast();
void DestroyPhysXRaycast();
