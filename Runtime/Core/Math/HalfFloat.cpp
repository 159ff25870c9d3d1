#include "Runtime/Core/Math/HalfFloat.h"

#include <array>
#include <bit>
#include <cstring>
#include <mutex>

void HalfFloatTable::Initialize()
{
    // One lock for every instance: building is rare, and the acquire check in Convert skips it after.
    static std::mutex buildLock;
    std::lock_guard<std::mutex> lock(buildLock);
    if (initialised.load(std::memory_order_relaxed))
    {
        return;
    }
    for (int e = 0; e < 256; ++e)
    {
        const int i = e - 127;
        if (i < -24)
        {
            base[e] = 0;
            shift[e] = 24;
        }
        else if (i < -14)
        {
            base[e] = static_cast<uint16_t>(0x0400 >> (-i - 14));
            shift[e] = static_cast<uint8_t>(-i - 1);
        }
        else if (i <= 15)
        {
            base[e] = static_cast<uint16_t>((i + 15) << 10);
            shift[e] = 13;
        }
        else if (i < 128)
        {
            base[e] = 0x7C00;
            shift[e] = 24;
        }
        else
        {
            base[e] = 0x7C00;
            shift[e] = 13;
        }
    }
    initialised.store(true, std::memory_order_release);
}

uint16_t HalfFloatTable::ConvertReady(float value) const
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t e = (bits >> 23) & 0xFFu;
    return static_cast<uint16_t>(base[e] | ((bits >> 16) & 0x8000u) | ((bits & 0x7FFFFFu) >> shift[e]));
}

void HalfFloatTable::ConvertArray(const float* values, uint16_t* halves, int count)
{
    if (!initialised.load(std::memory_order_acquire))
    {
        Initialize();
    }
    for (int i = 0; i < count; ++i)
    {
        halves[i] = ConvertReady(values[i]);
    }
}

HalfFloatTable& GetHalfFloatTable()
{
    // Constant-initialised static storage: not ready until the first conversion.
    static constinit HalfFloatTable table;
    return table;
}

namespace
{
constexpr uint32_t HalfBitsToFloatBits(uint32_t h)
{
    const uint32_t sign = (h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    if (exponent == 0x1F)
    {
        return sign | 0x7F800000u | (mantissa << 13);
    }
    if (exponent != 0)
    {
        return sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    if (mantissa == 0)
    {
        return sign;
    }
    // A subnormal half is a normal float: shift the mantissa up to its leading bit.
    uint32_t e = 113;
    while ((mantissa & 0x400u) == 0)
    {
        mantissa <<= 1;
        --e;
    }
    return sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
}

constexpr HalfExponentTable BuildHalfExponentTable()
{
    HalfExponentTable table{};
    for (uint32_t e = 113; e <= 141; ++e)
    {
        table.entries[e] = uint16_t((e - 112) * 1024);
        table.entries[256 + e] = uint16_t(0x8000 + (e - 112) * 1024);
    }
    return table;
}

// Built by the compiler, so the table is read-only data of the program: nothing runs at start-up
// and only the pages that conversions read are ever loaded.
constexpr HalfToFloatTable BuildHalfToFloatTable()
{
    HalfToFloatTable table{};
    for (uint32_t h = 0; h < 65536; ++h)
    {
        table.values[h] = std::bit_cast<float>(HalfBitsToFloatBits(h));
    }
    return table;
}
} // namespace

constinit const HalfToFloatTable g_HalfToFloatTable = BuildHalfToFloatTable();
constinit const HalfExponentTable g_HalfExponentTable = BuildHalfExponentTable();

uint16_t FloatToHalfSlow(uint32_t bits)
{
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    const uint32_t sign = (bits >> 16) & 0x8000u;
    if (exponent <= 112)
    {
        // Below 2^-14: a subnormal half, or zero. A value may round up into the smallest normal.
        if (exponent < 102)
        {
            return 0;
        }
        uint32_t m = (mantissa + 0x800000u) >> (113 - exponent);
        if ((m & 0x1000u) != 0)
        {
            m += 0x2000u;
        }
        return uint16_t(sign | (m >> 13));
    }
    if (exponent == 255)
    {
        return uint16_t(sign | 0x7C00u | (mantissa >> 13));
    }
    uint32_t e = exponent - 112;
    if ((mantissa & 0x1000u) != 0)
    {
        mantissa += 0x2000u;
        if ((mantissa & 0x800000u) != 0)
        {
            mantissa = 0;
            ++e;
        }
    }
    if (e >= 31)
    {
        return uint16_t(sign | 0x7C00u);
    }
    return uint16_t(sign | (e << 10) | (mantissa >> 13));
}

const float* GetHalfToFloatTable()
{
    return g_HalfToFloatTable.values;
}

const uint16_t* GetHalfExponentTable()
{
    return g_HalfExponentTable.entries;
}
