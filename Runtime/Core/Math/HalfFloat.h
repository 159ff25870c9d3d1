#pragma once

#include <atomic>
#include <cstdint>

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
uint16_t FloatToHalf(float value);

// The exact value of a half: signed zeros, subnormals, infinities, NaN payloads in the high
// mantissa bits.
float HalfToFloat(uint16_t half);

// Entry h is the value of half h; built once on first use, read-only afterwards.
const float* GetHalfToFloatTable();

// Indexed by a float's sign and exponent (its top nine bits): the half's sign and exponent bits
// for exponents 113 to 141, else 0, which sends FloatToHalf to its slow path.
const uint16_t* GetHalfExponentTable();
