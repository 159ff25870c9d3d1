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

    // Stored as a "Rectf" (version 2) of four "float" children; every transfer kind walks this list.
    static const char* GetTypeString() { return "Rectf"; }

    static constexpr unsigned kMinimumSerializedSize = 16;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};
