#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>

// A 128-bit hash: two 64-bit halves in memory order; zero means no hash.
struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint64_t u64[2];
    } hashData = {};

    bool IsValid() const { return hashData.u64[0] != 0 || hashData.u64[1] != 0; }

    // Stored as its 16 bytes in memory order, "bytes[0]" .. "bytes[15]"; a byte-swapping read keeps them.
    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "Hash128"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
        {
            transfer.Transfer(hashData.bytes[i], kNames[i]);
        }
    }

    bool operator==(const Hash128& other) const
    {
        return hashData.u64[0] == other.hashData.u64[0] && hashData.u64[1] == other.hashData.u64[1];
    }

    bool operator<(const Hash128& other) const
    {
        return hashData.u64[0] != other.hashData.u64[0] ? hashData.u64[0] < other.hashData.u64[0]
                                                        : hashData.u64[1] < other.hashData.u64[1];
    }
};

// 32 lowercase hex digits, two per byte in memory order.
EngineString Hash128ToString(const Hash128& hash);

// Feeds the bytes into the hash with SpookyHash, the current value being the seed.
void SpookyHashInto(const void* data, size_t length, Hash128& hash);

// Each byte as its high then its low nibble, lowercase.
EngineString BytesToHexString(const void* bytes, size_t count);

// Each pair of characters gives one byte, the first being the high nibble; characters are not
// validated. Stops at the end of the text and answers the number of bytes written.
size_t HexStringToBytes(const char* text, size_t count, void* bytes);
