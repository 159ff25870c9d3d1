#pragma once

// The world-space description of a carving obstacle, filled by the obstacle, kept by the carving
// manager and cut into tiles by the rebuild.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace VorlaNav
{
enum CarveShapeKind : int32_t
{
    kCarveShapeCapsule = 0,
    kCarveShapeBox = 1, // other kinds carve nothing
};

struct CarveShape
{
    int32_t kind = kCarveShapeBox;
    Vector3f position;
    Vector3f extents; // box: half sizes along the axes; capsule: x and z the radius, y the half height
    Vector3f xAxis{1.0f, 0.0f, 0.0f};
    Vector3f yAxis{0.0f, 1.0f, 0.0f}; // a capsule's long axis
    Vector3f zAxis{0.0f, 0.0f, 1.0f};
    MinMaxAABB bounds;
};

static_assert(sizeof(CarveShape) == 88 && offsetof(CarveShape, bounds) == 64);
} // namespace VorlaNav
