#pragma once

#include <cstdint>

namespace Game
{
// The small value records of the older level form, copied by value; their fields are stored under
// these names.
struct Vector2XNA
{
    float X = 0.0f;
    float Y = 0.0f;

    constexpr Vector2XNA() = default;

    constexpr Vector2XNA(float x, float y)
        : X(x)
        , Y(y)
    {
    }
};

struct ColorXNA
{
    int32_t R = 0;
    int32_t G = 0;
    int32_t B = 0;
    int32_t A = 0;

    constexpr ColorXNA() = default;

    constexpr ColorXNA(int32_t r, int32_t g, int32_t b, int32_t a)
        : R(r)
        , G(g)
        , B(b)
        , A(a)
    {
    }
};

// An integer rectangle whose Location repeats its corner as floats.
struct RectXNA
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    Vector2XNA Location;

    constexpr RectXNA() = default;

    constexpr RectXNA(int32_t xx, int32_t yy, int32_t width, int32_t height)
        : x(xx)
        , y(yy)
        , Width(width)
        , Height(height)
        , Location(float(xx), float(yy))
    {
    }
};
} // namespace Game
