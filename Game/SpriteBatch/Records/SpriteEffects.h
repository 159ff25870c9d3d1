#pragma once

#include <cstdint>

namespace Game
{
// A draw's flip, stored with every level object. Plain values, never combined.
enum class SpriteEffects : int32_t
{
    None = 0,
    FlipHorizontally = 1,
    FlipVertically = 2,
};
} // namespace Game
