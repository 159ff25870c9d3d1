#pragma once

#include <cstdint>

struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;

    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }

    constexpr ColorRGBAf operator+(const ColorRGBAf& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }

    constexpr ColorRGBAf operator*(float s) const { return {r * s, g * s, b * s, a * s}; }

    constexpr bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    // Stored as a "ColorRGBA" of four "float" children; every transfer kind walks this list.
    static const char* GetTypeString() { return "ColorRGBA"; }

    static constexpr unsigned kMinimumSerializedSize = 16;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

// Exactly four bytes r, g, b, a: read as one little-endian word, red is bits 0-7 and alpha 24-31.
struct ColorRGBA32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBA32() = default;

    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }

    static constexpr ColorRGBA32 FromWord(uint32_t rgba)
    {
        return {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
    }

    constexpr uint32_t GetWord() const
    {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }

    // Each channel quantised to a byte: 0 below 0, 255 above 1, else c x 255 rounded half up.
    static constexpr ColorRGBA32 FromColorRGBAf(const ColorRGBAf& c)
    {
        return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    }

    constexpr bool operator==(const ColorRGBA32& o) const { return GetWord() == o.GetWord(); }

private:
    static constexpr uint8_t ToByte(float c)
    {
        return !(c >= 0.0f) ? uint8_t(0) : c > 1.0f ? uint8_t(255) : uint8_t(c * 255.0f + 0.5f);
    }
};

static_assert(sizeof(ColorRGBA32) == 4);
