/*
 * Partitions the placed mesh trees into a binary tree of vertical planes and culls it for a
 * camera. Building assigns each mesh tree's index to one leaf; inner nodes keep only bounds and a
 * plane. Culling walks the far child before the near one and sorts what it finds into three lists:
 * whole leaves to draw as batches, single billboards and mesh trees. It also writes each examined
 * tree's sort distance into the shared instances, which SortTreesByDistance reads afterwards, so
 * culling must come first. Nodes refer to instances by index, so removing or reordering instances
 * makes a built tree stale.
 */
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// Trees closer together than this on both horizontal axes are never split apart.
constexpr float kSplitEpsilon = 1e-6f;

// Indexed by the cell from GetTreeCameraCell; each entry points horizontally from the box towards
// the camera. Entry 4, with the camera over the box, has no direction.
const Vector3f kSortDirections[9] = {
    Vector3f(-1.0f, 0.0f, 1.0f),  Vector3f(0.0f, 0.0f, 1.0f),  Vector3f(1.0f, 0.0f, 1.0f),
    Vector3f(-1.0f, 0.0f, 0.0f),  Vector3f(0.0f, 0.0f, 0.0f),  Vector3f(1.0f, 0.0f, 0.0f),
    Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, -1.0f),
};

// A key whose unsigned order is the float order, with NaN below everything so that it sorts as the
// farthest tree (first, back to front) and the sort keeps a strict order whatever the positions.
uint32_t OrderedKey(float value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // Negative floats grow in bits as they fall in value, so they are inverted; the others get the
    // top bit to land above them. -1 becomes 0x407FFFFF and 1 becomes 0xBF800000.
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}

// Sorting packed (key, position) words is far cheaper than sorting positions through a comparator.
std::vector<uint64_t>& SortScratch()
{
    // One buffer a thread, shared by both sorts. Each sort resizes and refills it before reading,
    // so nothing may rely on its contents between calls.
    thread_local std::vector<uint64_t> scratch;
    return scratch;
}

// Leaves out the instance's rotation. The centre offset is scaled along with the extent, and
// absolute values keep the extent from turning negative.
AABB GetTreeWorldBox(const TreeDatabase::Prototype& prototype, const TreeInstance& tree, const Vector3f& world)
{
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    const Vector3f& centre = prototype.bounds.m_Center;
    const Vector3f& extent = prototype.bounds.m_Extent;
    return AABB(Vector3f(world.x + scale.x * centre.x, world.y + scale.y * centre.y, world.z + scale.z * centre.z),
                Vector3f(std::fabs(scale.x * extent.x), std::fabs(scale.y * extent.y), std::fabs(scale.z * extent.z)));
}

void Encapsulate(Vector3f& min, Vector3f& max, const Vector3f& boxMin, const Vector3f& boxMax)
{
    min = Vector3f(std::min(min.x, boxMin.x), std::min(min.y, boxMin.y), std::min(min.z, boxMin.z));
    max = Vector3f(std::max(max.x, boxMax.x), std::max(max.y, boxMax.y), std::max(max.z, boxMax.z));
}

// Zero when the point lies over or under the box, since height is ignored.
float HorizontalSquaredDistance(const AABB& box, const Vector3f& point)
{
    const Vector3f min = box.GetMin();
    const Vector3f max = box.GetMax();
    const float dx = std::max({0.0f, min.x - point.x, point.x - max.x});
    const float dz = std::max({0.0f, min.z - point.z, point.z - max.z});
    return dx * dx + dz * dz;
}

void UpdateDrawOrder(TreeBinaryTreeNode& leaf, int32_t cell)
{
    leaf.cell = cell;
    // The order depends only on the cell while the list keeps its size, so a camera that stays in
    // one cell costs no sort.
    if (leaf.indexOrder == cell && leaf.drawOrder.size() == leaf.trees.size())
    {
        return;
    }
    leaf.indexOrder = cell;
    leaf.drawOrderChanged = true;
    leaf.drawOrder.resize(leaf.trees.size());
    // Starts from list order, which is also the final order for cell 4.
    for (size_t j = 0; j < leaf.drawOrder.size(); ++j)
    {
        leaf.drawOrder[j] = uint32_t(j);
    }
    if (cell == 4)
    {
        return;
    }
    const Vector3f& direction = kSortDirections[cell];
    // The positions are copied on the first sort the leaf needs, so later sorts need not go
    // through the instances. They are the stored terrain fractions, not world positions.
    if (leaf.sortX.size() != leaf.trees.size())
    {
        const auto& instances = leaf.database->m_Instances;
        leaf.sortX.resize(leaf.trees.size());
        leaf.sortZ.resize(leaf.trees.size());
        for (size_t j = 0; j < leaf.trees.size(); ++j)
        {
            const Vector3f& position = instances[size_t(leaf.trees[j])].position;
            leaf.sortX[j] = position.x;
            leaf.sortZ[j] = position.z;
        }
    }
    std::vector<uint64_t>& packed = SortScratch();
    packed.resize(leaf.trees.size());
    for (size_t j = 0; j < packed.size(); ++j)
    {
        // The directions are horizontal, so y never counts.
        const float key = direction.x * leaf.sortX[j] + direction.z * leaf.sortZ[j];
        // The position in the low half breaks ties in list order. Because the direction points at
        // the camera, ascending keys run from far to near: in cell 5, with direction (1, 0, 0), a
        // tree at x 0.2 comes before one at 0.7.
        packed[j] = (uint64_t(OrderedKey(key)) << 32) | j;
    }
    std::sort(packed.begin(), packed.end());
    for (size_t j = 0; j < packed.size(); ++j)
    {
        // The narrowing drops the key and keeps the position.
        leaf.drawOrder[j] = uint32_t(packed[j]);
    }
}
} // namespace

Vector3f GetTreeWorldPosition(const TreeInstance& tree, const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    return Vector3f(tree.position.x * terrainSize.x + terrainPosition.x,
                    tree.position.y * terrainSize.y + terrainPosition.y,
                    tree.position.z * terrainSize.z + terrainPosition.z);
}

AABB ComputeTreeBounds(const TreeDatabase& database, const std::vector<int64_t>& trees, const Vector3f& terrainPosition,
                       const Vector3f& terrainSize)
{
    if (trees.empty())
    {
        return AABB();
    }
    // Starting from a real tree's root keeps the world origin out of the box. That root counts
    // even if its tree has no prototype.
    Vector3f min = GetTreeWorldPosition(database.m_Instances[size_t(trees[0])], terrainPosition, terrainSize);
    Vector3f max = min;
    for (int64_t index : trees)
    {
        const TreeInstance& tree = database.m_Instances[size_t(index)];
        const TreeDatabase::Prototype* prototype = database.FindPrototype(tree);
        if (prototype == nullptr)
        {
            continue;
        }
        const AABB box = GetTreeWorldBox(*prototype, tree, GetTreeWorldPosition(tree, terrainPosition, terrainSize));
        Encapsulate(min, max, box.GetMin(), box.GetMax());
    }
    AABB bounds;
    bounds.SetMinMax(min, max);
    return bounds;
}

// Covers the roots alone. Split takes its plane from this box, as the sizes of the trees should
// not shift the dividing line.
AABB ComputeTreePositionBounds(const TreeDatabase& database, const std::vector<int64_t>& trees,
                               const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    if (trees.empty())
    {
        return AABB();
    }
    Vector3f min = GetTreeWorldPosition(database.m_Instances[size_t(trees[0])], terrainPosition, terrainSize);
    Vector3f max = min;
    for (int64_t index : trees)
    {
        const Vector3f world = GetTreeWorldPosition(database.m_Instances[size_t(index)], terrainPosition, terrainSize);
        Encapsulate(min, max, world, world);
    }
    AABB bounds;
    bounds.SetMinMax(min, max);
    return bounds;
}

void TreeBinaryTreeNode::Split(const Vector3f& terrainPosition, const Vector3f& terrainSize, size_t leafLimit)
{
    // Must be computed while the node still holds its trees; an inner node gives them up below but
    // keeps these bounds for culling.
    bounds = ComputeTreeBounds(*database, trees, terrainPosition, terrainSize);
    if (trees.size() <= leafLimit)
    {
        return;
    }
    const AABB positions = ComputeTreePositionBounds(*database, trees, terrainPosition, terrainSize);
    const Vector3f& extent = positions.m_Extent;
    if (std::fabs(extent.x) <= kSplitEpsilon && std::fabs(extent.z) <= kSplitEpsilon)
    {
        return;
    }
    // Divides across the longer horizontal side; equal sides divide along z.
    const Vector3f normal = extent.x > extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    // The plane passes through the middle of the roots: for x from 0 to 100 the constant is -50,
    // so a tree at x 80 lies 30 on the positive side.
    const Plane plane(normal, -Dot(normal, positions.m_Center));

    std::vector<int64_t> positiveTrees;
    std::vector<int64_t> otherTrees;
    for (int64_t index : trees)
    {
        const Vector3f world = GetTreeWorldPosition(database->m_Instances[size_t(index)], terrainPosition, terrainSize);
        (plane.GetDistanceToPoint(world) > 0.0f ? positiveTrees : otherTrees).push_back(index);
    }
    // If all trees land on one side, the node stays a leaf; a child with the same list would
    // recurse without end.
    if (positiveTrees.empty() || otherTrees.empty())
    {
        return;
    }
    splitPlane = plane;
    // An empty list and two children mark an inner node, so the indices live in the leaves only.
    trees.clear();
    trees.shrink_to_fit();
    positive = std::make_unique<TreeBinaryTreeNode>();
    positive->database = database;
    positive->trees = std::move(positiveTrees);
    nonPositive = std::make_unique<TreeBinaryTreeNode>();
    nonPositive->database = database;
    nonPositive->trees = std::move(otherTrees);
    // Both lists are non-empty, so each child has fewer trees than this node and the recursion
    // ends.
    positive->Split(terrainPosition, terrainSize, leafLimit);
    nonPositive->Split(terrainPosition, terrainSize, leafLimit);
}

TreeBinaryTreeNode::~TreeBinaryTreeNode()
{
    DestroyBatchMeshes();
}

void TreeBinaryTreeNode::DestroyBatchMeshes()
{
    for (Mesh* mesh : batchMeshes)
    {
        DeleteObjectNow(mesh);
    }
    // Emptying the list lets the destructor run after an explicit call without deleting the meshes
    // twice.
    batchMeshes.clear();
}

std::unique_ptr<TreeBinaryTreeNode> BuildTreeBinaryTree(TreeDatabase& database, const Vector3f& terrainPosition,
                                                        const Vector3f& terrainSize, size_t leafLimit)
{
    std::vector<int64_t> trees;
    for (size_t i = 0; i < database.m_Instances.size(); ++i)
    {
        const TreeDatabase::Prototype* prototype = database.FindPrototype(database.m_Instances[i]);
        // LOD trees and trees without a usable prototype stay out of the tree; if nothing else
        // remains, the result is null.
        if (prototype != nullptr && prototype->kind == TreeDatabase::Prototype::kMeshTree)
        {
            trees.push_back(int64_t(i));
        }
    }
    if (trees.empty())
    {
        return nullptr;
    }
    auto root = std::make_unique<TreeBinaryTreeNode>();
    // The nodes keep a plain pointer, so the database must outlive them.
    root->database = &database;
    root->trees = std::move(trees);
    root->Split(terrainPosition, terrainSize, leafLimit);
    return root;
}

int32_t GetTreeCameraCell(const AABB& bounds, const Vector3f& cameraPosition)
{
    const Vector3f min = bounds.GetMin();
    const Vector3f max = bounds.GetMax();
    // A camera exactly on the maximum counts as within the box, and one exactly on the minimum as
    // below it. For a box from 0 to 10 on both axes, a camera at x 15, z 5 gives column 2 and row
    // 3, hence cell 5.
    const int32_t column = cameraPosition.x > max.x ? 2 : (cameraPosition.x > min.x ? 1 : 0);
    const int32_t row = cameraPosition.z > max.z ? 0 : (cameraPosition.z > min.z ? 3 : 6);
    return column + row;
}

const Vector3f& GetTreeSortDirection(int32_t cell)
{
    return kSortDirections[std::clamp(cell, 0, 8)];
}

void CullTreeNode(TreeBinaryTreeNode* node, const TreeCullParameters& parameters, TreeCullLists& lists)
{
    if (node == nullptr)
    {
        return;
    }
    const Vector3f& camera = parameters.cameraPosition;
    // The distance to the nearest point of the box, so no tree box inside can be closer than this.
    const float nodeDistance = HorizontalSquaredDistance(node->bounds, camera);
    if (nodeDistance > parameters.treeDistanceSquared)
    {
        return;
    }
    if (!node->IsLeaf())
    {
        const bool cameraOnPositiveSide = node->splitPlane.GetDistanceToPoint(camera) > 0.0f;
        TreeBinaryTreeNode* nearChild = cameraOnPositiveSide ? node->positive.get() : node->nonPositive.get();
        TreeBinaryTreeNode* farChild = cameraOnPositiveSide ? node->nonPositive.get() : node->positive.get();
        // The far side goes first, so the batches are appended from far to near.
        CullTreeNode(farChild, parameters, lists);
        CullTreeNode(nearChild, parameters, lists);
        return;
    }
    TreeDatabase& database = *node->database;
    // A leaf that reaches into the fade range may mix meshes and billboards, so its trees are
    // sorted out one by one. A leaf wholly beyond it can be drawn as one batch.
    if (nodeDistance <= parameters.fadeEndSquared)
    {
        for (int64_t index : node->trees)
        {
            TreeInstance& tree = database.m_Instances[size_t(index)];
            const Vector3f world = GetTreeWorldPosition(tree, parameters.terrainPosition, parameters.terrainSize);
            const float dx = world.x - camera.x;
            const float dz = world.z - camera.z;
            const float distance = dx * dx + dz * dz;
            // Written before the tests, so trees skipped below also get a fresh distance.
            tree.sortDistance = distance;
            // Written as a negation so that a NaN distance is skipped too.
            if (!(distance < parameters.treeDistanceSquared))
            {
                continue;
            }
            const TreeDatabase::Prototype* prototype = database.FindPrototype(tree);
            if (prototype == nullptr)
            {
                continue;
            }
            // All distances are squared: with a fade end of 2500, a tree at offset (30, 40) has
            // exactly 2500 and becomes a billboard. Closer trees are listed below without a
            // frustum test.
            if (distance >= parameters.fadeEndSquared)
            {
                if (IntersectAABBFrustum(GetTreeWorldBox(*prototype, tree, world), parameters.frustum))
                {
                    lists.singleBillboards.push_back(index);
                }
            }
            else
            {
                lists.meshTrees.push_back(index);
            }
        }
        return;
    }
    if (!IntersectAABBFrustum(node->bounds, parameters.frustum))
    {
        return;
    }
    // Done after the frustum test, so leaves out of view are not sorted.
    UpdateDrawOrder(*node, GetTreeCameraCell(node->bounds, camera));
    lists.batches.push_back(node);
}

// Orders from far to near by the `sortDistance` that CullTreeNode left in the instances; equal
// distances keep their list order.
void SortTreesByDistance(const TreeDatabase& database, std::vector<int64_t>& trees)
{
    const auto& instances = database.m_Instances;
    std::vector<uint64_t>& packed = SortScratch();
    packed.resize(trees.size());
    for (size_t k = 0; k < trees.size(); ++k)
    {
        // Largest first: the negated key keeps NaN first.
        packed[k] = (uint64_t(OrderedKey(-instances[size_t(trees[k])].sortDistance)) << 32) | k;
    }
    std::sort(packed.begin(), packed.end());
    // A second vector is needed because `trees` is still read while the new order is written.
    std::vector<int64_t> sorted(trees.size());
    for (size_t k = 0; k < packed.size(); ++k)
    {
        sorted[k] = trees[uint32_t(packed[k])];
    }
    trees.swap(sorted);
}
