/*
 * Defines a float colour and a byte colour with their conversions and arithmetic inline. Color
 * borrows its comparison from Vector4, and its arithmetic works on all four channels without
 * limiting the result, so values may leave the 0 to 1 range. They are brought back into range on
 * conversion to Color32, whose private channel helper does the clamping.
 */
#pragma once

#include "ScriptAPI/Engine/Vector4.h"

#include <cmath>
#include <cstdint>

// VorlaEngine.Color (linear floats, not clamped) and VorlaEngine.Color32 (bytes r, g, b, a, red in
// the lowest byte of the word), the layouts of the engine's ColorRGBAf and ColorRGBA32.
namespace VorlaEngine
{
// The member order is the memory order that the source file checks against the engine's type, so
// fields cannot be moved or added freely.
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // Alpha starts at 0 too, so a default colour differs from black(), whose alpha is 1.
    constexpr Color() = default;

    constexpr Color(float inR, float inG, float inB, float inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }

    // Leaving out alpha means opaque, not the 0 of the default constructor.
    constexpr Color(float inR, float inG, float inB)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(1.0f)
    {
    }

    // The implicit conversions to and from Vector4, channel by channel.
    constexpr Color(const Vector4& v)
        : r(v.x)
        , g(v.y)
        , b(v.z)
        , a(v.w)
    {
    }

    constexpr operator Vector4() const { return {r, g, b, a}; }

    // The argument's exact type selects between the two overloads, even though each type also
    // converts implicitly to the other.
    static constexpr Color op_Implicit(const Vector4& v) { return Color(v); }

    static constexpr Vector4 op_Implicit(const Color& c) { return {c.r, c.g, c.b, c.a}; }

    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }

    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }

    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // 235/255 and 4/255.
    static constexpr Color yellow() { return {1.0f, 0.921568632f, 0.0156862754f, 1.0f}; }

    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }

    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    static Color Lerp(const Color& a, const Color& b, float t)
    {
        // Limiting the factor stops extrapolation: t = 1.5 acts as 1 and t = -1 as 0. For channels
        // 0.2 and 0.6 with t = 0.25 the result is 0.2 + 0.4 * 0.25 = 0.3. Alpha is blended in the
        // same way.
        const float s = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s, a.a + (b.a - a.a) * s};
    }

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
};

// Alpha is added as well: the sum of two opaque colours has alpha 2.
inline Color operator+(const Color& a, const Color& b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Alpha is multiplied as well: 0.5 times 0.5 leaves 0.25.
inline Color operator*(const Color& a, const Color& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The factor scales alpha too, so half of an opaque colour has alpha 0.5.
inline Color operator*(const Color& a, float f)
{
    return {a.r * f, a.g * f, a.b * f, a.a * f};
}

inline Color operator*(float f, const Color& a)
{
    return {a.r * f, a.g * f, a.b * f, a.a * f};
}

inline bool operator==(const Color& lhs, const Color& rhs)
{
    return Vector4(lhs) == Vector4(rhs);
}

// Asks Vector4 for inequality directly instead of negating operator==, so the pair stays
// consistent only as long as Vector4's pair does.
inline bool operator!=(const Color& lhs, const Color& rhs)
{
    return Vector4(lhs) != Vector4(rhs);
}

struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;

    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }

    // Below 0 gives 0, above 1 gives 255, else the channel times 255 truncated; NaN gives 0.
    Color32(const Color& c)
        : r(Channel(c.r))
        , g(Channel(c.g))
        , b(Channel(c.b))
        , a(Channel(c.a))
    {
    }

    // The float divisor avoids integer division, which would turn each byte below 255 into 0. Byte
    // 51 becomes 0.2.
    operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static Color32 op_Implicit(const Color& c) { return Color32(c); }

    static Color op_Implicit(const Color32& c) { return Color(c); }

    Managed::String* ToString() const;

private:
    static uint8_t Channel(float value)
    {
        // NaN needs its own test because comparisons with it are false: it would pass both range
        // checks and reach the cast, whose result is then undefined.
        if (std::isnan(value) || value < 0.0f)
        {
            return 0;
        }
        if (value > 1.0f)
        {
            return 255;
        }
        // The value is now within 0 to 1, so the product fits a byte. The cast drops the fraction
        // instead of rounding: 0.5 gives 127.5 and is stored as 127.
        return static_cast<uint8_t>(value * 255.0f);
    }
};
} // namespace VorlaEngine
