#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/StlAllocator.h"

#include <vector>

class Transform;

// The topmost transforms a legacy component animates.
using AnimatedTransformList = std::vector<Transform*, stl_allocator<Transform*, kMemAnimation, alignof(Transform*)>>;

// Clears the animated mark of the transform and all its descendants.
void ClearAnimatedMarks(Transform& transform);
// Appends every marked transform at or below `transform` that has no marked ancestor there, depth
// first with children in order; below a marked transform nothing is visited.
void CollectTopmostAnimatedTransforms(Transform& transform, AnimatedTransformList& list);
