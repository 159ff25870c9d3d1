// Tile rebuilds with carve shapes cut out of them: a writer tile (1 to 4 squares a side, optional
// raised edge detail, holes), the same tile with fuzzed bytes written over it, or raw fuzzed bytes,
// each kept only when the mesh accepts it; then up to 8 shapes of kinds 0, 1 and others with finite
// values in a bounded range and fuzzed agent sizes, through BuildCarvedTile. The baked blob sits in a
// block of exactly its size, so a read past it is caught; every blob the rebuild makes must have the
// exact size of its counts, pass the mesh's checks and insert.
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "fuzz/FuzzInput.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace VorlaNav;

namespace
{
constexpr uint8_t kWriterTile = 1;
constexpr uint8_t kOverwrite = 2;

void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

float ReadRange(FuzzInput& in, float lo, float hi)
{
    return lo + (hi - lo) * float(in.Read(2)) / 65535.0f;
}

NavMeshParams Params(float tileSize, float height, float radius)
{
    NavMeshParams params;
    params.tileSize = tileSize;
    params.walkableHeight = height;
    params.walkableRadius = radius;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.3f;
    return params;
}

// Whether a mesh of these parameters takes the blob as it is.
bool Accepted(const std::vector<uint8_t>& blob, const NavMeshParams& params)
{
    dtNavMesh* mesh = createNavMesh();
    Check(mesh != nullptr);
    Check(initialize(*mesh, params) == StatusSucceeded);
    std::vector<uint8_t> copy(blob);
    const bool accepted = insertTile(*mesh, copy.data(), int32_t(copy.size()), 0, 0, nullptr) == StatusSucceeded;
    destroyNavMesh(mesh);
    return accepted;
}

std::vector<uint8_t> WriterTile(FuzzInput& in, float tileSize)
{
    NavWalkableLayout layout;
    layout.tileSize = tileSize;
    layout.squaresPerSide = 1 + int(in.Read(1) % 4);
    layout.edgeDetailPoints = int(in.Read(1) % 3);
    layout.edgeBump = ReadRange(in, -0.5f, 0.5f);
    layout.height = ReadRange(in, -2.0f, 2.0f);
    layout.boundsTrees = (in.Read(1) & 1) != 0;
    if ((in.Read(1) & 1) != 0)
    {
        const float x = ReadRange(in, 0, tileSize), z = ReadRange(in, 0, tileSize);
        layout.holes.push_back({x, z, x + ReadRange(in, 0, tileSize), z + ReadRange(in, 0, tileSize)});
    }
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    return tiles.tiles.empty() ? std::vector<uint8_t>() : writeNavTile(tiles.tiles[0]);
}

CarveShape ReadShape(FuzzInput& in, float tileSize)
{
    CarveShape shape;
    const uint32_t kind = in.Read(1);
    shape.kind = kind < 200 ? int32_t(kind % 2) : int32_t(kind);
    const float reach = tileSize * 0.5f;
    shape.position = Vector3f(ReadRange(in, -reach, tileSize + reach), ReadRange(in, -4, 4),
                              ReadRange(in, -reach, tileSize + reach));
    shape.extents = Vector3f(ReadRange(in, 0, reach), ReadRange(in, 0, 4), ReadRange(in, 0, reach));
    // A turn about y, then a tilt about x.
    const float yaw = ReadRange(in, -3.2f, 3.2f), tilt = ReadRange(in, -1.6f, 1.6f);
    const float cy = std::cos(yaw), sy = std::sin(yaw), ct = std::cos(tilt), st = std::sin(tilt);
    shape.xAxis = Vector3f(cy, 0, sy);
    shape.yAxis = Vector3f(-sy * st, ct, cy * st);
    shape.zAxis = Vector3f(-sy * ct, -st, cy * ct);
    Vector3f half;
    for (int k = 0; k < 3; ++k)
    {
        half[k] = std::fabs(shape.xAxis[k]) * shape.extents.x + std::fabs(shape.yAxis[k]) * shape.extents.y +
                  std::fabs(shape.zAxis[k]) * shape.extents.z;
    }
    shape.bounds = MinMaxAABB(shape.position - half, shape.position + half);
    return shape;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t mode = uint8_t(in.Read(1));
    const float tileSize = ReadRange(in, 1.0f, 64.0f);
    const float height = ReadRange(in, 0.0f, 4.0f);
    const float radius = ReadRange(in, 0.0f, 2.0f);
    std::vector<CarveShape> shapes(in.Read(1) % 9);
    for (CarveShape& shape : shapes)
    {
        shape = ReadShape(in, tileSize);
    }

    std::vector<uint8_t> baked;
    if ((mode & kWriterTile) != 0)
    {
        baked = WriterTile(in, tileSize);
        if ((mode & kOverwrite) != 0 && !baked.empty())
        {
            for (uint32_t count = in.Read(1) % 16; count > 0; --count)
            {
                const uint32_t at = in.Read(3) % uint32_t(baked.size());
                baked[at] = uint8_t(in.Read(1));
            }
        }
    }
    else
    {
        size_t rest = 0;
        const uint8_t* bytes = in.Rest(rest);
        baked.assign(bytes, bytes + rest);
    }
    const NavMeshParams params = Params(tileSize, height, radius);
    if (baked.size() < sizeof(TileBlobHeader) || !Accepted(baked, params))
    {
        return 0;
    }

    uint8_t* carved = nullptr;
    int32_t carvedSize = -1;
    const int32_t status = BuildCarvedTile(carved, carvedSize, baked.data(), int32_t(baked.size()),
                                           int32_t(shapes.size()), shapes.data(), height, radius, tileSize);
    Check(status == kCarveTileChanged || status == kCarveTileUnchanged || status == kCarveTileBadBlob);
    Check(status == kCarveTileChanged || (carved == nullptr && carvedSize == 0));
    if (carved == nullptr)
    {
        Check(carvedSize == 0);
        return 0;
    }
    Check(carvedSize >= int32_t(sizeof(TileBlobHeader)));
    TileBlobHeader header;
    std::memcpy(&header, carved, sizeof(header));
    Check(tileBlobSize(header) == carvedSize && header.boundsNodeCount == 0);
    dtMeshTile tile{};
    pointTileIntoBlob(tile, carved);
    Check(validTileBlob(tile));

    dtNavMesh* mesh = createNavMesh();
    Check(mesh != nullptr);
    Check(initialize(*mesh, params) == StatusSucceeded);
    Check(insertTile(*mesh, carved, carvedSize, kTileOwnsData, 0, nullptr) == StatusSucceeded);
    destroyNavMesh(mesh);
    return 0;
}
