#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

#include <cstddef>
#include <cstdint>

// Robert Jenkins' 32-bit integer hash, for the hash tables keyed by instance id: ids step by 2, so
// the identity would leave half the buckets empty.
struct InstanceIDHash
{
    size_t operator()(InstanceID id) const
    {
        uint32_t a = static_cast<uint32_t>(id);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};
