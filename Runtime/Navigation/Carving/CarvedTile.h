#pragma once

// The rebuild of one baked tile with carve shapes cut out of it: a pure function of the baked blob,
// the shapes and three mesh parameters, safe on any thread. The result is a complete tile blob
// (navAlloc memory, the caller takes it) without a bounds tree, whose outer edges' border words are
// decided anew from the baked header's bounds.
#include "Runtime/Navigation/Carving/CarveShape.h"

#include <cstdint>

namespace VorlaNav
{
enum CarveTileStatus : int32_t
{
    kCarveTileChanged = 0,   // the blob is the new tile, or none when no polygon is left or memory ran out
    kCarveTileUnchanged = 1, // nothing to cut: the baked tile stands
    kCarveTileBadBlob = 2,   // the baked blob is not a tile of this format
};

// `shapes` are in the order the carving manager sorts them. The baked blob was validated when it was
// inserted; its size is not compared with its header. data and size are null and 0 unless a blob is made.
int32_t BuildCarvedTile(uint8_t*& data, int32_t& size, const uint8_t* baked, int32_t bakedSize, int32_t shapeCount,
                        const CarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize);
} // namespace VorlaNav
