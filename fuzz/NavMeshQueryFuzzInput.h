#pragma once

// The input of NavMeshQueryFuzz: a byte choosing the main pool's size, a little-endian uint32
// length and that many bytes of a tile for insertTile (refused tiles are left out), then the
// operations, read as bytes until they run out (missing bytes read as 0). The mesh always holds
// the writer's tiles of Layout() and its off-mesh entry.
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace NavMeshQueryFuzzInput
{
inline constexpr float kTileSize = 4.0f;

enum Operation : uint8_t
{
    kSetFilter,
    kBegin,
    kStep,
    kEraseTile,
    kEnd,
    kTake,
    kCast,
    kSlide,
    kNeighbourhood,
    kOperationCount
};

// Cells (0, 0) to (1, 1), 4 x 4 squares a tile, a hole in (1, 0), a raised (0, 1) and an entry from
// (0, 0) to (1, 1).
inline VorlaNav::NavWalkableLayout Layout()
{
    VorlaNav::NavWalkableLayout layout;
    layout.tilesX = 2;
    layout.tilesY = 2;
    layout.tileSize = kTileSize;
    layout.squaresPerSide = 4;
    layout.holes = {{5, 1, 7, 3}};
    layout.tileHeights = {{0, 1, 0.3f}};
    layout.links = {{{1.5f, 0, 1.5f}, {6.5f, 0, 6.5f}, true}};
    return layout;
}

struct Pieces
{
    uint8_t poolChoice = 0;
    const uint8_t* tile = nullptr;
    size_t tileSize = 0;
    const uint8_t* operations = nullptr;
    size_t operationsSize = 0;
};

inline Pieces Split(const uint8_t* data, size_t size)
{
    Pieces pieces;
    if (size == 0)
    {
        return pieces;
    }
    pieces.poolChoice = data[0];
    ++data;
    --size;
    uint32_t length = 0;
    if (size >= 4)
    {
        memcpy(&length, data, 4);
        data += 4;
        size -= 4;
    }
    pieces.tile = data;
    pieces.tileSize = length < size ? length : size;
    pieces.operations = data + pieces.tileSize;
    pieces.operationsSize = size - pieces.tileSize;
    return pieces;
}

inline std::vector<uint8_t> Join(uint8_t poolChoice, const std::vector<uint8_t>& tile,
                                 const std::vector<uint8_t>& operations)
{
    std::vector<uint8_t> out{poolChoice};
    const uint32_t length = uint32_t(tile.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    out.insert(out.end(), tile.begin(), tile.end());
    out.insert(out.end(), operations.begin(), operations.end());
    return out;
}
} // namespace NavMeshQueryFuzzInput
