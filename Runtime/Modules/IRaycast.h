#pragma once

#include <cstdint>

class Object;
struct Ray;

// The 3D physics module's ray casts as the mouse messages use them.
class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The game object of the first collider hit along the ray (unit direction) within `distance` on
    // the layers of `layerMask`; none when nothing is hit.
    virtual Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask) = 0;
};
