// Writes a starting corpus for NavMeshDataRecordFuzz with the mesh data builder: binary records of
// data assets that load (tiles with an empty entry, automatic links, height meshes with and without
// node trees), one of another bake, one of tiles in the other byte order, and the area table.
//
// Usage: NavMeshDataRecordSeeds DIRECTORY
#include "FuzzRecordStream.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
bool WriteSeed(const std::string& directory, const char* name, uint8_t mode, const std::vector<uint8_t>& record)
{
    const std::string path = directory + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
    {
        return false;
    }
    const bool written =
        std::fputc(mode, out) != EOF && std::fwrite(record.data(), 1, record.size(), out) == record.size();
    return std::fclose(out) == 0 && written;
}

std::vector<uint8_t> AssetRecord(const NavMeshDataRecipe& recipe)
{
    NavMeshData* data = BuildNavMeshData(recipe, "Seed");
    std::vector<uint8_t> bytes = WrittenFuzzRecord(*data);
    DeleteObjectNow(data);
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    StartFuzzRecordEngine();
    const std::string directory = argv[1];
    bool ok = true;

    NavMeshDataRecipe tiles;
    tiles.layout.squaresPerSide = 2;
    tiles.layout.tilesX = 2;
    tiles.emptyEntries = {1};
    ok &= WriteSeed(directory, "tiles-and-empty-entry", 0, AssetRecord(tiles));

    NavMeshDataRecipe linked = tiles;
    linked.layout.links.push_back(VorlaNav::NavLayoutLink{{1, 0, 1}, {6, 0, 1}, true});
    linked.heightMesh = true;
    ok &= WriteSeed(directory, "links-and-height-tree", 0, AssetRecord(linked));

    NavMeshDataRecipe flat = tiles;
    flat.heightMesh = true;
    flat.heightMeshNodes = false;
    flat.heightmaps.push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>(0)});
    ok &= WriteSeed(directory, "height-triangles-and-heightmap", 0, AssetRecord(flat));

    NavMeshDataRecipe wider = tiles;
    wider.walkableRadius = 0.75f;
    ok &= WriteSeed(directory, "other-bake", 0, AssetRecord(wider));

    NavMeshDataRecipe foreign = tiles;
    foreign.order = VorlaNav::NavByteOrder::Other;
    ok &= WriteSeed(directory, "other-order-tiles", 0, AssetRecord(foreign));

    NavMeshAreas* areas = NewFuzzRecordObject<NavMeshAreas>(kMemBaseObject);
    areas->Reset();
    ok &= WriteSeed(directory, "areas", 8, WrittenFuzzRecord(*areas));
    DeleteObjectNow(areas);
    return ok ? 0 : 1;
}
