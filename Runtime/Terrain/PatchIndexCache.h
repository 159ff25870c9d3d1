#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

// The triangulations of a terrain patch's 17 x 17 vertex grid, vertex 17 a + b at step a along x and
// b along z, one per edge mask. A set mask bit keeps that side at full resolution; a clear one
// stitches it to a neighbour one level coarser, using only its even vertices. Bit 0 is the side
// a = 0, bit 1 a = 16, bit 2 b = 16, bit 3 b = 0.
struct PatchIndexCache
{
    static constexpr int32_t kMaskCount = 16;

    struct Entry
    {
        // Built on first request; a mask whose list does not make one strip keeps no indices.
        bool built = false;
        uint32_t count = 0;
        dynamic_array<uint16_t> strip{kMemTerrain};
    };

    Entry entries[kMaskCount];
};

// The strip of a mask's triangles (only its low four bits count), built on first request and shared
// by every terrain until shut-down; `count` is its length. Null with count 0 outside the start-up
// callbacks, and for a mask whose triangles do not make one strip: such a patch draws nothing.
const uint16_t* GetPatchIndexStrip(uint32_t edgeMask, uint32_t& count);
