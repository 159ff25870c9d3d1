#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// Float to half-float conversion by table lookup, truncating towards zero. Values beyond the half
// range become infinity with the float's sign; a NaN keeps the top ten bits of its mantissa (so one
// whose payload lies only in the low thirteen bits becomes infinity).
class HalfFloatTable
{
public:
    // Builds the tables once; safe to call from several threads.
    void Initialize();

    uint16_t Convert(float value)
    {
        if (!initialised.load(std::memory_order_acquire))
        {
            Initialize();
        }
        return ConvertReady(value);
    }

    void ConvertFloat(const float* value, uint16_t* half) { *half = Convert(*value); }

    void ConvertArray(const float* values, uint16_t* halves, int count);

    void BuildTables() { Initialize(); }

    bool IsInitialized() const { return initialised.load(std::memory_order_acquire); }

    uint16_t base[256] = {};
    uint8_t shift[256] = {};
    std::atomic<bool> initialised{false};

private:
    uint16_t ConvertReady(float value) const;
};

// The engine's one instance; its tables are built on the first conversion.
HalfFloatTable& GetHalfFloatTable();

using HalfConverter = HalfFloatTable;

// The image operations' half conversion, apart from the truncating converter above on purpose:
// rounds to nearest with ties away from zero, gives positive zero for either zero, and keeps the
// top ten mantissa bits of a NaN (65520 gives infinity, 0x7C00).
inline uint16_t FloatToHalf(float value);

// The exact value of a half: signed zeros, subnormals, infinities, NaN payloads in the high
// mantissa bits.
inline float HalfToFloat(uint16_t half);

// Entry h is the value of half h. Constant-initialised.
struct HalfToFloatTable
{
    float values[65536];
};

extern const HalfToFloatTable g_HalfToFloatTable;

// Indexed by a float's sign and exponent (its top nine bits): the half's sign and exponent bits
// for exponents 113 to 141, else 0, which sends FloatToHalf to its slow path. Constant-initialised.
struct HalfExponentTable
{
    uint16_t entries[512];
};

extern const HalfExponentTable g_HalfExponentTable;

const float* GetHalfToFloatTable();
const uint16_t* GetHalfExponentTable();

// Magnitudes below 2^-14 or from 2^15 up, infinities and NaNs.
uint16_t FloatToHalfSlow(uint32_t bits);

inline float HalfToFloat(uint16_t half)
{
    return g_HalfToFloatTable.values[half];
}

inline uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if ((bits & 0x7FFFFFFFu) == 0)
    {
        return 0;
    }
    const uint32_t base = g_HalfExponentTable.entries[bits >> 23];
    if (base != 0)
    {
        // A carry out of the ten mantissa bits raises the exponent: rounding up to a power of two.
        return uint16_t(base + (((bits & 0x7FFFFFu) + 0x1000u) >> 13));
    }
    return FloatToHalfSlow(bits);
}
