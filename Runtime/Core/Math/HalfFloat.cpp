#include "Runtime/Core/Math/HalfFloat.h"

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
