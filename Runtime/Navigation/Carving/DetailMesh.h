#pragma once

// A tile's detail triangles in tile space for carving: per polygon its vertices (the polygon's, then
// its detail vertices) and triangles, with a bounds tree over the triangles of the larger polygons.
// Triangles reach a callback in batches through an x-z box query; the clip, weld and height-pick
// steps of a tile rebuild are built on it.
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Carving/InlineBuffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace VorlaNav
{
struct dtMeshTile;

struct DetailMeshPoly
{
    int32_t firstVert;
    int32_t vertCount;
    int32_t firstTri;
    int32_t triCount;
    int32_t firstNode;
    int32_t nodeCount; // 0: no tree, the triangles are scanned
};

// Leaves (index >= 0) hold a triangle's number within its polygon; an inner node holds -(s - 1),
// s being the size of its subtree. Depth first, each node before its two subtrees.
struct DetailBVNode
{
    float bmin[3];
    float bmax[3];
    int32_t index;
};

static_assert(sizeof(DetailBVNode) == 28);

struct DetailBVItem
{
    float bmin[3];
    float bmax[3];
    int32_t index;
};

struct DetailMesh
{
    dynamic_array<Vector3f> vertices = dynamic_array<Vector3f>(kMemTempAlloc);
    dynamic_array<uint16_t> triangles =
        dynamic_array<uint16_t>(kMemTempAlloc); // four per triangle: three corners of the polygon's record, flags
    dynamic_array<DetailMeshPoly> polygons = dynamic_array<DetailMeshPoly>(kMemTempAlloc);
    dynamic_array<DetailBVNode> nodes = dynamic_array<DetailBVNode>(kMemTempAlloc);
};

// Polygons with this many triangles or more get a tree.
constexpr int kDetailTreeMinTriangles = 7;
constexpr int kDetailQueryBatch = 32;

// tile must have passed validTileBlob.
void BuildDetailMesh(DetailMesh& out, const dtMeshTile& tile, const Vector3f& centre);
int32_t SubdivideDetailBVTree(dynamic_array<DetailBVNode>& nodes, DetailBVItem* items, int32_t first, int32_t end);

class QueryDetailBVTreeCallback
{
public:
    // Each number is an index into the mesh's triangles; at most kDetailQueryBatch at a time.
    virtual void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                                  int count) = 0;

protected:
    ~QueryDetailBVTreeCallback() = default;
};

// Only x and z of the box are tested.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& boxMin,
                       const Vector3f& boxMax, QueryDetailBVTreeCallback& callback);

// -1 wholly inside (out untouched), 1 wholly outside, 0 clipped into out.
int ClipPolygonToPlane(GrowableBuffer<Vector3f>& out, std::span<const Vector3f> polygon, const Plane& plane);
// In place; the polygon becomes empty once a plane has it wholly outside.
void ClipPolygonToPlanes(GrowableBuffer<Vector3f>& polygon, std::span<const Plane> planes,
                         GrowableBuffer<Vector3f>& scratch);

struct ClippedDetailMesh
{
    int32_t polygon = -1; // in the dynamic mesh
    dynamic_array<Vector3f> vertices = dynamic_array<Vector3f>(kMemTempAlloc);
    dynamic_array<uint16_t> triangles = dynamic_array<uint16_t>(kMemTempAlloc); // three per triangle
};

// One entry per polygon of the dynamic mesh, null for polygons that keep a fan (untouched, or carved
// with as many vertices as their source record). Vertices come out in world space (centre added).
void ClipDetailMeshes(std::vector<std::unique_ptr<ClippedDetailMesh>>& out, const DynamicMesh& mesh,
                      const DetailMesh& detail, const Vector3f& centre, float weldTolerance);

// Narrows region.polygons to those whose detail triangles reach inside the shape and sets
// region.planes to the outline of what lies inside, slightly enlarged; a region left without an
// outline keeps no polygons.
void BuildDetailHulls(DynamicMesh::DetailHull& region, std::span<const Plane> shapePlanes, const MinMaxAABB& queryBox,
                      const DetailMesh& detail);

class PickHeightCallback final : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& point);

    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                          int count) override;

    Vector3f point;
    float height;
    float best; // squared horizontal distance of the triangle edge that gave the height; 0 when under a triangle
};

float PickDetailPolyHeight(const DetailMesh& detail, const DetailMeshPoly& poly, const Vector3f& point);
} // namespace VorlaNav
