// Writes a starting corpus for NavMeshTileFuzz with the tile writer: single tiles beside the base
// tile in each direction, two tiles at once, the other byte order, detail height profiles, holes,
// stacked floors, tiles without bounds trees and a tile of another set id over the base's cell.
//
// Usage: NavMeshTileSeeds DIRECTORY
#include "fuzz/NavMeshTileFuzzInput.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace VorlaNav;

namespace
{
bool WriteSeed(const std::string& directory, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = directory + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

std::vector<uint8_t> Tile(const NavWalkableLayout& layout, NavByteOrder order = NavByteOrder::Native)
{
    return writeNavTile(describeWalkableLayout(layout).tiles[0], order);
}

NavWalkableLayout At(int32_t x, int32_t y)
{
    NavWalkableLayout layout = NavMeshTileFuzzInput::BaseLayout();
    layout.cellX = x;
    layout.cellY = y;
    return layout;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    using NavMeshTileFuzzInput::Join;
    using NavMeshTileFuzzInput::kOtherOrder;
    using NavMeshTileFuzzInput::kTwoTiles;

    bool ok = true;
    ok &= WriteSeed(directory, "east", Join(0, Tile(At(1, 0)), nullptr));
    ok &= WriteSeed(directory, "north-west", Join(0, Tile(At(-1, 1)), nullptr));
    const std::vector<uint8_t> south = Tile(At(0, -1));
    const std::vector<uint8_t> west = Tile(At(-1, 0));
    ok &= WriteSeed(directory, "south-and-west", Join(kTwoTiles, south, &west));
    ok &= WriteSeed(directory, "other-order", Join(kOtherOrder, Tile(At(1, 0), NavByteOrder::Other), nullptr));
    const std::vector<uint8_t> otherSouth = Tile(At(0, -1), NavByteOrder::Other);
    const std::vector<uint8_t> otherWest = Tile(At(-1, 0), NavByteOrder::Other);
    ok &= WriteSeed(directory, "two-other-order", Join(kTwoTiles | kOtherOrder, otherSouth, &otherWest));

    NavWalkableLayout profiles = At(1, 0);
    profiles.edgeDetailPoints = 3;
    profiles.edgeBump = 0.2f;
    profiles.holes = {{4.9f, 0.9f, 6.1f, 3.1f}};
    ok &= WriteSeed(directory, "profiles-and-hole", Join(0, Tile(profiles), nullptr));

    NavWalkableLayout plain = At(0, 1);
    plain.boundsTrees = false;
    plain.squaresPerSide = 7;
    ok &= WriteSeed(directory, "no-bounds-tree", Join(0, Tile(plain), nullptr));

    // Another set id over the base's own cell, raised a storey, and a tile beside it.
    NavWalkableLayout upper = At(0, 0);
    upper.height = 3.0f;
    NavWalkableLayout upperEast = At(1, 0);
    upperEast.height = 3.0f;
    const std::vector<uint8_t> storey = Tile(upper);
    const std::vector<uint8_t> storeyEast = Tile(upperEast);
    ok &= WriteSeed(directory, "storey", Join(kTwoTiles, storeyEast, &storey));
    if (!ok)
    {
        std::fprintf(stderr, "NavMeshTileSeeds: cannot write into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
