/*
 * Holds the working memory of searches and answers point, height, portal and cost questions
 * against one mesh. initialize allocates the node pools and the open list; afterwards nodes are
 * handed out through a hash of their reference and dropped together by resetPool. An off-mesh
 * reference is answered from its entry's two snapped endpoints. A polygon reference is resolved
 * first; its outline then settles a nearest point, and its detail triangles give the surface
 * height. findNearestPoly takes the same polygon path for many candidates through a callback. The
 * mesh is held by pointer, so it must outlive the query.
 */
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace VorlaNav
{
// With the full mask a polygon passes if it has any flag at all; one whose flags are 0 still
// fails, because passes needs a shared bit.
dtQueryFilter::dtQueryFilter()
    : m_IncludeMask(0xFFFFFFFFu)
{
    for (float& cost : m_AreaCosts)
    {
        cost = 1.0f;
    }
}

void dtQueryFilter::setAreaCost(int area, float cost)
{
    // Writing ignores an area outside 0 to 31, whereas areaCost wraps it with a mask: area 33 is
    // dropped here but reads the cost of area 1.
    if (area < 0 || area >= kAreaCount)
    {
        return;
    }
    // NaN needs its own test because NaN < 0 is false and would let it through. The whole ||
    // expression is the condition of the ?: operator.
    m_AreaCosts[area] = std::isnan(cost) || cost < 0.0f ? 0.0f : cost;
}

// Mixes the high bits of the reference down into the low ones, since the final mask keeps just the
// low bits. The mask works as a remainder only for a power of two: 32 buckets give mask 31.
// Reference 0 wraps to all ones at the subtraction, which is well defined for unsigned values.
uint32_t nodeBucketOf(NavRef ref, int32_t bucketCount)
{
    uint64_t k = ref * 0x3FFFFull - 1u;
    k ^= k >> 31;
    k *= 21u;
    k ^= k >> 11;
    k *= 65u;
    k ^= k >> 22;
    return uint32_t(k & uint64_t(bucketCount - 1));
}

namespace
{
void DestroyPool(SearchNodePool* pool)
{
    if (pool == nullptr)
    {
        return;
    }
    navFree(pool->nodes);
    navFree(pool->next);
    navFree(pool->firstInBucket);
    navFree(pool);
}

// The node, next and bucket arrays are made all or none.
SearchNodePool* CreatePool(int maxNodes, int bucketCount)
{
    void* memory = navAlloc(sizeof(SearchNodePool));
    if (memory == nullptr)
    {
        return nullptr;
    }
    // Value-initialisation nulls the array pointers and zeroes the node count before anything is
    // allocated.
    SearchNodePool* pool = new (memory) SearchNodePool{};
    pool->maxNodes = maxNodes;
    pool->bucketCount = bucketCount;
    pool->nodes = static_cast<SearchNode*>(navAlloc(sizeof(SearchNode) * size_t(maxNodes)));
    pool->next = static_cast<uint16_t*>(navAlloc(sizeof(uint16_t) * size_t(maxNodes)));
    pool->firstInBucket = static_cast<uint16_t*>(navAlloc(sizeof(uint16_t) * size_t(bucketCount)));
    // Checked after all three attempts, so DestroyPool may be given a pool in which some arrays
    // are null.
    if (pool->nodes == nullptr || pool->next == nullptr || pool->firstInBucket == nullptr)
    {
        DestroyPool(pool);
        return nullptr;
    }
    memset(pool->nodes, 0, sizeof(SearchNode) * size_t(maxNodes));
    memset(pool->next, 0xFF, sizeof(uint16_t) * size_t(maxNodes));
    // Needed for a new pool too: until this call the bucket heads are raw memory, and a lookup
    // would follow them as node indices.
    resetPool(*pool);
    return pool;
}

void DestroyOpenList(SearchOpenList* list)
{
    if (list == nullptr)
    {
        return;
    }
    navFree(list->heap);
    navFree(list);
}

SearchOpenList* CreateOpenList(int capacity)
{
    void* memory = navAlloc(sizeof(SearchOpenList));
    if (memory == nullptr)
    {
        return nullptr;
    }
    SearchOpenList* list = new (memory) SearchOpenList{};
    list->capacity = capacity;
    list->heap = static_cast<SearchNode**>(navAlloc(sizeof(SearchNode*) * size_t(capacity)));
    if (list->heap == nullptr)
    {
        DestroyOpenList(list);
        return nullptr;
    }
    return list;
}

// The smallest power of two not below maxNodes / 4, for chains of about four nodes in a full pool.
// 100 nodes give 25, so 32 buckets; 4 nodes give 1; 65535 nodes give 16383, so 16384.
int BucketsFor(int maxNodes)
{
    int buckets = 1;
    while (buckets < maxNodes / 4)
    {
        buckets <<= 1;
    }
    return buckets;
}

// Nulling the pointers lets this run again on the same query, as happens when initialize fails or
// is repeated and destroyNavMeshQuery follows.
void ReleasePools(dtNavMeshQuery& query)
{
    DestroyPool(query.smallPool);
    DestroyPool(query.mainPool);
    DestroyOpenList(query.openList);
    query.smallPool = nullptr;
    query.mainPool = nullptr;
    query.openList = nullptr;
}

} // namespace

NavStatus initialize(dtNavMeshQuery& query, const dtNavMesh& mesh, int maxNodes)
{
    // Tested before anything is released, so a refused count leaves an already initialised query
    // as it was. The upper limit keeps the highest node index at 65534, one below the kNoNodeIndex
    // mark.
    if (maxNodes != 0 && (maxNodes < 4 || maxNodes > kMaxSearchNodes))
    {
        return StatusFailed | DetailBadArgument;
    }
    // Reads the old pool pointers, so a query must be zeroed before its first initialize;
    // createNavMeshQuery does that with its braces.
    ReleasePools(query);
    query.mesh = &mesh;
    // The search state holds pointers to nodes of the pools just freed, so it is cleared with
    // them.
    query.search = PathSearchState{};
    query.smallPool = CreatePool(kSmallPoolNodes, kSmallPoolBuckets);
    if (query.smallPool == nullptr)
    {
        return StatusFailed | DetailNoMemory;
    }
    if (maxNodes == 0)
    {
        return StatusSucceeded;
    }
    query.mainPool = CreatePool(maxNodes, BucketsFor(maxNodes));
    // The list gets the capacity of the main pool, one slot for each node. A failed main pool also
    // leaves it null, so the single test below catches both failures.
    query.openList = query.mainPool != nullptr ? CreateOpenList(maxNodes) : nullptr;
    if (query.openList == nullptr)
    {
        ReleasePools(query);
        return StatusFailed | DetailNoMemory;
    }
    return StatusSucceeded;
}

dtNavMeshQuery* createNavMeshQuery(const dtNavMesh& mesh, int maxNodes)
{
    void* memory = navAlloc(sizeof(dtNavMeshQuery));
    if (memory == nullptr)
    {
        return nullptr;
    }
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery{};
    if (statusFailed(initialize(*query, mesh, maxNodes)))
    {
        // Freeing the query alone is enough: initialize has already released its pools on every
        // failing path.
        navFree(query);
        return nullptr;
    }
    return query;
}

void destroyNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
    {
        return;
    }
    ReleasePools(*query);
    navFree(query);
}

SearchNode* lookupNode(const SearchNodePool& pool, NavRef ref)
{
    for (uint16_t i = pool.firstInBucket[nodeBucketOf(ref, pool.bucketCount)]; i != kNoNodeIndex; i = pool.next[i])
    {
        if (pool.nodes[i].ref == ref)
        {
            return &pool.nodes[i];
        }
    }
    return nullptr;
}

// Looks for an existing node before it tests for room, so a full pool still finds the references
// it holds and refuses new ones only. State 0 leaves a new node without a parent and neither open
// nor closed.
SearchNode* acquireNode(SearchNodePool& pool, NavRef ref)
{
    const uint32_t bucket = nodeBucketOf(ref, pool.bucketCount);
    for (uint16_t i = pool.firstInBucket[bucket]; i != kNoNodeIndex; i = pool.next[i])
    {
        if (pool.nodes[i].ref == ref)
        {
            return &pool.nodes[i];
        }
    }
    if (pool.nodeCount >= pool.maxNodes)
    {
        return nullptr;
    }
    const uint16_t index = uint16_t(pool.nodeCount++);
    SearchNode& node = pool.nodes[index];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.state = 0;
    node.ref = ref;
    // The new node goes in front of its bucket's chain. Its next index must be set before the head
    // is replaced, or the rest of the chain would be lost.
    pool.next[index] = pool.firstInBucket[bucket];
    pool.firstInBucket[bucket] = index;
    return &node;
}

// Emptying the bucket heads is enough, since nodes are reachable through them alone: 0xFF in both
// bytes makes kNoNodeIndex. The node records stay and are handed out again from index 0, so node
// pointers kept from before a reset soon name other polygons.
void resetPool(SearchNodePool& pool)
{
    memset(pool.firstInBucket, 0xFF, sizeof(uint16_t) * size_t(pool.bucketCount));
    pool.nodeCount = 0;
}

namespace
{
// Moves larger parents down into the hole and writes the node once at the end, so the slot at
// index may hold anything on entry. A parent with an equal total stops the climb.
void RaiseFrom(SearchOpenList& list, int index, SearchNode* node)
{
    while (index > 0)
    {
        const int parent = (index - 1) / 2;
        if (!(node->total < list.heap[parent]->total))
        {
            break;
        }
        list.heap[index] = list.heap[parent];
        index = parent;
    }
    list.heap[index] = node;
}
} // namespace

void openListClear(SearchOpenList& list)
{
    list.size = 0;
}

void openListPush(SearchOpenList& list, SearchNode* node)
{
    if (list.size >= list.capacity)
    {
        return; // cannot happen: the list holds as many as the pool it serves
    }
    RaiseFrom(list, list.size++, node);
}

// The hole left at the root sinks to the bottom along the smaller children, then the last node is
// put there and raised. Totals 1, 3, 2, 7: the hole takes 2 and moves to slot 2, 7 fills it and
// stays, leaving 2, 3, 7.
SearchNode* openListPop(SearchOpenList& list)
{
    if (list.size == 0)
    {
        return nullptr;
    }
    SearchNode* top = list.heap[0];
    --list.size;
    if (list.size == 0)
    {
        return top;
    }
    SearchNode* last = list.heap[list.size];
    int hole = 0;
    for (int child = 1; child < list.size; child = hole * 2 + 1)
    {
        // The first test keeps the right child within the heap, as a last parent may have a left
        // child only. On equal totals the left one moves up.
        if (child + 1 < list.size && list.heap[child]->total > list.heap[child + 1]->total)
        {
            ++child;
        }
        list.heap[hole] = list.heap[child];
        hole = child;
    }
    RaiseFrom(list, hole, last);
    return top;
}

// A linear search, because nodes do not record their place in the heap. The node is only ever
// moved towards the root, so its total may have fallen but not risen; a node that is not in the
// list changes nothing.
void openListReprioritise(SearchOpenList& list, SearchNode* node)
{
    for (int i = 0; i < list.size; ++i)
    {
        if (list.heap[i] == node)
        {
            RaiseFrom(list, i, node);
            return;
        }
    }
}

// The outline's nearest point; true when the position lies inside and is kept.
bool nearestOutlinePoint(const dtMeshTile& tile, const TilePolygon& poly, const float* position, float* out)
{
    float verts[kMaxPolyVerts * 3];
    float edgeDist[kMaxPolyVerts];
    float edgeT[kMaxPolyVerts];
    const int count = poly.vertCount < kMaxPolyVerts ? poly.vertCount : kMaxPolyVerts;
    if (count < 3)
    {
        copyPoint(out, position); // the tile check refuses such polygons
        return true;
    }
    for (int i = 0; i < count; ++i)
    {
        copyPoint(&verts[i * 3], &tile.vertices[poly.verts[i] * 3]);
    }
    // Fills the distance and t arrays that the choice of edge below relies on. Edge j runs from
    // vertex j to the next one, and its distance is squared and measured in xz.
    if (insidePolygonWithEdgeDistances(position, verts, count, edgeDist, edgeT))
    {
        copyPoint(out, position);
        return true;
    }
    int best = 0;
    for (int j = 1; j < count; ++j)
    {
        if (edgeDist[j] < edgeDist[best])
        {
            best = j;
        }
    }
    // The remainder closes the outline: in a polygon of 4, edge 3 runs from vertex 3 to vertex 0.
    // The loop below interpolates y along the edge with x and z, so the result has the outline's
    // height, not the position's.
    const float* a = &verts[best * 3];
    const float* b = &verts[((best + 1) % count) * 3];
    for (int k = 0; k < 3; ++k)
    {
        out[k] = a[k] + edgeT[best] * (b[k] - a[k]);
    }
    return false;
}

namespace
{
// The detail mesh is found by the polygon's offset in its tile, so poly must be an element of
// tile.polygons and not a copy. The first triangle that covers the position in xz gives the
// height.
float DetailHeightAt(const dtMeshTile& tile, const TilePolygon& poly, const float* position)
{
    const TileDetailMesh& detail = tile.detailMeshes[&poly - tile.polygons];
    for (int k = 0; k < detail.triCount; ++k)
    {
        const TileDetailTriangle& tri = tile.detailTriangles[detail.triBase + uint32_t(k)];
        float height = 0.0f;
        if (triangleHeightAt(position, detailCorner(tile, poly, detail, tri.verts[0]),
                             detailCorner(tile, poly, detail, tri.verts[1]),
                             detailCorner(tile, poly, detail, tri.verts[2]), height))
        {
            return height;
        }
    }
    // Reached when no triangle covers the position, as with a point outside the polygon or one
    // that rounding puts just past a border. The height then comes from the closest point on any
    // detail edge: with ends at 1 and 3 and t 0.25 it is 1.5.
    float bestDist = FLT_MAX;
    float bestHeight = FLT_MAX;
    for (int k = 0; k < detail.triCount; ++k)
    {
        const TileDetailTriangle& tri = tile.detailTriangles[detail.triBase + uint32_t(k)];
        // j trails i by one corner, so the edges visited are 2-0, 0-1 and 1-2.
        for (int i = 0, j = 2; i < 3; j = i++)
        {
            const float* a = detailCorner(tile, poly, detail, tri.verts[j]);
            const float* b = detailCorner(tile, poly, detail, tri.verts[i]);
            float t = 0.0f;
            const float d = pointSegmentDistanceSq2D(position, a, b, t);
            if (d < bestDist)
            {
                bestDist = d;
                bestHeight = a[1] + t * (b[1] - a[1]);
            }
        }
    }
    return bestHeight;
}

void NearestOnPolygonCase(const dtMeshTile& tile, const TilePolygon& poly, const float* position, float* out)
{
    // The outline comes first because the height must be read at the clamped point; the y it
    // leaves in out is then overwritten.
    nearestOutlinePoint(tile, poly, position, out);
    out[1] = DetailHeightAt(tile, poly, out);
}

// Keeps the best candidate in its members, so the result carries across any number of process
// calls. The filter and centre are not copied and must live as long as this object.
class FilteredNearestQuery final : public dtQueryCallback
{
public:
    FilteredNearestQuery(const dtQueryFilter& filter, const float* centre)
        : m_Filter(filter)
        , m_Centre(centre)
    {
    }

    void process(const dtMeshTile& tile, const NavRef* refs, const TilePolygon* const* polygons, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (!m_Filter.passes(polygons[i]->flags))
            {
                continue;
            }
            float p[3];
            NearestOnPolygonCase(tile, *polygons[i], m_Centre, p);
            // Measured in 3D to the point at surface height, so stacked floors are told apart: for
            // a centre at y 2 between floors at 0 and 3, the squared distances are 4 and 1 and the
            // upper one wins. On a tie the earlier polygon stays.
            const float d = distanceSq3D(p, m_Centre);
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                copyPoint(m_Nearest, p);
            }
        }
    }

    NavRef BestRef() const { return m_BestRef; }

    const float* Nearest() const { return m_Nearest; }

private:
    const dtQueryFilter& m_Filter;
    const float* m_Centre;
    NavRef m_BestRef = 0;
    float m_BestDistance = FLT_MAX;
    float m_Nearest[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace

const PolygonLink* linkBetween(const dtNavMesh& mesh, NavRef from, NavRef to)
{
    // linkAt turns an index outside the pool, such as -1, into null, which ends the walk.
    for (const PolygonLink* link = firstLinkOf(mesh, from); link != nullptr; link = linkAt(mesh, link->next))
    {
        if (link->target == to)
        {
            return link;
        }
    }
    return nullptr;
}

// For start S, then A, then node B: B loses its parent, A gets B, S gets A, and S is returned with
// length 3. The open and closed bits survive. Afterwards nodeParent answers the successor, so a
// chain must be turned round again before code that expects the start at its end.
SearchNode* reverseNodeChain(const SearchNodePool& pool, SearchNode* node, int* outLength)
{
    SearchNode* previous = nullptr;
    int length = 0;
    // Costs never rise along a parent chain, so it cannot loop; the bound only guards the pool.
    while (node != nullptr && length < pool.nodeCount)
    {
        // Read before setNodeParent overwrites it, or the rest of the chain could not be reached.
        SearchNode* parent = nodeParent(pool, node);
        setNodeParent(pool, node, previous);
        previous = node;
        node = parent;
        ++length;
    }
    if (outLength != nullptr)
    {
        *outLength = length;
    }
    return previous;
}

NavStatus findNearestPoly(const dtNavMeshQuery& query, const float* centre, const float* halfExtents,
                          const dtQueryFilter& filter, NavRef* outRef, float* outNearest)
{
    FilteredNearestQuery nearest(filter, centre);
    // The box only selects candidates. The nearest point found is not tested against it and may
    // lie beyond the half extents.
    collectPolygonsInBox(*query.mesh, centre, halfExtents, nearest);
    if (outRef != nullptr)
    {
        *outRef = nearest.BestRef();
    }
    if (outNearest != nullptr)
    {
        copyPoint(outNearest, nearest.Nearest());
    }
    return StatusSucceeded;
}

NavStatus nearestPointOnPolygon(const dtNavMeshQuery& query, NavRef ref, const float* position, float* out)
{
    if (refIsConnection(ref))
    {
        const OffMeshEntry* entry = connectionFromRef(*query.mesh, ref);
        if (entry == nullptr)
        {
            return StatusFailed;
        }
        const float* a = entry->endpoints[0].snapped;
        const float* b = entry->endpoints[1].snapped;
        // Equal distances choose the second endpoint.
        copyPoint(out, distanceSq3D(a, position) < distanceSq3D(b, position) ? a : b);
        return StatusSucceeded;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(*query.mesh, ref, &tile, &poly)))
    {
        return StatusFailed | DetailBadArgument;
    }
    NearestOnPolygonCase(*tile, *poly, position, out);
    return StatusSucceeded;
}

NavStatus nearestPointOnOutline(const dtNavMeshQuery& query, NavRef ref, const float* position, float* out)
{
    if (refIsConnection(ref))
    {
        const OffMeshEntry* entry = connectionFromRef(*query.mesh, ref);
        if (entry == nullptr)
        {
            return StatusFailed | DetailBadArgument;
        }
        const float* a = entry->endpoints[0].snapped;
        const float* b = entry->endpoints[1].snapped;
        copyPoint(out, distanceSq3D(a, position) < distanceSq3D(b, position) ? a : b);
        return StatusSucceeded;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(*query.mesh, ref, &tile, &poly)))
    {
        return StatusFailed | DetailBadArgument;
    }
    nearestOutlinePoint(*tile, *poly, position, out);
    return StatusSucceeded;
}

// A polygon reference is not tested for holding the position: one outside it succeeds with the
// height of the nearest detail edge.
NavStatus polygonHeightAt(const dtNavMeshQuery& query, NavRef ref, const float* position, float* outHeight)
{
    if (refIsConnection(ref))
    {
        const OffMeshEntry* entry = connectionFromRef(*query.mesh, ref);
        if (entry == nullptr)
        {
            return StatusFailed | DetailBadArgument;
        }
        const float* a = entry->endpoints[0].snapped;
        const float* b = entry->endpoints[1].snapped;
        const float d0 = std::sqrt(distanceSq3D(position, a));
        const float d1 = std::sqrt(distanceSq3D(position, b));
        // The two distances weigh the endpoint heights without projecting onto the segment. With
        // heights 0 and 4 and distances 1 and 3 the answer is 1. The sum is 0 when both endpoints
        // and the position coincide, which would otherwise divide 0 by 0.
        const float sum = d0 + d1;
        *outHeight = sum > 0.0f ? a[1] + d0 / sum * (b[1] - a[1]) : a[1];
        return StatusSucceeded;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(*query.mesh, ref, &tile, &poly)))
    {
        return StatusFailed | DetailBadArgument;
    }
    *outHeight = DetailHeightAt(*tile, *poly, position);
    return StatusSucceeded;
}

NavStatus portalBetween(const dtNavMeshQuery& query, NavRef from, NavRef to, float* outLeft, float* outRight)
{
    const dtNavMesh& mesh = *query.mesh;
    if (refIsConnection(from) || refIsConnection(to))
    {
        const PolygonLink* link = linkBetween(mesh, from, to);
        const OffMeshEntry* entry = connectionFromRef(mesh, refIsConnection(from) ? from : to);
        // The link's edge serves as the endpoint index here, in either direction, so anything
        // above 1 would read past the two endpoints.
        if (link == nullptr || entry == nullptr || link->edge > 1)
        {
            return StatusFailed;
        }
        // Left and right get the same point: an off-mesh portal has no width.
        copyPoint(outLeft, entry->endpoints[link->edge].snapped);
        copyPoint(outRight, entry->endpoints[link->edge].snapped);
        return StatusSucceeded;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(mesh, from, &tile, &poly)) || !refIsLive(mesh, to))
    {
        return StatusFailed | DetailBadArgument;
    }
    const PolygonLink* link = linkBetween(mesh, from, to);
    if (link == nullptr || link->edge >= poly->vertCount)
    {
        return StatusFailed | DetailBadArgument;
    }
    const float* p0 = &tile->vertices[poly->verts[link->edge] * 3];
    const float* p1 = &tile->vertices[poly->verts[(link->edge + 1) % poly->vertCount] * 3];
    // An internal link, or one spanning the full 0 to 255 range, uses the vertices themselves,
    // which avoids rounding the ends.
    if (link->side == kLinkInternal || (link->portalMin == 0 && link->portalMax == 255))
    {
        copyPoint(outLeft, p0);
        copyPoint(outRight, p1);
        return StatusSucceeded;
    }
    // Scales the byte range to 0..1 along the edge. Limits 51 and 204 give about 0.2 and 0.8, so
    // on an edge 10 long the portal runs from 2 to 8. The factor is slightly above 1/255, so 255
    // could round past 1 without the upper clamp.
    const float tMin = std::fmax(float(link->portalMin) * 0.003921569f, 0.0f);
    const float tMax = std::fmin(float(link->portalMax) * 0.003921569f, 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        outLeft[k] = p0[k] + tMin * (p1[k] - p0[k]);
        outRight[k] = p0[k] + tMax * (p1[k] - p0[k]);
    }
    return StatusSucceeded;
}

float costFactorOf(const dtNavMesh& mesh, const dtQueryFilter& filter, NavRef ref)
{
    if (refIsConnection(ref))
    {
        const OffMeshEntry* entry = connectionFromRef(mesh, ref);
        if (entry == nullptr)
        {
            return 0.0f;
        }
        // Exactly -1 means no override; any other value, 0 included, replaces the area's cost and
        // bypasses the filter.
        return entry->costOverride != -1.0f ? entry->costOverride : filter.areaCost(entry->area);
    }
    return filter.areaCost(areaOf(mesh, ref));
}
} // namespace VorlaNav
