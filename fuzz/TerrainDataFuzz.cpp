// Terrain data from arbitrary bytes through the binary, byte-swapped and type-tree-checked reads
// (the checked read against a tree the input bends). Once a read is done, every array must match
// the sizes stored beside it, or its part must be empty; then the consistency check runs and the
// data is cloned (written and read back into a fresh object), which must give the same bytes.
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked of bytes in the other
// order), then for the checked reads the tree patches of FuzzTreePatch.h, then the record's bytes.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<TerrainData>("TerrainData", kMemDefault);
    return 0;
}

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "TerrainDataFuzz: %s\n", what);
    std::abort();
}

void CheckSizes(const TerrainData& data)
{
    const Heightmap& map = data.GetHeightmap();
    if (map.m_Width == 0 && map.m_Height == 0 && map.m_Levels == 0)
    {
        if (!map.m_Heights.empty() || !map.m_PrecomputedError.empty() || !map.m_MinMaxPatchHeights.empty())
        {
            Fail("an empty heightmap holds arrays");
        }
    }
    else
    {
        const int64_t side = Heightmap::SamplesPerSide(map.m_Levels);
        const int64_t patches = Heightmap::PatchCount(map.m_Levels);
        if (map.m_Levels < 0 || map.m_Levels > Heightmap::kMaxLevels || map.m_Width != side || map.m_Height != side ||
            int64_t(map.m_Heights.size()) != side * side || int64_t(map.m_PrecomputedError.size()) != patches ||
            int64_t(map.m_MinMaxPatchHeights.size()) != 2 * patches)
        {
            Fail("the heightmap's arrays do not match its size");
        }
    }
    const DetailDatabase& details = data.GetDetailDatabase();
    const int64_t count = details.m_PatchCount;
    if (count < 0 || int64_t(details.m_Patches.size()) != count * count)
    {
        Fail("the detail patches do not match their count");
    }
    const int64_t cells = int64_t(details.m_PatchSamples) * details.m_PatchSamples;
    for (const DetailPatch& patch : details.m_Patches)
    {
        if (details.m_PatchSamples < 1 || details.m_PatchSamples > DetailDatabase::kMaxPatchSamples ||
            int64_t(patch.numberOfObjects.size()) != int64_t(patch.layerIndices.size()) * cells)
        {
            Fail("a detail patch's counts do not match its layers");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t at = 1;
    TypeTree tree = FuzzRecordTree<TerrainData>();
    if ((mode & 3) >= 2)
    {
        ApplyFuzzTreePatches(tree, data, size, at);
    }
    FuzzRecordStream stream(data + at, size - at);
    TerrainData* terrain = NewFuzzRecordObject<TerrainData>(kMemDefault);
    ReadFuzzRecordEitherOrder(*terrain, mode, tree, "TerrainData", stream);
    CheckSizes(*terrain);
    terrain->CheckConsistency();
    CheckSizes(*terrain);

    const std::vector<uint8_t> written = WrittenFuzzRecord(*terrain);
    FuzzRecordStream copy(written.data(), written.size());
    TerrainData* clone = NewFuzzRecordObject<TerrainData>(kMemDefault);
    ReadFuzzBinary(*clone, copy);
    CheckSizes(*clone);
    if (WrittenFuzzRecord(*clone) != written)
    {
        Fail("the clone differs");
    }
    DeleteObjectNow(clone);
    DeleteObjectNow(terrain);
    return 0;
}
