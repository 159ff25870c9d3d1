#pragma once

// Questions about one navigation mesh under a filter: nearest polygons and points, surface heights,
// portals and step costs; and the node pools and open list that the searches built on it use. The
// pools and the list are made once by initialize, so no search allocates. One thread at a time.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMesh;

constexpr int kAreaCount = 32;

// A polygon or entry passes when its flags (the bit 1 << area) share a bit with the include mask.
class dtQueryFilter
{
public:
    dtQueryFilter();

    float areaCost(int area) const { return m_AreaCosts[area & (kAreaCount - 1)]; }

    // A negative or NaN cost is stored as 0: a negative one would let a search reopen nodes without
    // end. An infinite cost stays and loses every comparison.
    void setAreaCost(int area, float cost);

    uint32_t includeMask() const { return m_IncludeMask; }

    void setIncludeMask(uint32_t mask) { m_IncludeMask = mask; }

    bool passes(uint32_t flags) const { return (flags & m_IncludeMask) != 0; }

private:
    float m_AreaCosts[kAreaCount];
    uint32_t m_IncludeMask;
};

constexpr uint32_t kNodeParentMask = 0x3FFFFFFFu; // parent index + 1, 0 none
constexpr uint32_t kNodeOpen = 1u << 30;
constexpr uint32_t kNodeClosed = 1u << 31;

struct SearchNode
{
    float position[3]; // on the portal through which the search entered the polygon
    float cost;        // from the start
    float total;       // cost + heuristic
    uint32_t state;
    NavRef ref;
};

constexpr uint16_t kNoNodeIndex = 0xFFFF;
constexpr int kMaxSearchNodes = 65535;
constexpr int kSmallPoolNodes = 64;
constexpr int kSmallPoolBuckets = 32;

struct SearchNodePool
{
    SearchNode* nodes;
    uint16_t* firstInBucket; // kNoNodeIndex empty
    uint16_t* next;
    int32_t maxNodes;
    int32_t bucketCount; // a power of two
    int32_t nodeCount;
};

// A binary min-heap by total; equal totals keep insertion order along a parent chain.
struct SearchOpenList
{
    SearchNode** heap;
    int32_t capacity;
    int32_t size;
};

struct PathSearchState
{
    NavStatus status;
    SearchNode* bestNode;
    SearchNode* pathHead; // set by the search's end
    float bestHeuristic;
    NavRef startRef;
    NavRef endRef;
    float startPosition[3];
    float endPosition[3];
    const dtQueryFilter* filter;
};

struct dtNavMeshQuery
{
    const dtNavMesh* mesh;
    PathSearchState search;
    SearchNodePool* smallPool; // local searches, apart from a sliced search in the main pool
    SearchNodePool* mainPool;  // null with 0 maximum nodes
    SearchOpenList* openList;
};

uint32_t nodeBucketOf(NavRef ref, int32_t bucketCount);

// Null when the query cannot be made or initialize refuses.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh& mesh, int maxNodes);
// Maximum nodes is 0 (no path search) or 4 to 65535; anything else fails with DetailBadArgument
// and makes nothing. A failed allocation frees all that was made and reports DetailNoMemory.
NavStatus initialize(dtNavMeshQuery& query, const dtNavMesh& mesh, int maxNodes);
void destroyNavMeshQuery(dtNavMeshQuery* query);

// The node for the reference, a new one (cost, total and state 0, position as it was) when it has
// none, or null when the pool is full.
SearchNode* acquireNode(SearchNodePool& pool, NavRef ref);
SearchNode* lookupNode(const SearchNodePool& pool, NavRef ref);
void resetPool(SearchNodePool& pool);

inline uint32_t nodeIndexOf(const SearchNodePool& pool, const SearchNode* node)
{
    return uint32_t(node - pool.nodes);
}

inline SearchNode* nodeParent(const SearchNodePool& pool, const SearchNode* node)
{
    const uint32_t parent = node->state & kNodeParentMask;
    return parent != 0 ? &pool.nodes[parent - 1] : nullptr;
}

inline void setNodeParent(const SearchNodePool& pool, SearchNode* node, const SearchNode* parent)
{
    node->state = (node->state & ~kNodeParentMask) | (parent != nullptr ? nodeIndexOf(pool, parent) + 1 : 0);
}

// Turns the parent chain that ends at node around, so each parent names its successor; answers
// the chain's first node.
SearchNode* reverseNodeChain(const SearchNodePool& pool, SearchNode* node, int* outLength);

void openListClear(SearchOpenList& list);
void openListPush(SearchOpenList& list, SearchNode* node);
SearchNode* openListPop(SearchOpenList& list);
// Raises the node after its total fell.
void openListReprioritise(SearchOpenList& list, SearchNode* node);

// Always succeeds; the reference is 0 and the point (0, 0, 0) when no passing polygon lies in the box.
NavStatus findNearestPoly(const dtNavMeshQuery& query, const float* centre, const float* halfExtents,
                          const dtQueryFilter& filter, NavRef* outRef, float* outNearest);
// The nearest point of the outline with the detail surface's height; an entry's nearer endpoint.
NavStatus nearestPointOnPolygon(const dtNavMeshQuery& query, NavRef ref, const float* position, float* out);
// As above with heights interpolated along the outline; a point inside keeps its own y.
NavStatus nearestPointOnOutline(const dtNavMeshQuery& query, NavRef ref, const float* position, float* out);
NavStatus polygonHeightAt(const dtNavMeshQuery& query, NavRef ref, const float* position, float* outHeight);
// The points where from and to meet, left then right as seen from inside from.
NavStatus portalBetween(const dtNavMeshQuery& query, NavRef from, NavRef to, float* outLeft, float* outRight);
// The polygon case of nearestPointOnOutline for a resolved polygon; true when the position lies
// inside (and is kept).
bool nearestOutlinePoint(const dtMeshTile& tile, const TilePolygon& poly, const float* position, float* out);
// The first link of from (a polygon or entry) to to, or null.
const PolygonLink* linkBetween(const dtNavMesh& mesh, NavRef from, NavRef to);
// Cost of moving one unit in the live polygon or entry.
float costFactorOf(const dtNavMesh& mesh, const dtQueryFilter& filter, NavRef ref);
} // namespace VorlaNav
