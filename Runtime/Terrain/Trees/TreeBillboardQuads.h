#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TreeDatabase;

// One corner of a billboard quad, as the billboard shader reads it: uv0 holds the atlas column and
// the half-height of the square, uv1 the corner's offset from the tree's root.
struct TreeBillboardVertex
{
    Vector3f position;
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
};

static_assert(sizeof(TreeBillboardVertex) == 32);

// A mesh with 16-bit indices and four vertices a tree holds at most this many trees.
constexpr size_t kMaxTreesPerBillboardMesh = 16384;

// The quads of `trees` (at most kMaxTreesPerBillboardMesh), four vertices a tree in list order.
// `atlasAreas` holds each prototype's (x, y, width, height) in the imposter atlas; a prototype
// without one gets an empty column. `bounds` is the union of the trees' upright boxes.
void BuildTreeBillboardQuads(const TreeDatabase& database, std::span<const int64_t> trees,
                             std::span<const Vector4f> atlasAreas, const Vector3f& terrainPosition,
                             const Vector3f& terrainSize, std::vector<TreeBillboardVertex>& vertices, AABB& bounds);

// Two triangles a quad, in the order of `order` (positions in the tree list; list order when empty).
void BuildTreeBillboardIndices(size_t treeCount, std::span<const uint32_t> order, std::vector<uint16_t>& indices);
