#pragma once

// Axis-aligned rectangle as position (x, y) and size (width, height).
struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;

    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX)
        , y(inY)
        , width(inWidth)
        , height(inHeight)
    {
    }

    constexpr float GetXMax() const { return x + width; }

    constexpr float GetYMax() const { return y + height; }

    // Inclusive at the minimum edges, exclusive at the maximum ones.
    constexpr bool Contains(float px, float py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }

    constexpr bool operator==(const Rectf& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
