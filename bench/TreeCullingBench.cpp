// 100,000 mesh trees over a 2 km terrain, culled from 8 cameras in turn (each seeing about a tenth
// of the terrain: a 60-degree view out to a tree distance of 900 m, fade end 100 m) through the
// tree partition (500 trees a leaf) into the mesh-tree, single-billboard and batch lists, then the
// single billboards sorted back to front; against a linear pass over every instance in the same run
// with the same distance and frustum tests, the same lists (every far visible tree a single
// billboard) and the same sort. Aim: at least 5 times faster than the linear pass.
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int kTreeCount = 100000;
constexpr int kCameraCount = 8;
constexpr float kTreeDistance = 900.0f;
constexpr float kFadeEnd = 100.0f;
const Vector3f kTerrainPosition(0.0f, 0.0f, 0.0f);
const Vector3f kTerrainSize(2000.0f, 200.0f, 2000.0f);

struct Forest
{
    TreeDatabase database{nullptr};
    std::unique_ptr<TreeBinaryTreeNode> root;
    Plane frusta[kCameraCount][6];
    Vector3f cameras[kCameraCount];

    Forest()
    {
        database.m_Prototypes.resize(1);
        database.m_Prototypes[0].kind = TreeDatabase::Prototype::kMeshTree;
        database.m_Prototypes[0].bounds = AABB(Vector3f(0.0f, 4.0f, 0.0f), Vector3f(2.0f, 4.0f, 2.0f));
        RandomGenerator random(1234);
        for (int i = 0; i < kTreeCount; ++i)
        {
            TreeInstance tree;
            tree.position = Vector3f(random.GetFloat(), 0.1f * random.GetFloat(), random.GetFloat());
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            database.m_Instances.push_back(tree);
        }
        root = BuildTreeBinaryTree(database, kTerrainPosition, kTerrainSize, 500);
        for (int c = 0; c < kCameraCount; ++c)
        {
            const float angle = float(c) * 2.0f * std::numbers::pi_v<float> / float(kCameraCount);
            cameras[c] = Vector3f(1000.0f + 600.0f * std::cos(angle), 30.0f, 1000.0f + 600.0f * std::sin(angle));
            // Looking towards the terrain's middle.
            MakeFrustum(cameras[c], angle + std::numbers::pi_v<float>, frusta[c]);
        }
    }

    // A 60-degree view each way, level, from `eye` towards yaw `yaw` (radians, from +x towards +z).
    static void MakeFrustum(const Vector3f& eye, float yaw, Plane planes[6])
    {
        const float half = std::numbers::pi_v<float> / 6.0f;
        const Vector3f forward(std::cos(yaw), 0.0f, std::sin(yaw));
        const auto side = [&](float turn, float sign)
        {
            // The inward normal of a vertical plane turned by `turn` from the view direction.
            const Vector3f n(-std::sin(yaw + turn) * sign, 0.0f, std::cos(yaw + turn) * sign);
            return Plane(n, -Dot(n, eye));
        };
        planes[0] = side(half, -1.0f);
        planes[1] = side(-half, 1.0f);
        const Vector3f up(-forward.x * std::sin(half), std::cos(half), -forward.z * std::sin(half));
        const Vector3f down(-forward.x * std::sin(half), -std::cos(half), -forward.z * std::sin(half));
        planes[2] = Plane(-1.0f * up, Dot(up, eye));
        planes[3] = Plane(-1.0f * down, Dot(down, eye));
        planes[4] = Plane(forward, -Dot(forward, eye) - 0.3f);
        planes[5] = Plane(-1.0f * forward, Dot(forward, eye) + 2000.0f);
    }
};

Forest& GetForest()
{
    static Forest forest;
    return forest;
}

void BM_TreePartitionCull(benchmark::State& state)
{
    Forest& forest = GetForest();
    TreeCullLists lists;
    int camera = 0;
    size_t drawn = 0;
    for (auto _ : state)
    {
        lists.meshTrees.clear();
        lists.singleBillboards.clear();
        lists.batches.clear();
        TreeCullParameters parameters;
        parameters.frustum = forest.frusta[camera];
        parameters.cameraPosition = forest.cameras[camera];
        parameters.fadeEndSquared = kFadeEnd * kFadeEnd;
        parameters.treeDistanceSquared = kTreeDistance * kTreeDistance;
        parameters.terrainPosition = kTerrainPosition;
        parameters.terrainSize = kTerrainSize;
        CullTreeNode(forest.root.get(), parameters, lists);
        SortTreesByDistance(forest.database, lists.singleBillboards);
        for (TreeBinaryTreeNode* leaf : lists.batches)
        {
            drawn += leaf->trees.size();
        }
        drawn += lists.meshTrees.size() + lists.singleBillboards.size();
        benchmark::DoNotOptimize(lists.batches.data());
        camera = (camera + 1) % kCameraCount;
    }
    state.counters["trees drawn"] = double(drawn) / double(state.iterations());
}

void BM_LinearCull(benchmark::State& state)
{
    Forest& forest = GetForest();
    const TreeDatabase::Prototype& prototype = forest.database.m_Prototypes[0];
    std::vector<int64_t> meshTrees;
    std::vector<int64_t> billboards;
    int camera = 0;
    size_t drawn = 0;
    for (auto _ : state)
    {
        meshTrees.clear();
        billboards.clear();
        const Vector3f& eye = forest.cameras[camera];
        const float fadeEndSquared = kFadeEnd * kFadeEnd;
        const float treeDistanceSquared = kTreeDistance * kTreeDistance;
        auto& instances = forest.database.m_Instances;
        for (size_t i = 0; i < instances.size(); ++i)
        {
            TreeInstance& tree = instances[i];
            const Vector3f world = GetTreeWorldPosition(tree, kTerrainPosition, kTerrainSize);
            const float dx = world.x - eye.x;
            const float dz = world.z - eye.z;
            const float distance = dx * dx + dz * dz;
            tree.sortDistance = distance;
            if (!(distance < treeDistanceSquared))
            {
                continue;
            }
            if (distance < fadeEndSquared)
            {
                meshTrees.push_back(int64_t(i));
                continue;
            }
            const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
            const AABB box(world + Scale(scale, prototype.bounds.m_Center), Scale(scale, prototype.bounds.m_Extent));
            if (IntersectAABBFrustum(box, forest.frusta[camera]))
            {
                billboards.push_back(int64_t(i));
            }
        }
        SortTreesByDistance(forest.database, billboards);
        drawn += meshTrees.size() + billboards.size();
        benchmark::DoNotOptimize(billboards.data());
        camera = (camera + 1) % kCameraCount;
    }
    state.counters["trees drawn"] = double(drawn) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_TreePartitionCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearCull)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
