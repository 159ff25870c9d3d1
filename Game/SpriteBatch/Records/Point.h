#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
// A whole-pixel point in design coordinates (the pointer position, grid cells).
struct Point
{
    // Stored as the elements "x" and "y".
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point() = default;

    constexpr Point(int32_t X, int32_t Y)
        : x(X)
        , y(Y)
    {
    }

    // Each coordinate truncated towards zero.
    constexpr Point(float X, float Y)
        : x(int32_t(X))
        , y(int32_t(Y))
    {
    }
};
} // namespace Game
