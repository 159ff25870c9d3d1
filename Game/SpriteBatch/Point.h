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

    // Both coordinates the same value.
    explicit constexpr Point(int32_t value)
        : X(value)
        , Y(value)
    {
    }
};
} // namespace Game
