#include "Runtime/Physics3D/PhysXRaycast.h"

#include <memory>

namespace
{
std::unique_ptr<PhysXRaycast> g_Raycast;
} // namespace

Object* PhysXRaycast::RaycastFirstHitObject(const Ray&, float, uint32_t)
{
    return nullptr;
}

PhysXRaycast* GetPhysXRaycast()
{
    return g_Raycast.get();
}

void CreatePhysXRaycast()
{
    g_Raycast = std::make_unique<PhysXRaycast>();
}

void DestroyPhysXRaycast()
{
    g_Raycast.reset();
}
