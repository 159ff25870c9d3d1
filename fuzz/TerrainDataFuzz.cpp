// Terrain data from arbitrary bytes through the binary, byte-swapped and type-tree-checked reads
// (the checked read against a tree the input bends). Once a read is done, every array must match
// the sizes stored beside it, or its part must be empty; then the consistency check runs and the
// data is cloned (written and read back into a fresh object), which must give the same bytes. The
// heightmap read is asked for heights, normals, every patch's bounds and error and two patches'
// vertices; a heightmap renderer builds its patch tree over it and looks up every patch's four side
// neighbours (nothing is drawn). The splat resolutions must be refused or bounded; when
// both are at most 64 the combined weights and both base maps are built (the references resolve to
// nothing, so every layer is white). The tree partition is built over the read trees and walked
// once from a fixed camera. The detail prototypes are prepared and the first 16 detail
// patches built in the three modes, within the vertex budget.
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked of bytes in the other
// order), then for the checked reads the tree patches of FuzzTreePatch.h, then the record's bytes.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Trees/TreeBillboardQuads.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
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

void CheckSplats(SplatDatabase& splats)
{
    const int64_t alpha = splats.m_AlphamapResolution;
    const int64_t base = splats.m_BaseMapResolution;
    const bool refused = splats.DescribeResolutionFault() != nullptr;
    const bool bounded = alpha >= 1 && alpha <= SplatDatabase::kMaxResolution && base >= 1 &&
                         base <= SplatDatabase::kMaxResolution &&
                         int64_t(splats.m_Splats.size()) * alpha * alpha <= SplatDatabase::kMaxCombinedWeightBytes;
    if (refused == bounded)
    {
        Fail("the resolution check disagrees with its bounds");
    }
    if (alpha > 64 || base > 64)
    {
        return;
    }
    std::vector<uint8_t> weights;
    const bool combined = splats.GetAlphamaps(weights, true);
    if (combined != bounded || weights.size() != (bounded ? splats.m_Splats.size() * size_t(alpha * alpha) : 0))
    {
        Fail("the combined weights do not match the resolution");
    }
    if (splats.RecalculateBasemap(false) != bounded || (splats.GetBasemap() != nullptr) != bounded)
    {
        Fail("a base map was built for refused resolutions, or none for usable ones");
    }
}

// Every question the heightmap answers, at its corners, its centre and outside, over every patch;
// the sanitizers catch a read outside the arrays.
void AskHeightmap(const Heightmap& map)
{
    float sink = 0.0f;
    for (const auto& [u, v] : {std::pair{0.0f, 0.0f},
                               {1.0f, 1.0f},
                               {0.0f, 1.0f},
                               {0.5f, 0.5f},
                               {-0.5f, 2.0f},
                               {1e30f, -1e30f},
                               {std::nanf(""), 0.25f}})
    {
        sink += map.GetInterpolatedHeight(u, v);
        const Vector3f normal = map.GetInterpolatedNormal(u, v);
        sink += normal.x + normal.y + normal.z;
    }
    for (const auto& [i, j] : {std::pair{0, 0}, {-1, -1}, {map.m_Width, map.m_Height}, {map.m_Width / 2, 3}})
    {
        sink += map.GetHeight(i, j).first;
        const Vector3f normal = map.ComputeNormalWithNeighbours(i, j, nullptr);
        sink += normal.x;
    }
    for (int32_t level = -1; level <= map.m_Levels + 1; ++level)
    {
        const int32_t side = level >= 0 && level <= map.m_Levels ? 1 << (map.m_Levels - level) : 1;
        for (int32_t y = 0; y <= side; ++y)
        {
            for (int32_t x = 0; x <= side; ++x)
            {
                sink += map.GetPatchError(x, y, level) + map.GetPatchBounds(x, y, level).m_Extent.y;
            }
        }
    }
    std::vector<float> vertices(17 * 17 * 8);
    const HeightmapVertexStream positions{vertices.data(), 32};
    const HeightmapVertexStream normals{vertices.data() + 3, 32};
    const HeightmapVertexStream uvs{vertices.data() + 6, 32};
    map.FillPatchVertices(positions, normals, uvs, 0, 0, map.m_Levels, nullptr);
    const int32_t last = map.m_Levels >= 0 && map.m_Levels <= Heightmap::kMaxLevels ? (1 << map.m_Levels) - 1 : 0;
    map.FillPatchVertices(positions, normals, uvs, last, 0, 0, nullptr);
    volatile float keep = sink + vertices[17 * 17 * 8 - 1];
    (void)keep;
}

// The renderer's tree over the heightmap; every look-up past a side must land in the patch array
// or give none.
void AskRenderer(TerrainData& data)
{
    HeightmapRenderer renderer(&data, Vector3f(1.0f, 2.0f, 3.0f));
    renderer.RebuildPatches();
    const dynamic_array<HeightmapPatch>& patches = renderer.GetPatches();
    if (!patches.empty() && int64_t(patches.size()) != Heightmap::PatchCount(renderer.GetLevels()))
    {
        Fail("the patch tree does not match its levels");
    }
    for (const HeightmapPatch& patch : patches)
    {
        for (const auto& [dx, dz] : {std::pair{-1, 0}, {1, 0}, {0, 1}, {0, -1}})
        {
            const HeightmapPatch* found = renderer.FindPatch(patch.x + dx, patch.z + dz, patch.level);
            if (found != nullptr && (found < patches.data() || found >= patches.data() + patches.size()))
            {
                Fail("a neighbour look-up left the patch array");
            }
        }
    }
}

// The detail work over what was read: layers past the prototypes go, prototypes are prepared (the
// fuzzed references resolve to nothing) and the first 16 patches are built in every mode, never
// over the vertex budget.
void BuildDetails(TerrainData& data)
{
    DetailDatabase& details = data.GetDetailDatabase();
    details.RemoveInvalidLayers();
    details.RefreshPrototypes();
    const Vector3f size = data.GetHeightmap().GetSize();
    const int32_t side = std::max(details.m_PatchCount, 0);
    int built = 0;
    for (int32_t pz = 0; pz < side && built < 16; ++pz)
    {
        for (int32_t px = 0; px < side && built < 16; ++px, ++built)
        {
            for (int32_t mode = 0; mode < 3; ++mode)
            {
                Mesh* mesh = details.BuildPatchMesh(px, pz, mode, size, 1.0f);
                if (mesh == nullptr)
                {
                    continue;
                }
                if (mesh->GetVertexCount() == 0 || mesh->GetVertexCount() > uint32_t(DetailDatabase::kMaxPatchVertices))
                {
                    Fail("a patch mesh is empty or over the vertex budget");
                }
                DeleteObjectNow(mesh);
            }
        }
    }
}

// The tree partition and one walk from a fixed camera over the read trees, before the consistency
// check, with every run-time prototype a mesh tree of a fixed box (fuzzed prefabs resolve to
// nothing); then the billboard quads of what the walk chose. Stored positions and prototype indices
// are whatever the input holds.
void CullTrees(TerrainData& data)
{
    TreeDatabase& trees = data.GetTreeDatabase();
    if (trees.m_TreePrototypes.empty())
    {
        return;
    }
    trees.m_Prototypes.clear();
    trees.m_Prototypes.resize(trees.m_TreePrototypes.size());
    for (TreeDatabase::Prototype& prototype : trees.m_Prototypes)
    {
        prototype.kind = TreeDatabase::Prototype::kMeshTree;
        prototype.bounds = AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
    }
    const Vector3f size = data.GetHeightmap().GetSize();
    const Vector3f position(1.0f, 2.0f, 3.0f);
    std::unique_ptr<TreeBinaryTreeNode> root = BuildTreeBinaryTree(trees, position, size, 500);
    const Plane frustum[6] = {Plane(1, 0, 0, 1e6f),  Plane(-1, 0, 0, 1e6f), Plane(0, 1, 0, 1e6f),
                              Plane(0, -1, 0, 1e6f), Plane(0, 0, 1, 1e6f),  Plane(0, 0, -1, 1e6f)};
    TreeCullParameters parameters;
    parameters.frustum = frustum;
    parameters.fadeEndSquared = 50.0f * 50.0f;
    parameters.treeDistanceSquared = 5000.0f * 5000.0f;
    parameters.cameraPosition = Vector3f(size.x * 0.5f, 10.0f, size.z * 0.5f);
    parameters.terrainPosition = position;
    parameters.terrainSize = size;
    TreeCullLists lists;
    CullTreeNode(root.get(), parameters, lists);
    SortTreesByDistance(trees, lists.singleBillboards);
    for (const std::vector<int64_t>* list : {&lists.meshTrees, &lists.singleBillboards})
    {
        for (int64_t index : *list)
        {
            if (index < 0 || size_t(index) >= trees.m_Instances.size() ||
                trees.FindPrototype(trees.m_Instances[size_t(index)]) == nullptr)
            {
                Fail("the tree walk chose a tree outside the instances or prototypes");
            }
        }
    }
    std::vector<TreeBillboardVertex> vertices;
    std::vector<uint16_t> indices;
    AABB bounds;
    const std::span<const int64_t> singles(lists.singleBillboards);
    for (size_t first = 0; first < singles.size(); first += kMaxTreesPerBillboardMesh)
    {
        const size_t count = std::min(kMaxTreesPerBillboardMesh, singles.size() - first);
        BuildTreeBillboardQuads(trees, singles.subspan(first, count), {}, position, size, vertices, bounds);
        BuildTreeBillboardIndices(count, {}, indices);
    }
    for (const TreeBinaryTreeNode* leaf : lists.batches)
    {
        const size_t count = std::min(kMaxTreesPerBillboardMesh, leaf->trees.size());
        BuildTreeBillboardQuads(trees, std::span<const int64_t>(leaf->trees).first(count), {}, position, size, vertices,
                                bounds);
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
    AskHeightmap(terrain->GetHeightmap());
    AskRenderer(*terrain);
    CheckSplats(terrain->GetSplatDatabase());
    CullTrees(*terrain);
    terrain->CheckConsistency();
    CheckSizes(*terrain);
    BuildDetails(*terrain);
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
