#pragma once

#include <cstdint>
#include <string>

namespace VorlaGI
{
// 16 bytes that name a kit object, ordered as two little-endian 64-bit words, bytes 0 to 7 first;
// laid out like the engine's Hash128, so one converts to the other by copying.
struct Guid
{
    uint64_t words[2] = {0, 0};

    bool IsZero() const { return words[0] == 0 && words[1] == 0; }

    bool operator==(const Guid& other) const { return words[0] == other.words[0] && words[1] == other.words[1]; }

    bool operator!=(const Guid& other) const { return !(*this == other); }

    bool operator<(const Guid& other) const
    {
        return words[0] != other.words[0] ? words[0] < other.words[0] : words[1] < other.words[1];
    }

    static Guid FromWords(uint64_t first, uint64_t second) { return Guid{{first, second}}; }
};

static_assert(sizeof(Guid) == 16);

// 32 lowercase hex digits, two per byte in memory order.
std::string GuidToString(const Guid& guid);
} // namespace VorlaGI
