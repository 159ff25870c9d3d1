// Writes a starting corpus for TerrainDataFuzz: small recipe terrains (levels 0 and 1, the second
// with every part filled) behind each of the four read modes, the swapped modes holding the bytes
// in the other byte order.
//
// Usage: TerrainDataSeeds DIRECTORY
#include "FuzzRecordStream.h"
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tools/databuilder/TerrainSamples.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& head, const std::vector<uint8_t>& body)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
                         std::fwrite(body.data(), 1, body.size(), file) == body.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    VorlaWind::InstallVorlaWind();
    RunInitCallbacks();
    StartEngineClasses();
    TerrainRecipe flat;
    flat.name = "Flat";
    flat.height = [](float u, float)
    {
        return u;
    };
    const TerrainRecipe recipes[2] = {flat, SmallTerrainRecipe()};
    bool ok = true;
    for (int r = 0; r < 2; ++r)
    {
        TerrainData* data = MakeTerrainData(recipes[r]);
        TypeTree tree;
        GenerateTypeTree(*data, "TerrainData", tree, 0);
        const std::vector<uint8_t> native = WrittenFuzzRecord(*data);
        std::vector<uint8_t> swapped = native;
        ok = SwapSerializedObjectBytes(tree, swapped) && ok;
        const std::string base = std::string(argv[1]) + "/terrain-" + std::to_string(r);
        // Modes 2 and 3 read a patch count byte (none) before the record.
        ok = WriteSeed(base + "-binary", {0}, native) && ok;
        ok = WriteSeed(base + "-swapped", {1}, swapped) && ok;
        ok = WriteSeed(base + "-checked", {2, 0}, native) && ok;
        ok = WriteSeed(base + "-checked-swapped", {3, 0}, swapped) && ok;
        DeleteObjectNow(data);
    }
    if (!ok)
    {
        std::fprintf(stderr, "TerrainDataSeeds: could not write the seeds\n");
        return 1;
    }
    return 0;
}
