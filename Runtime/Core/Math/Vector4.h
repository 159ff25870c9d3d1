/*
 * Four-component float vector with componentwise arithmetic, index access and a serializer hook; w
 * gets no special treatment as a homogeneous coordinate.
 */
#pragma once

struct Vector4f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4f() = default;

    // The serialized record: one "float" per component.
    static const char* GetTypeString() { return "Vector4f"; }

    // The order and names of the four calls define the serialized record.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    constexpr Vector4f(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    // Depends on the four members staying consecutive and in this order; the index must be 0 to 3
    // and is not checked.
    float& operator[](int i) { return (&x)[i]; }

    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector4f operator+(const Vector4f& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }

    constexpr Vector4f operator-(const Vector4f& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }

    constexpr Vector4f operator*(float s) const { return {x * s, y * s, z * s, w * s}; }

    constexpr bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// Includes w, so a caller wanting a three-component product has to pass w = 0 in one argument.
constexpr float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
