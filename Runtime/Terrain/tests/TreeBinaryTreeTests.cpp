/*
 * Checks the tree code in stages, from building the spatial tree to culling it, making billboard
 * quads and computing distances and wind. A small field of trees is built into nodes whose leaves
 * list indices into the database's instances; culling then sorts those indices into mesh trees,
 * single billboards and whole-leaf batches. Culling also leaves state behind: a sort distance in
 * the instances and a camera cell with its draw order in the leaves, so several tests cull the
 * same tree repeatedly and compare. The quad, distance and wind tests call their functions
 * directly with small inputs worked out by hand.
 */
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/ForwardLinearAllocator.h"
#include "Runtime/Terrain/Trees/MeshTreeProperties.h"
#include "Runtime/Terrain/Trees/TreeBillboardQuads.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>

namespace
{
const Vector3f kTerrainPosition(0.0f, 0.0f, 0.0f);
const Vector3f kTerrainSize(1000.0f, 100.0f, 1000.0f);

// A database of one mesh-tree prototype (a 2 × 4 × 2 box standing on the ground) and one unusable
// one, with trees added at world x and z.
struct TreeField
{
    TreeDatabase database{nullptr};

    TreeField()
    {
        // The second prototype keeps its default kind, which the tests rely on being unusable.
        database.m_Prototypes.resize(2);
        database.m_Prototypes[0].kind = TreeDatabase::Prototype::kMeshTree;
        // The box is given as centre and half size, so y runs from 2 - 2 = 0 to 2 + 2 = 4.
        database.m_Prototypes[0].bounds = AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
    }

    void Add(float x, float z, int32_t prototype = 0)
    {
        TreeInstance tree;
        // Instances store positions as fractions of the terrain size: x = 10 becomes 0.01.
        tree.position = Vector3f(x / kTerrainSize.x, 0.0f, z / kTerrainSize.z);
        tree.widthScale = 1.0f;
        tree.heightScale = 1.0f;
        tree.index = prototype;
        database.m_Instances.push_back(tree);
    }

    // The limit is the number of trees a leaf may hold before it is split. The result is null when
    // no tree is usable. Culling writes into the database through the nodes, so the field must
    // outlive them.
    std::unique_ptr<TreeBinaryTreeNode> Build(size_t limit = 500)
    {
        return BuildTreeBinaryTree(database, kTerrainPosition, kTerrainSize, limit);
    }
};

// Goes down both sides of each inner node, which must therefore have two children.
void ForEachLeaf(const TreeBinaryTreeNode& node, const std::function<void(const TreeBinaryTreeNode&)>& visit)
{
    if (node.IsLeaf())
    {
        visit(node);
        return;
    }
    ForEachLeaf(*node.positive, visit);
    ForEachLeaf(*node.nonPositive, visit);
}

// Six planes that take in everything.
struct OpenFrustum
{
    // A point is inside when normal · point + distance is not negative, so 1e9 pushes each plane
    // far behind the whole terrain.
    Plane planes[6] = {Plane(1, 0, 0, 1e9f),  Plane(-1, 0, 0, 1e9f), Plane(0, 1, 0, 1e9f),
                       Plane(0, -1, 0, 1e9f), Plane(0, 0, 1, 1e9f),  Plane(0, 0, -1, 1e9f)};
};

// Takes plain distances and stores their squares, as culling compares squared lengths. The frustum
// is kept as a pointer to six planes, which must live until the cull is done.
TreeCullParameters Parameters(const Plane* frustum, const Vector3f& camera, float fadeEnd, float treeDistance)
{
    TreeCullParameters parameters;
    parameters.frustum = frustum;
    parameters.cameraPosition = camera;
    parameters.fadeEndSquared = fadeEnd * fadeEnd;
    parameters.treeDistanceSquared = treeDistance * treeDistance;
    parameters.terrainPosition = kTerrainPosition;
    parameters.terrainSize = kTerrainSize;
    return parameters;
}
} // namespace

TEST(ForwardLinearAllocator, ServesAlignedFromNewestBlockAndRewindsToFirst)
{
    ForwardLinearAllocator allocator(256, kMemTerrain);
    char* first = static_cast<char*>(allocator.Allocate(10, 1));
    // At most 63 bytes of padding follow the first 10, so the 8 bytes still fit in the 256-byte
    // block.
    char* aligned = static_cast<char*>(allocator.Allocate(8, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_LT(aligned - first, 256);

    // Larger than a block: a block of its own size, and later requests come from it.
    char* large = static_cast<char*>(allocator.Allocate(1000, 16));
    // Writing the last byte shows that the whole 1000 bytes can be used.
    large[999] = 1;
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    // The newest block is used up by the 1000 bytes, so 300 more need a third block.
    allocator.Allocate(300, 16);
    EXPECT_EQ(allocator.GetBlockCount(), 3u);

    allocator.Rewind();
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.Allocate(10, 1), first) << "the first block is emptied, not freed";
}

TEST(TreeBinaryTree, SplitsOnTheLongerAxisUntilLeavesFit)
{
    TreeField field;
    for (int i = 0; i < 1200; ++i)
    {
        // The trees form a line from x = 10 to x = 609.5 at one z, so x is the longer axis.
        field.Add(10.0f + 0.5f * float(i), 500.0f);
    }
    auto root = field.Build();
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(root->splitPlane.normal, Vector3f(1.0f, 0.0f, 0.0f));
    // Two leaves of 500 hold at most 1000 of the 1200 trees, so at least one side has to be split
    // again.
    EXPECT_FALSE(root->positive->IsLeaf() && root->nonPositive->IsLeaf()) << "600 a side needs a second split";

    size_t total = 0;
    ForEachLeaf(*root,
                [&total](const TreeBinaryTreeNode& leaf)
                {
                    EXPECT_LE(leaf.trees.size(), 500u);
                    EXPECT_GT(leaf.trees.size(), 0u);
                    total += leaf.trees.size();
                });
    // The sum shows that no tree is lost or put in two leaves.
    EXPECT_EQ(total, 1200u);
    // The world boxes reach the trees' tops and sides.
    EXPECT_FLOAT_EQ(root->bounds.GetMax().y, 4.0f);
    // The first tree stands at x = 10 and its box reaches 1 to each side.
    EXPECT_FLOAT_EQ(root->bounds.GetMin().x, 9.0f);
}

TEST(TreeBinaryTree, KeepsCoincidentTreesInOneLeafAndSkipsUnusablePrototypes)
{
    TreeField field;
    for (int i = 0; i < 600; ++i)
    {
        // No plane can separate trees at one point, so the leaf has to exceed its limit of 500
        // instead of splitting forever.
        field.Add(300.0f, 300.0f);
    }
    field.Add(100.0f, 100.0f, 1); // unusable prototype
    field.Add(200.0f, 100.0f, 9); // no such prototype
    field.Add(200.0f, 100.0f, -3);
    auto root = field.Build();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->trees.size(), 600u);

    TreeField none;
    none.Add(1.0f, 1.0f, 9);
    // With no usable tree left the build gives null, not an empty leaf.
    EXPECT_EQ(none.Build(), nullptr);
}

TEST(TreeBinaryTree, CullSortsTreesByDistance)
{
    TreeField field;
    // The camera is 50 above the ground, but the distances noted below are horizontal ones.
    const Vector3f camera(500.0f, 50.0f, 500.0f);
    field.Add(510.0f, 500.0f); // 10
    field.Add(450.0f, 500.0f); // 50: exactly at the fade end
    field.Add(500.0f, 590.0f); // 90: exactly at the tree distance
    field.Add(500.0f, 405.0f); // 95
    field.Add(480.0f, 500.0f); // 20
    auto leaf = field.Build();
    ASSERT_TRUE(leaf->IsLeaf());
    OpenFrustum frustum;

    TreeCullLists lists;
    CullTreeNode(leaf.get(), Parameters(frustum.planes, camera, 50.0f, 90.0f), lists);
    // Trees appear in leaf order, not by distance: tree 0 is 10 away and tree 4 is 20.
    EXPECT_EQ(lists.meshTrees, (std::vector<int64_t>{0, 4}));
    EXPECT_EQ(lists.singleBillboards, (std::vector<int64_t>{1})) << "at E² a billboard, at T² dropped";
    // The camera is inside the leaf's box, so the leaf straddles the fade end and its trees are
    // sorted one by one instead of going out as a batch.
    EXPECT_TRUE(lists.batches.empty());
    // 90² = 8100, without the 50² of camera height, and written even for a tree that is dropped.
    EXPECT_FLOAT_EQ(field.database.m_Instances[2].sortDistance, 8100.0f);

    // Outside the frustum far trees are no billboards; near ones stay mesh-tree candidates.
    Plane behind[6];
    for (Plane& plane : behind)
    {
        // This keeps only points with y of at least 1000, far above the trees.
        plane = Plane(0.0f, 1.0f, 0.0f, -1000.0f);
    }
    TreeCullLists hidden;
    CullTreeNode(leaf.get(), Parameters(behind, camera, 50.0f, 90.0f), hidden);
    EXPECT_TRUE(hidden.singleBillboards.empty());
    EXPECT_EQ(hidden.meshTrees, (std::vector<int64_t>{0, 4}));
}

TEST(TreeBinaryTree, CullVisitsTheFartherChildFirst)
{
    TreeField field;
    for (int i = 0; i < 10; ++i)
    {
        field.Add(110.0f + 10.0f * float(i), 100.0f);
    }
    // A limit of 1 gives each tree its own leaf, so the order of the lists shows the order in
    // which leaves are visited.
    auto root = field.Build(1);
    OpenFrustum frustum;

    TreeCullLists fromLow;
    // Seen from x = 0, tree 9 at x = 200 is the farthest and comes first; from x = 300 below, tree
    // 0 at x = 110 is.
    CullTreeNode(root.get(), Parameters(frustum.planes, Vector3f(0.0f, 0.0f, 100.0f), 1000.0f, 1000.0f), fromLow);
    EXPECT_EQ(fromLow.meshTrees, (std::vector<int64_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    TreeCullLists fromHigh;
    CullTreeNode(root.get(), Parameters(frustum.planes, Vector3f(300.0f, 0.0f, 100.0f), 1000.0f, 1000.0f), fromHigh);
    EXPECT_EQ(fromHigh.meshTrees, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Beyond the fade end every one-tree leaf is a batch, farther first; past the tree distance none.
    TreeCullLists batches;
    CullTreeNode(root.get(), Parameters(frustum.planes, Vector3f(0.0f, 0.0f, 100.0f), 10.0f, 1000.0f), batches);
    ASSERT_EQ(batches.batches.size(), 10u);
    EXPECT_EQ(batches.batches.front()->trees, (std::vector<int64_t>{9}));
    TreeCullLists none;
    // The nearest tree is 110 away and its box 109, both past the tree distance of 100.
    CullTreeNode(root.get(), Parameters(frustum.planes, Vector3f(0.0f, 0.0f, 100.0f), 10.0f, 100.0f), none);
    EXPECT_TRUE(none.batches.empty() && none.meshTrees.empty());
}

TEST(TreeBinaryTree, BatchDrawOrderFollowsTheCameraCell)
{
    TreeField field;
    field.Add(500.0f, 510.0f);
    field.Add(510.0f, 500.0f);
    field.Add(505.0f, 505.0f);
    auto leaf = field.Build();
    ASSERT_TRUE(leaf->IsLeaf());
    OpenFrustum frustum;

    struct Case
    {
        const char* what;
        Vector3f camera;
        int32_t cell;
        std::vector<uint32_t> order;
    };

    // Cells form a 3 x 3 grid around the leaf's box: the column is 0 to 2 from low to high x, and
    // the row is 0 to 2 from high to low z, three cells a row. High x with z in range is 0 * 3...
    // for row 1, column 2, thus 1 * 3 + 2 = 5. Within a cell the farthest tree comes first: from
    // high x, tree 0 at x = 500, then 2 at 505, then 1 at 510.
    const Case cases[] = {
        // A camera inside the leaf's x and z range is within the fade end, so never sees a batch.
        {"cell 1 orders by z", Vector3f(505.0f, 0.0f, 900.0f), 1, {1, 2, 0}},
        // From low x and high z the far trees are those of high x and low z.
        {"cell 0", Vector3f(0.0f, 0.0f, 900.0f), 0, {1, 2, 0}},
        {"cell 5 orders by x", Vector3f(900.0f, 0.0f, 505.0f), 5, {0, 2, 1}},
        {"cell 3 reverses cell 5", Vector3f(0.0f, 0.0f, 505.0f), 3, {1, 2, 0}},
        {"cell 0 again", Vector3f(0.0f, 0.0f, 900.0f), 0, {1, 2, 0}},
        {"cell 8 reverses cell 0", Vector3f(900.0f, 0.0f, 0.0f), 8, {0, 2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TreeCullLists lists;
        // A fade end of 0 makes the leaf a batch from each of these cameras.
        CullTreeNode(leaf.get(), Parameters(frustum.planes, c.camera, 0.0f, 5000.0f), lists);
        ASSERT_EQ(lists.batches.size(), 1u);
        EXPECT_EQ(leaf->cell, c.cell);
        EXPECT_EQ(leaf->indexOrder, c.cell);
        EXPECT_EQ(leaf->drawOrder, c.order);
        // Each case enters a different cell from the one before. The flag follows the cell and not
        // the contents: cells 1 and 0 give the same order, yet it is set.
        EXPECT_TRUE(leaf->drawOrderChanged);
        // Culling sets the flag but leaves it to the user of the order to clear it.
        leaf->drawOrderChanged = false;
    }

    // The same cell again leaves the order alone.
    TreeCullLists again;
    // x = 950 and z = 10 is again high x and low z, cell 8.
    CullTreeNode(leaf.get(), Parameters(frustum.planes, Vector3f(950.0f, 0.0f, 10.0f), 0.0f, 5000.0f), again);
    EXPECT_FALSE(leaf->drawOrderChanged);
}

TEST(TreeBinaryTree, NaNPositionsBuildCullAndSortSafely)
{
    TreeField field;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 700; ++i)
    {
        // With 700 trees the build has to split, so the NaN positions pass through the choice of a
        // plane as well as through the bounds.
        field.Add(i % 3 == 0 ? nan : float(i), i % 5 == 0 ? nan : float(700 - i));
    }
    auto root = field.Build();
    ASSERT_NE(root, nullptr);
    OpenFrustum frustum;
    TreeCullLists lists;
    CullTreeNode(root.get(), Parameters(frustum.planes, Vector3f(0.0f, 0.0f, 0.0f), 300.0f, 5000.0f), lists);
    for (int64_t index : lists.meshTrees)
    {
        // A NaN distance compares false with any limit, so it must not end up among the near
        // trees.
        EXPECT_FALSE(std::isnan(field.database.m_Instances[size_t(index)].sortDistance));
    }

    std::vector<int64_t> all;
    for (size_t i = 0; i < field.database.m_Instances.size(); ++i)
    {
        field.database.m_Instances[i].sortDistance = i % 4 == 0 ? nan : float(i);
        all.push_back(int64_t(i));
    }
    // A plain comparison of NaN keys is no strict weak ordering, which std::sort requires, so NaN
    // needs a fixed place: first, ahead of the falling distances.
    SortTreesByDistance(field.database, all);
    const auto key = [&field](int64_t index)
    {
        return field.database.m_Instances[size_t(index)].sortDistance;
    };
    // Every fourth index from 0 is NaN, rounded up: 703 / 4 = 175 of the 700.
    const size_t nanCount = (all.size() + 3) / 4;
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(std::isnan(key(all[i])), i < nanCount) << "NaN keys sort as the farthest";
        // Starts one past the first real key, so that neither side of the comparison is NaN.
        if (i > nanCount)
        {
            EXPECT_GE(key(all[i - 1]), key(all[i]));
        }
    }
}

TEST(TreeBillboardQuads, CornersPadsColoursAndBounds)
{
    TreeField field;
    TreeDatabase::Prototype& wide = field.database.m_Prototypes[0];
    wide.width = 4.0f;
    wide.height = 2.0f;
    wide.top = 3.0f;
    TreeDatabase::Prototype& tall = field.database.m_Prototypes[1];
    tall.width = 1.0f;
    tall.height = 4.0f;
    tall.top = 4.0f;
    field.Add(100.0f, 200.0f, 0);
    field.Add(300.0f, 200.0f, 1);
    field.database.m_Instances[0].heightScale = 2.0f;
    field.database.m_Instances[0].color = ColorRGBA32{255, 128, 0, 255};
    field.database.m_Instances[0].lightmapColor = ColorRGBA32{128, 255, 255, 255};
    const Vector4f areas[2] = {Vector4f(0.25f, 0.0f, 0.5f, 1.0f), Vector4f(0.75f, 0.0f, 0.25f, 1.0f)};
    const int64_t trees[2] = {0, 1};

    std::vector<TreeBillboardVertex> vertices;
    AABB bounds;
    // Area i belongs to prototype i. The first spans u from 0.25 to 0.25 + 0.5 = 0.75, the second
    // from 0.75 to 1.
    BuildTreeBillboardQuads(field.database, trees, areas, kTerrainPosition, kTerrainSize, vertices, bounds);
    ASSERT_EQ(vertices.size(), 8u);

    struct Corner
    {
        size_t vertex;
        float uv0[2];
        float uv1[2];
    };

    // Wider than tall: a pad of (4 - 2) / 2 below the bottom (1) and above the top (3), times the
    // height scale 2. As tall as wide or taller: no pad.
    const Corner corners[] = {
        {0, {0.25f, -2.0f}, {-2.0f, 0.0f}}, {1, {0.75f, -2.0f}, {2.0f, 0.0f}},  {2, {0.25f, 2.0f}, {-2.0f, 8.0f}},
        {3, {0.75f, 2.0f}, {2.0f, 8.0f}},   {4, {0.75f, -2.0f}, {-0.5f, 0.0f}}, {7, {1.0f, 2.0f}, {0.5f, 4.0f}},
    };
    for (const Corner& c : corners)
    {
        SCOPED_TRACE(c.vertex);
        const TreeBillboardVertex& vertex = vertices[c.vertex];
        EXPECT_FLOAT_EQ(vertex.uv0[0], c.uv0[0]);
        EXPECT_FLOAT_EQ(vertex.uv0[1], c.uv0[1]);
        EXPECT_FLOAT_EQ(vertex.uv1[0], c.uv1[0]);
        EXPECT_FLOAT_EQ(vertex.uv1[1], c.uv1[1]);
    }
    // A corner keeps the tree's ground point as its position; its sideways and upward offset is in
    // uv1.
    EXPECT_EQ(vertices[1].position, Vector3f(100.0f, 0.0f, 200.0f));
    // Each channel is (colour * (lightmap + 1)) >> 8: red is 255 * 129 >> 8 = 128, green 128 * 256
    // >> 8 = 128.
    const uint8_t expectedColor[4] = {128, 128, 0, 255};
    EXPECT_TRUE(std::equal(expectedColor, expectedColor + 4, vertices[3].color));
    EXPECT_EQ(bounds.GetMin(), Vector3f(98.0f, 0.0f, 198.0f));
    // x ends at 300 + 0.5 from the second tree and z at 200 + 2 from the first. The height is the
    // top 3 times the scale 2, without the pad that takes the quad's corner to 8.
    EXPECT_EQ(bounds.GetMax(), Vector3f(300.5f, 6.0f, 202.0f));

    std::vector<uint16_t> indices;
    const uint32_t order[3] = {2, 0, 1};
    // Quad n uses vertices 4n to 4n + 3, so quad 2 starts at 8. Indices of 16 bits can address
    // 65536 / 4 = 16384 quads at most.
    BuildTreeBillboardIndices(3, order, indices);
    EXPECT_EQ(indices, (std::vector<uint16_t>{8, 9, 10, 10, 9, 11, 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
}

TEST(TreeRendererDistances, ImposterModeClampsAndFadeFallsAcrossTheBand)
{
    struct Case
    {
        const char* what;
        bool renderTextures;
        float tree, billboard, crossFade;
        TreeDrawDistances expected;
    };

    // The billboard distance is limited to the tree distance first, and the cross-fade then to
    // what remains: 60 - 50 leaves 10 of 30, and 100 - 100 leaves none. Without render textures
    // the tree distance itself falls to 50.
    const Case cases[] = {
        {"plain", true, 5000.0f, 50.0f, 5.0f, {5000.0f, 50.0f, 5.0f}},
        {"billboard beyond tree distance", true, 100.0f, 300.0f, 5.0f, {100.0f, 100.0f, 0.0f}},
        {"cross-fade past the tree distance", true, 60.0f, 50.0f, 30.0f, {60.0f, 50.0f, 10.0f}},
        {"negative cross-fade", true, 5000.0f, 50.0f, -2.0f, {5000.0f, 50.0f, 0.0f}},
        {"without render textures", false, 5000.0f, 50.0f, 5.0f, {50.0f, 50.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TreeDrawDistances d = ResolveTreeDrawDistances(c.renderTextures, c.tree, c.billboard, c.crossFade);
        EXPECT_FLOAT_EQ(d.treeDistance, c.expected.treeDistance);
        EXPECT_FLOAT_EQ(d.billboardDistance, c.expected.billboardDistance);
        EXPECT_FLOAT_EQ(d.crossFadeLength, c.expected.crossFadeLength);
    }

    const TreeDrawDistances band = ResolveTreeDrawDistances(true, 5000.0f, 50.0f, 5.0f);
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 40.0f * 40.0f), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 50.0f * 50.0f), 1.0f);
    // The fade is linear in distance, not in its square: 1 - (52.5 - 50) / 5 = 0.5.
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 52.5f * 52.5f), 0.5f);
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 55.0f * 55.0f), 0.0f);
    EXPECT_GT(ComputeTreeFade(band, 51.0f * 51.0f), ComputeTreeFade(band, 54.0f * 54.0f));
    // A negative cross-fade becomes 0, and with no band the fade stays 1 even at 80.
    EXPECT_FLOAT_EQ(ComputeTreeFade(ResolveTreeDrawDistances(true, 5000.0f, 50.0f, -1.0f), 80.0f * 80.0f), 1.0f);
}

TEST(TreeRendererDistances, DatabaseWithoutUsablePrototypesGivesAnInertRenderer)
{
    TreeField field;
    field.database.m_Prototypes[0].kind = TreeDatabase::Prototype::kUnusable;
    field.Add(10.0f, 10.0f);
    TreeRenderer renderer(field.database, kTerrainPosition);
    EXPECT_FALSE(renderer.IsActive());
    EXPECT_EQ(renderer.GetBinaryTree(), nullptr);
    // Reloading must cope with a renderer that never had a tree.
    renderer.ReloadTrees();
    EXPECT_EQ(renderer.GetBinaryTree(), nullptr);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, bounds);
    EXPECT_TRUE(nodes.empty());
}

TEST(MeshTreeProperties, WindBendsAlongItsDirectionAndFadeSquashes)
{
    TreeDatabase::Prototype prototype;
    prototype.bendFactor = 1.0f;
    prototype.width = 4.0f;
    TreeInstance tree;
    tree.widthScale = 2.0f;
    tree.heightScale = 3.0f;
    tree.color = ColorRGBA32{255, 255, 128, 255};
    tree.lightmapColor = ColorRGBA32{255, 127, 255, 0};
    const Vector3f world(12.0f, 0.0f, 34.0f);
    const Vector3f forward(0.0f, 0.0f, 1.0f);

    const MeshTreeProperties calm =
        ComputeMeshTreeProperties(prototype, tree, world, 1.0f, Vector4f(0, 0, 0, 0), 3.0f, forward, 0.5f);
    EXPECT_TRUE(calm.bend.IsIdentity()) << "no wind: neither sway nor bend";
    EXPECT_EQ(calm.wind, Vector4f(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(calm.squashAmount, 1.0f);
    EXPECT_EQ(calm.scale, Vector4f(2.0f, 3.0f, 2.0f, 1.0f));
    EXPECT_EQ(calm.squashPlaneNormal, Vector4f(0.0f, 0.0f, 1.0f, 2.0f));
    // (color × (lightmap + 1)) >> 8 on the bytes.
    EXPECT_FLOAT_EQ(calm.color.x, 255.0f / 255.0f);
    // 255 * (127 + 1) >> 8 = 127, as the shift rounds down. A lightmap alpha of 0 likewise gives
    // 255 * 1 >> 8 = 0.
    EXPECT_FLOAT_EQ(calm.color.y, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(calm.color.z, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(calm.color.w, 0.0f);

    // A steady wind of strength 2 along x (no gusts) tips the top 14 degrees towards +x.
    const MeshTreeProperties windy =
        ComputeMeshTreeProperties(prototype, tree, world, 1.0f, Vector4f(2, 0, 0, 0), 3.0f, forward, 0.5f);
    // Turning the up vector shows both the angle and the direction of the bend: x becomes sin 14°,
    // about 0.242, and y cos 14°, about 0.970.
    const Vector3f up = windy.bend.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    const float angle = 14.0f * std::numbers::pi_v<float> / 180.0f;
    EXPECT_NEAR(up.x, std::sin(angle), 1e-5f);
    EXPECT_NEAR(up.y, std::cos(angle), 1e-5f);
    EXPECT_NEAR(up.z, 0.0f, 1e-5f);

    // At the fade end the tree is flat and neither bends nor sways.
    const MeshTreeProperties faded =
        ComputeMeshTreeProperties(prototype, tree, world, 0.0f, Vector4f(2, 0, 0, 5), 3.0f, forward, 0.5f);
    // The squash stops at 0.04 and not at 0, so the flattened tree keeps a little depth.
    EXPECT_FLOAT_EQ(faded.squashAmount, 0.04f);
    EXPECT_TRUE(faded.bend.IsIdentity());
}
