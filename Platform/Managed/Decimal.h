#pragma once

#include <cstdint>

namespace Managed
{
// System.Decimal as far as the game uses it: made from an int or a literal, divided by an int, and
// converted to float. The value is `units` / 10^`scale`, so tenths stay exact (6 / 10 is 0.6, not
// the nearest binary fraction) until the final conversion.
struct Decimal
{
    int64_t units = 0;
    int32_t scale = 0;

    static constexpr Decimal FromInt(int32_t value) { return Decimal{value, 0}; }

    // Exact while the quotient has at most 18 decimal places; past that the last place is cut, as
    // the class library rounds only beyond its own 28 places. Dividing by zero is the caller's fault.
    constexpr Decimal DividedBy(int32_t divisor) const
    {
        Decimal result = *this;
        while (result.units % divisor != 0 && result.scale < 18)
        {
            result.units *= 10;
            ++result.scale;
        }
        result.units /= divisor;
        return result;
    }

    constexpr float ToFloat() const
    {
        double value = static_cast<double>(units);
        for (int32_t i = 0; i < scale; ++i)
        {
            value /= 10.0;
        }
        return static_cast<float>(value);
    }

    explicit constexpr operator float() const { return ToFloat(); }

    friend constexpr bool operator==(const Decimal& a, const Decimal& b)
    {
        Decimal x = a;
        Decimal y = b;
        while (x.scale < y.scale)
        {
            x.units *= 10;
            ++x.scale;
        }
        while (y.scale < x.scale)
        {
            y.units *= 10;
            ++y.scale;
        }
        return x.units == y.units;
    }
};
} // namespace Managed
