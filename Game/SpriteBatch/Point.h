#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
// A whole-pixel point in design coordinates (the pointer position, grid cells).
struct Point
{
    int32_t X = 0;
    int32_t Y = 0;

    constexpr Point() = default;

    constexpr Point(int32_t x, int32_t y)
        : X(x)
        , Y(y)
    {
    }

    // Each coordinate truncated towards zero.
    constexpr Point(float x, float y)
        : X(int32_t(x))
        , Y(int32_t(y))
    {
    }
};
} // namespace Game
