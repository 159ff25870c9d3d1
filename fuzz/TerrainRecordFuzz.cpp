// Terrain and tree components from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads (the checked read against a tree the input bends, old versions
// included), then what the terrain does with its stored values: the lightmap setters and the
// dynamic scale-offset, the shader set of its material type and its bounds. Last a tree database
// whose prototype count, run-time prototypes and placed trees come from the rest of the input is
// checked and every kept tree placed; every kept tree must name a prototype that exists.
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked of bytes in the other
// order; bit 2: a tree rather than a terrain), then the tree patches of FuzzTreePatch.h, then the
// record's bytes, which the tree database reads again from their start: a prototype count byte, a
// run-time prototype count byte, one kind byte per run-time prototype, then 36-byte placed trees.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Terrain>("Terrain", kMemDefault);
    GenerateFuzzRecordTree<Tree>("Tree", kMemDefault);
    return 0;
}

namespace
{
void UseTerrain(Terrain& terrain)
{
    volatile float sink = 0.0f;
    const int32_t stored = terrain.m_LightmapIndex;
    terrain.SetLightmapIndex(stored == Terrain::kNoLightmap ? -1 : stored, 0);
    terrain.ShiftLightmapIndex(int32_t(terrain.m_LightmapIndexDynamic) - 40000);
    terrain.SetLightmapIndex(int32_t(terrain.m_MaterialType), 1);
    for (int32_t which : {0, 1})
    {
        const Vector4f v = terrain.GetLightmapScaleOffset(which);
        sink = sink + v.x + v.w;
    }
    const char* const* shaders = Terrain::GetShaderSet(terrain.m_MaterialType);
    for (int i = 0; i < 3; ++i)
    {
        if (shaders[i] == nullptr || shaders[i][0] == '\0')
        {
            std::abort();
        }
    }
    const AABB bounds = terrain.GetWorldBounds();
    sink = sink + bounds.m_Center.x + bounds.m_Extent.y;
    terrain.OnTerrainChanged(terrain.m_HeightmapMaximumLOD);
    terrain.ApplyPendingChanges();
    if (terrain.pendingChanges != 0 || !terrain.cameraRenderers.empty())
    {
        std::abort();
    }
}

void UseTrees(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return;
    }
    TerrainData* owner = NewFuzzRecordObject<TerrainData>(kMemDefault);
    TreeDatabase& trees = owner->GetTreeDatabase();
    trees.m_TreePrototypes.resize(data[0] % 16);
    const size_t runtime = std::min<size_t>(data[1] % 16, size - 2);
    trees.m_Prototypes.resize(runtime);
    for (size_t i = 0; i < runtime; ++i)
    {
        trees.m_Prototypes[i].kind = data[2 + i] % 3;
    }
    size_t at = 2 + runtime;
    for (; at + 36 <= size && trees.m_Instances.size() < 256; at += 36)
    {
        TreeInstance tree;
        std::memcpy(&tree, data + at, 36);
        trees.m_Instances.push_back(tree);
    }
    trees.ValidateTrees();
    volatile float sink = 0.0f;
    for (const TreeInstance& tree : trees.m_Instances)
    {
        if (tree.index < 0 || size_t(tree.index) >= trees.m_TreePrototypes.size())
        {
            std::abort();
        }
        for (float component : {tree.position.x, tree.position.y, tree.position.z})
        {
            if (!(component >= 0.0f && component <= 1.0f))
            {
                std::abort();
            }
        }
        if (const TreeDatabase::Prototype* prototype = trees.FindPrototype(tree))
        {
            const Matrix4x4f matrix = GetTreeInstanceMatrix(*prototype, Vector3f(1.0f, 2.0f, 3.0f), tree);
            sink = sink + matrix.Get(0, 0) + matrix.Get(1, 3);
        }
    }
    DeleteObjectNow(owner);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const bool tree = (mode & 4) != 0;
    size_t at = 1;
    TypeTree typeTree = tree ? FuzzRecordTree<Tree>() : FuzzRecordTree<Terrain>();
    if ((mode & 3) >= 2)
    {
        ApplyFuzzTreePatches(typeTree, data, size, at);
    }
    FuzzRecordStream stream(data + at, size - at);
    if (tree)
    {
        Tree* component = NewFuzzRecordObject<Tree>(kMemDefault);
        ReadFuzzRecordEitherOrder(*component, mode, typeTree, "Tree", stream);
        DeleteObjectNow(component);
    }
    else
    {
        Terrain* terrain = NewFuzzRecordObject<Terrain>(kMemDefault);
        ReadFuzzRecordEitherOrder(*terrain, mode, typeTree, "Terrain", stream);
        UseTerrain(*terrain);
        DeleteObjectNow(terrain);
    }
    UseTrees(data + at, size - at);
    return 0;
}
