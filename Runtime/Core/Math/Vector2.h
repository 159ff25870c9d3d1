/*
 * Two-component float vector with componentwise arithmetic that works in constant expressions,
 * plus a templated hook that hands its fields to a serializer.
 */
#pragma once

#include <cstddef>

// Plain value type: two packed floats.
struct Vector2f
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2f() = default;

    // The serialized record: one "float" per component.
    static const char* GetTypeString() { return "Vector2f"; }

    // Two 4-byte floats.
    static constexpr size_t kMinimumSerializedSize = 8;

    // The order and names of these calls define the record, so changing either changes the
    // serialized layout.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    constexpr Vector2f(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    constexpr Vector2f operator+(const Vector2f& o) const { return {x + o.x, y + o.y}; }

    constexpr Vector2f operator-(const Vector2f& o) const { return {x - o.x, y - o.y}; }

    constexpr Vector2f operator*(float s) const { return {x * s, y * s}; }

    // Exact comparison without tolerance; a NaN component makes a vector unequal to itself.
    constexpr bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
};

constexpr float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
