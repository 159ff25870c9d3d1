#pragma once

#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstddef>
#include <cstdint>

// Which parts of a humanoid pose a layer writes, as 64 bits: bit n is bit (n mod 32) of word
// (n / 32), stored as "word0" and "word1".
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    bool operator==(const HumanPoseMask& other) const = default;

    static constexpr bool kStoredAsWords = true;
    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "HumanPoseMask"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
    }
};

static_assert(sizeof(HumanPoseMask) == 8);
