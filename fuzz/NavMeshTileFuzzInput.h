#pragma once

// The input of NavMeshTileFuzz: a mode byte (bit 0: two tiles, bit 1: the tiles are in the other
// byte order), for two tiles a little-endian uint32 length of the first, then the tile bytes. The
// mesh already holds the writer's tile at cell (0, 0) beside them.
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace NavMeshTileFuzzInput
{
constexpr uint8_t kTwoTiles = 1;
constexpr uint8_t kOtherOrder = 2;

struct Pieces
{
    uint8_t mode = 0;
    const uint8_t* tiles[2] = {nullptr, nullptr};
    size_t sizes[2] = {0, 0};
    int count = 0;
};

inline Pieces Split(const uint8_t* data, size_t size)
{
    Pieces pieces;
    if (size == 0)
    {
        return pieces;
    }
    pieces.mode = data[0];
    ++data;
    --size;
    if ((pieces.mode & kTwoTiles) && size >= 4)
    {
        uint32_t first = 0;
        memcpy(&first, data, 4);
        data += 4;
        size -= 4;
        const size_t firstSize = first < size ? first : size;
        pieces.tiles[0] = data;
        pieces.sizes[0] = firstSize;
        pieces.tiles[1] = data + firstSize;
        pieces.sizes[1] = size - firstSize;
        pieces.count = 2;
        return pieces;
    }
    pieces.tiles[0] = data;
    pieces.sizes[0] = size;
    pieces.count = 1;
    return pieces;
}

inline std::vector<uint8_t> Join(uint8_t mode, const std::vector<uint8_t>& first, const std::vector<uint8_t>* second)
{
    std::vector<uint8_t> out{mode};
    if (second != nullptr)
    {
        const uint32_t length = uint32_t(first.size());
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    }
    out.insert(out.end(), first.begin(), first.end());
    if (second != nullptr)
    {
        out.insert(out.end(), second->begin(), second->end());
    }
    return out;
}

inline constexpr float kTileSize = 4.0f;

// The tile that is always in the mesh: cell (0, 0), 4 x 4 squares.
inline VorlaNav::NavWalkableLayout BaseLayout()
{
    VorlaNav::NavWalkableLayout layout;
    layout.tileSize = kTileSize;
    layout.squaresPerSide = 4;
    return layout;
}
} // namespace NavMeshTileFuzzInput
