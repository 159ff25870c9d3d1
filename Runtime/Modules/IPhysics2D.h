#pragma once

#include <cstdint>

class Object;
struct Ray;

// The 2D physics module's interface as the mouse messages use it.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;

    // The game object of the first 2D collider (or its body) hit along the ray within `distance`
    // on the layers of `layerMask`; none when nothing is hit.
    virtual Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask) = 0;
};
