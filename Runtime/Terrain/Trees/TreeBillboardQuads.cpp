/*
 * Fills the vertex and index data for batches of tree billboards. The vertices stay in tree-list
 * order, four to a tree, and the indices alone carry the draw order, so a new back-to-front order
 * needs only new indices. Both functions rely on the same layout: tree j owns vertices 4j to 4j +
 * 3.
 */
#include "Runtime/Terrain/Trees/TreeBillboardQuads.h"

#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
// Clamps, then rounds to the nearest step: 0.5 becomes 128.
uint8_t ToByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

void BuildTreeBillboardQuads(const TreeDatabase& database, std::span<const int64_t> trees,
                             std::span<const Vector4f> atlasAreas, const Vector3f& terrainPosition,
                             const Vector3f& terrainSize, std::vector<TreeBillboardVertex>& vertices, AABB& bounds)
{
    // 16384 trees make 65536 vertices, whose last index, 65535, is the largest a 16-bit index can
    // hold.
    assert(trees.size() <= kMaxTreesPerBillboardMesh);
    vertices.resize(trees.size() * 4);
    Vector3f min;
    Vector3f max;
    static const TreeDatabase::Prototype kNoPrototype;
    for (size_t j = 0; j < trees.size(); ++j)
    {
        const TreeInstance& tree = database.m_Instances[size_t(trees[j])];
        const TreeDatabase::Prototype* found = database.FindPrototype(tree);
        // A tree without a prototype still writes its four vertices, using the default sizes of 1,
        // because skipping it would shift the vertices of the trees after it.
        const TreeDatabase::Prototype& prototype = found != nullptr ? *found : kNoPrototype;
        // The array size serves as an index that fails both range tests below, which gives the
        // tree a column of zero width.
        const size_t prototypeIndex = found != nullptr ? size_t(tree.index) : atlasAreas.size();
        const float u = prototypeIndex < atlasAreas.size() ? atlasAreas[prototypeIndex].x : 0.0f;
        const float uw = prototypeIndex < atlasAreas.size() ? atlasAreas[prototypeIndex].z : 0.0f;

        const float h = prototype.height;
        const float w = prototype.width;
        const float top = prototype.top;
        // The height is padded to a square when the tree is wider than tall: height 4, width 6 and
        // top 4 give side 6, pad 1 and bottom 0, so at scale 1 the quad runs from -1 to 5.
        const float side = std::max(h, w);
        const float pad = (side - h) * 0.5f;
        const float bottom = top - h;
        const float ws = tree.widthScale;
        const float hs = tree.heightScale;
        const Vector3f world = GetTreeWorldPosition(tree, terrainPosition, terrainSize);

        const float halfSquare = 0.5f * ws * side;
        const float halfWidth = 0.5f * w * ws;
        const float low = hs * (bottom - pad);
        const float high = hs * (top + pad);
        const float columns[2] = {u, u + uw};
        const float offsets[2] = {-halfWidth, halfWidth};
        const auto product = [](uint8_t a, uint8_t b)
        {
            return ToByte(float(a) / 255.0f * (float(b) / 255.0f));
        };
        const uint8_t color[4] = {
            product(tree.color.r, tree.lightmapColor.r), product(tree.color.g, tree.lightmapColor.g),
            product(tree.color.b, tree.lightmapColor.b), product(tree.color.a, tree.lightmapColor.a)};
        for (int corner = 0; corner < 4; ++corner)
        {
            TreeBillboardVertex& vertex = vertices[j * 4 + size_t(corner)];
            // Bit 0 picks the side and bit 1 the height: corners 0 and 1 are the lower left and
            // right, 2 and 3 the upper ones.
            const int right = corner & 1;
            const bool upper = corner >= 2;
            // All four corners sit at the tree's root; uv1 carries the offsets that spread them.
            vertex.position = world;
            std::copy(color, color + 4, vertex.color);
            vertex.uv0[0] = columns[right];
            vertex.uv0[1] = upper ? halfSquare : -halfSquare;
            vertex.uv1[0] = offsets[right];
            vertex.uv1[1] = upper ? high : low;
        }

        const Vector3f centre(world.x, world.y + hs * (top - h * 0.5f), world.z);
        // The box uses the unpadded height. Absolute values keep the extent from turning negative
        // with a negative scale.
        const Vector3f extent(std::fabs(halfWidth), std::fabs(0.5f * h * hs), std::fabs(halfWidth));
        if (j == 0)
        {
            min = centre - extent;
            max = centre + extent;
        }
        else
        {
            const Vector3f boxMin = centre - extent;
            const Vector3f boxMax = centre + extent;
            min = Vector3f(std::min(min.x, boxMin.x), std::min(min.y, boxMin.y), std::min(min.z, boxMin.z));
            max = Vector3f(std::max(max.x, boxMax.x), std::max(max.y, boxMax.y), std::max(max.z, boxMax.z));
        }
    }
    bounds.SetMinMax(min, max);
}

void BuildTreeBillboardIndices(size_t treeCount, std::span<const uint32_t> order, std::vector<uint16_t>& indices)
{
    assert(treeCount <= kMaxTreesPerBillboardMesh);
    assert(order.empty() || order.size() == treeCount);
    indices.resize(treeCount * 6);
    for (size_t k = 0; k < treeCount; ++k)
    {
        const uint32_t j = order.empty() ? uint32_t(k) : order[k];
        const uint16_t first = uint16_t(j * 4);
        uint16_t* quad = &indices[k * 6];
        // The triangles 0, 1, 2 and 2, 1, 3 share the diagonal from 1 to 2 and wind the same way.
        quad[0] = first;
        quad[1] = uint16_t(first + 1);
        quad[2] = uint16_t(first + 2);
        quad[3] = uint16_t(first + 2);
        quad[4] = uint16_t(first + 1);
        quad[5] = uint16_t(first + 3);
    }
}
