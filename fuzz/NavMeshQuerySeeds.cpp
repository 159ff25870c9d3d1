// Writes a starting corpus for NavMeshQueryFuzz: each operation on the writer's tiles, a full
// search taken and straightened, a search with its end tile erased between steps, a small pool,
// and a fuzzed tile beside the layout that insertTile accepts.
//
// Usage: NavMeshQuerySeeds DIRECTORY
#include "fuzz/NavMeshQueryFuzzInput.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace VorlaNav;
using namespace NavMeshQueryFuzzInput;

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

// A point's bytes: x and z map 0-255 onto -2 to 14, y onto -1 to 2.
std::vector<uint8_t> Point(float x, float y, float z)
{
    auto byte = [](float v, float lo, float span)
    {
        return uint8_t((v - lo) / span * 255.0f + 0.5f);
    };
    return {byte(x, -2.0f, 16.0f), byte(y, -1.0f, 3.0f), byte(z, -2.0f, 16.0f)};
}

// Begin from (0.5, 0.5) to the far corner with small boxes.
std::vector<uint8_t> Begin(float x0, float z0, float x1, float z1)
{
    std::vector<uint8_t> ops{kBegin};
    for (const std::vector<uint8_t>& part :
         {Point(x0, 0, z0), std::vector<uint8_t>{2, 2}, Point(x1, 0, z1), std::vector<uint8_t>{2, 2}})
    {
        ops.insert(ops.end(), part.begin(), part.end());
    }
    return ops;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts)
    {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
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
    const std::vector<uint8_t> none;
    const std::vector<uint8_t> search = Begin(0.5f, 0.5f, 7.5f, 7.5f);
    const std::vector<uint8_t> locals =
        Concat({Point(7, 0, 1), {12}, {kSlide}, Point(6, 0, 6), {12}, {kNeighbourhood, 12, 40, 20, 1}});

    bool ok = true;
    ok &= WriteSeed(directory, "search-take-straighten",
                    Join(3, none, Concat({search, {kStep, 255, kEnd, 0, kTake, 64, 15}})));
    ok &= WriteSeed(directory, "erase-between-steps",
                    Join(2, none, Concat({search, {kStep, 3, kEraseTile, 3, kStep, 50, kEnd, 0, kTake, 10, 8}})));
    ok &= WriteSeed(
        directory, "small-pool-from-path",
        Join(0, none, Concat({search, {kStep, 255, kEnd, 0, kTake, 64, 4}, search, {kStep, 2, kEnd, 1, kTake, 3, 3}})));
    ok &= WriteSeed(directory, "filters-and-locals",
                    Join(2, none,
                         Concat({{kSetFilter, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xA0, 0xC0},
                                 search,
                                 {kCast},
                                 locals,
                                 {kEraseTile, 0},
                                 {kCast},
                                 locals})));

    // A tile the layout does not have, at cell (2, 0), raised a little and with detail profiles.
    NavWalkableLayout extra;
    extra.cellX = 2;
    extra.tileSize = kTileSize;
    extra.squaresPerSide = 4;
    extra.edgeDetailPoints = 2;
    extra.edgeBump = 0.1f;
    const std::vector<uint8_t> tile = writeNavTile(describeWalkableLayout(extra).tiles[0]);
    ok &= WriteSeed(directory, "extra-tile",
                    Join(3, tile, Concat({Begin(0.5f, 0.5f, 10.5f, 1.5f), {kStep, 255, kEnd, 0, kTake, 64, 15}})));
    if (!ok)
    {
        std::fprintf(stderr, "NavMeshQuerySeeds: cannot write into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
