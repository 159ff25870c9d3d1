#pragma once

#include <cstdint>

// The class ids the animation code names in bindings and curves, without their classes' headers.
namespace AnimationClassID
{
constexpr int32_t kGameObject = 1;
constexpr int32_t kTransform = 4;
constexpr int32_t kAnimator = 95;
} // namespace AnimationClassID
