#pragma once

// The editable polygon mesh a tile is carved in: convex polygons of at most 6 vertices over one
// welded vertex list, each remembering the baked polygon it came from. Vertical convex prisms are cut
// out of the polygons they list, the remainder is rebuilt as convex pieces, slivers and repeated
// vertices are cleaned up, and shared edges are found again.
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Carving/InlineBuffer.h"
#include "Runtime/Navigation/Carving/VertexWeldHash.h"

#include <cstdint>
#include <optional>
#include <span>

namespace VorlaNav
{
class DynamicMesh
{
public:
    static constexpr int kMaxVerts = 6;
    // Indices are 16 bits: a mesh holds fewer than this many vertices and polygons.
    static constexpr size_t kMaxElements = 65535;

    struct Poly
    {
        uint16_t neighbours[kMaxVerts]; // 0 none, else polygon + 1; only ConnectPolygons writes them
        uint16_t verts[kMaxVerts];
        uint8_t vertCount;
        uint8_t carved; // 1 for pieces made by cutting
    };

    // A carve region: vertical planes and the baked polygons they may cut.
    struct DetailHull
    {
        dynamic_array<Plane> planes = dynamic_array<Plane>(kMemTempAlloc);
        dynamic_array<int32_t> polygons = dynamic_array<int32_t>(kMemTempAlloc);
    };

    // A convex piece of a cut polygon, wound like the polygon.
    struct Piece
    {
        Vector3f verts[kMaxVerts];
        int32_t count;
    };

    // Edge codes of a clipped polygon: below kHullEdge an edge of the source polygon (the one ending
    // at that vertex), kHullEdge | j an edge lying on hull plane j. Sixteen bits leave room for any
    // region outline the rebuild makes.
    static constexpr uint16_t kHullEdge = 0x8000;

    explicit DynamicMesh(float tolerance);
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;

    void Reserve(size_t polygonCount, size_t vertexCount);
    int32_t AddVertex(const Vector3f& position);
    void AddPolygon(const uint16_t* vertexIndices, int count, int32_t sourceIndex);
    Poly CreatePolygon(std::span<const Vector3f> positions, uint8_t carved);
    void AddCarvedPolygon(std::span<const Vector3f> positions, int32_t sourceIndex, uint8_t carved);
    // At most kMaxVerts positions, in the polygon's order; answers the count.
    int GetPolygonVertices(size_t polygon, Vector3f* out) const;

    // Answers whether any polygon was cut. When a hull would take the vertex or polygon count to
    // kMaxElements the cut stops there, the mesh is left as it was before that hull and overflowed
    // is set; the hulls before it stay cut.
    bool ClipPolys(std::span<const DetailHull> hulls, bool* overflowed = nullptr);
    void Reconstruct();

    // The parts of the cut, open for tests and for the rebuild's own use.
    void IntersectPolygonWithHull(std::span<const Vector3f> polygon, std::span<const Plane> planes,
                                  GrowableBuffer<Vector3f>& inside, GrowableBuffer<uint16_t>& codes) const;
    void SubtractHull(std::span<const Vector3f> polygon, std::span<const Vector3f> inside,
                      std::span<const uint16_t> codes, std::span<const Plane> planes,
                      dynamic_array<Piece>& pieces) const;
    static std::optional<Piece> MergeConvexPolygons(const Piece& a, const Piece& b);
    static void MergePolygonPieces(dynamic_array<Piece>& pieces);

    void RemoveThinPolygons();
    void CollapsePolygon(size_t index);
    void ReplaceVertex(uint16_t from, uint16_t to);
    void RemoveRepeatedVertices();
    void CompactVertices();
    void ConnectPolygons();

    struct EdgeRecord
    {
        uint16_t vert[2];
        uint16_t poly[2];
        uint16_t edge[2]; // 0xFFFF: no second side
    };

    void BuildEdgeList(dynamic_array<EdgeRecord>& edges) const;

    const dynamic_array<Poly>& polygons() const { return m_Polygons; }

    const dynamic_array<Vector3f>& vertices() const { return m_Vertices; }

    dynamic_array<Vector3f>& vertices() { return m_Vertices; }

    const dynamic_array<int32_t>& sourceIndices() const { return m_SourceIndices; }

    float tolerance() const { return m_Tolerance; }

private:
    void removePolygonSwapLast(size_t index);

    dynamic_array<Poly> m_Polygons = dynamic_array<Poly>(kMemTempAlloc);
    dynamic_array<Vector3f> m_Vertices = dynamic_array<Vector3f>(kMemTempAlloc);
    dynamic_array<int32_t> m_SourceIndices = dynamic_array<int32_t>(kMemTempAlloc); // parallel to the polygons
    VertexWeldHash<2048> m_Weld;
    float m_Tolerance;
};

static_assert(sizeof(DynamicMesh::Poly) == 26 && alignof(DynamicMesh::Poly) == 2);
} // namespace VorlaNav
