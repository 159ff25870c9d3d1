#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Mesh;
class TreeDatabase;
struct TreeInstance;

// A node of the partition of a terrain's mesh trees, split on vertical planes. Leaves hold the trees
// (instance indices, instance order); an inner node keeps the bounds of the trees it had.
struct TreeBinaryTreeNode
{
    enum BatchState : int32_t
    {
        kNoBatch = 0,
        kBatchUsed = 1,
        kBatchPending = -1, // drawn as a batch last frame, not yet this frame
    };

    TreeDatabase* database = nullptr;
    std::vector<int64_t> trees;
    AABB bounds;
    // The leaf's billboard meshes, one for every kMaxTreesPerBillboardMesh trees in list order; the
    // node owns them.
    std::vector<Mesh*> batchMeshes;
    // The camera cell (0 to 8) whose back-to-front order `drawOrder` holds; -1 none.
    int32_t indexOrder = -1;
    int32_t cell = 0;
    int32_t batchState = kNoBatch;
    // Positions in `trees`, back to front for `indexOrder`; `drawOrderChanged` until the mesh takes it.
    std::vector<uint32_t> drawOrder;
    bool drawOrderChanged = false;
    // The trees' stored horizontal positions, copied on the first sort so later sorts read them in
    // order; the partition is rebuilt whenever the trees change.
    std::vector<float> sortX;
    std::vector<float> sortZ;
    Plane splitPlane;
    std::unique_ptr<TreeBinaryTreeNode> positive;    // normal · position + distance > 0
    std::unique_ptr<TreeBinaryTreeNode> nonPositive; // the others

    TreeBinaryTreeNode() = default;
    ~TreeBinaryTreeNode();
    TreeBinaryTreeNode(const TreeBinaryTreeNode&) = delete;
    TreeBinaryTreeNode& operator=(const TreeBinaryTreeNode&) = delete;

    bool IsLeaf() const { return positive == nullptr; }

    void DestroyBatchMeshes();

    void Split(const Vector3f& terrainPosition, const Vector3f& terrainSize, size_t leafLimit);
};

// Over the database's mesh trees; null when there is none. Instances whose prototype index lies
// outside the prototypes are left out.
std::unique_ptr<TreeBinaryTreeNode> BuildTreeBinaryTree(TreeDatabase& database, const Vector3f& terrainPosition,
                                                        const Vector3f& terrainSize, size_t leafLimit);

Vector3f GetTreeWorldPosition(const TreeInstance& tree, const Vector3f& terrainPosition, const Vector3f& terrainSize);

// The union of the trees' world boxes, starting from the first tree's position with zero extent.
AABB ComputeTreeBounds(const TreeDatabase& database, const std::vector<int64_t>& trees, const Vector3f& terrainPosition,
                       const Vector3f& terrainSize);
AABB ComputeTreePositionBounds(const TreeDatabase& database, const std::vector<int64_t>& trees,
                               const Vector3f& terrainPosition, const Vector3f& terrainSize);

// What one walk of the partition from a camera gathers.
struct TreeCullLists
{
    std::vector<int64_t> meshTrees;
    std::vector<int64_t> singleBillboards;
    std::vector<TreeBinaryTreeNode*> batches;
};

// The camera and distances of one walk; distances are squared and horizontal.
struct TreeCullParameters
{
    const Plane* frustum = nullptr; // six planes
    float fadeEndSquared = 0.0f;
    float treeDistanceSquared = 0.0f;
    Vector3f cameraPosition;
    Vector3f terrainPosition;
    Vector3f terrainSize;
};

// Walks the partition from the camera, farther child first: trees beyond the tree distance are
// dropped; a leaf within the fade end sorts its trees into mesh trees and single billboards (each
// tree's `sortDistance` takes its squared horizontal distance); a visible leaf wholly beyond it is
// queued as a batch and its draw order updated for the camera's cell. Batch states are the caller's.
void CullTreeNode(TreeBinaryTreeNode* node, const TreeCullParameters& parameters, TreeCullLists& lists);

// The camera cell of a box: column 0..2 by x, row 0, 3, 6 by z.
int32_t GetTreeCameraCell(const AABB& bounds, const Vector3f& cameraPosition);

// The horizontal direction whose ascending dot product with a tree's stored position orders a leaf
// back to front from camera cell `cell`.
const Vector3f& GetTreeSortDirection(int32_t cell);

// Back to front: largest `sortDistance` first; a NaN key counts as the farthest.
void SortTreesByDistance(const TreeDatabase& database, std::vector<int64_t>& trees);
