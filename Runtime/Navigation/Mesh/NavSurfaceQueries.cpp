/*
 * Answers local questions about the mesh around one polygon: sliding a point, casting a segment,
 * gathering nearby polygons and listing a polygon's edges as walls and openings. slideAlongSurface
 * and gatherNeighbourhood flood outwards with a WorkQueue and the query's small node pool, which
 * each resets first, so nodes from an earlier call do not survive. castSegment needs neither and
 * follows one link at a time, while polygonWallSegments reads a single polygon and sorts its
 * border links with insertInterval. All of them refuse a starting reference that does not resolve,
 * and the filter decides which neighbours count as open.
 */
#include "Runtime/Navigation/Mesh/NavSurfaceQueries.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <cfloat>
#include <cmath>

namespace VorlaNav
{
namespace
{
// Bounds how many neighbours polygonOutline returns for one edge; the slots of edge j start at j *
// kNeighboursPerEdge.
constexpr int kNeighboursPerEdge = 4;

// Nodes taken from the front; at most kLocalQueueSize wait at once.
class WorkQueue
{
public:
    bool Empty() const { return m_Count == 0; }

    // Push does not check for space, so test this first; a push into a full ring would overwrite
    // the front node.
    bool HasRoom() const { return m_Count < kLocalQueueSize; }

    void Push(SearchNode* node)
    {
        // The ring wraps: with the head in the last slot and one node waiting, the next one lands
        // in slot 0.
        m_Nodes[(m_Head + m_Count) % kLocalQueueSize] = node;
        ++m_Count;
    }

    // Needs a queue that is not empty, since the count is lowered without a check.
    SearchNode* Pop()
    {
        SearchNode* node = m_Nodes[m_Head];
        m_Head = (m_Head + 1) % kLocalQueueSize;
        --m_Count;
        return node;
    }

private:
    SearchNode* m_Nodes[kLocalQueueSize];
    int m_Head = 0;
    int m_Count = 0;
};

bool LiveStart(const dtNavMeshQuery& query, NavRef ref)
{
    return ref != 0 && refIsLive(*query.mesh, ref);
}

} // namespace

// Floods breadth-first from the start polygon until one contains the target, and otherwise stops
// at the closest point on an edge that let nothing new in. The filter must pass the start polygon
// too. On failure outPosition is left unwritten and the visited count is 0.
NavStatus slideAlongSurface(dtNavMeshQuery& query, NavRef startRef, const float* startPosition,
                            const float* targetPosition, const dtQueryFilter& filter, float* outPosition,
                            NavRef* outVisited, int* outVisitedCount, int maxVisited)
{
    *outVisitedCount = 0;
    const dtNavMesh& mesh = *query.mesh;
    if (!LiveStart(query, startRef))
    {
        return StatusFailed | DetailBadArgument;
    }
    if (!filter.passes(flagsOf(mesh, startRef)))
    {
        return StatusFailed;
    }
    SearchNodePool& pool = *query.smallPool;
    resetPool(pool);
    WorkQueue queue;
    SearchNode* start = acquireNode(pool, startRef);
    // Nodes are closed when queued, not when taken out, so a polygon can enter the queue only
    // once.
    start->state = kNodeClosed;
    queue.Push(start);

    float centre[3];
    lerpPoint(centre, startPosition, targetPosition, 0.5f);
    // The circle around the midpoint just covers both ends: a move of 10 units searches within
    // 5.001 units of the middle. Edges further away are not crossed, which bounds the flood.
    const float radius = 0.5f * distance3D(startPosition, targetPosition) + 0.001f;
    const float radiusSq = radius * radius;
    float bestPosition[3];
    copyPoint(bestPosition, startPosition);
    float bestDistance = FLT_MAX;
    SearchNode* best = nullptr;

    float verts[kMaxPolyVerts * 3];
    NavRef neighbours[kMaxPolyVerts * kNeighboursPerEdge];
    while (!queue.Empty())
    {
        SearchNode* current = queue.Pop();
        const int count = polygonOutline(mesh, current->ref, verts, neighbours, kNeighboursPerEdge);
        if (count == 0)
        {
            continue;
        }
        if (insideConvexPolygon(targetPosition, verts, count))
        {
            // The target is taken as given, its height included; it is not projected onto the
            // polygon.
            best = current;
            copyPoint(bestPosition, targetPosition);
            break;
        }
        // Edge j runs from vertex j to vertex i, the one after it. With 4 vertices the first pass
        // has j = 3 and i = 0, the closing edge.
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float t = 0.0f;
            const bool nearCentre = pointSegmentDistanceSq2D(centre, vj, vi, t) <= radiusSq;
            bool passable = false;
            for (int k = 0; k < kNeighboursPerEdge; ++k)
            {
                const NavRef ref = neighbours[j * kNeighboursPerEdge + k];
                if (ref == 0)
                {
                    break;
                }
                SearchNode* node = acquireNode(pool, ref);
                if (node == nullptr || (node->state & kNodeClosed) != 0 || !filter.passes(flagsOf(mesh, ref)) ||
                    !nearCentre)
                {
                    continue;
                }
                // Set before the queue is asked for room, so an open edge is not taken for a wall
                // just because the queue is full.
                passable = true;
                node->state = kNodeClosed;
                setNodeParent(pool, node, current);
                if (queue.HasRoom())
                {
                    queue.Push(node);
                }
            }
            if (!passable)
            {
                // This call overwrites t, which until now belonged to the circle's centre; the
                // lerp below needs the value for the target.
                const float d = pointSegmentDistanceSq2D(targetPosition, vj, vi, t);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = current;
                    lerpPoint(bestPosition, vj, vi, t);
                }
            }
        }
    }

    NavStatus status = StatusSucceeded;
    if (best != nullptr)
    {
        int written = 0;
        // reverseNodeChain turns the parent links round, so following nodeParent now leads from
        // the start to the best polygon. When maxVisited is reached, the part nearest the start is
        // what remains.
        for (const SearchNode* node = reverseNodeChain(pool, best, nullptr); node != nullptr;
             node = nodeParent(pool, node))
        {
            if (written >= maxVisited)
            {
                status |= DetailOutputFull;
                break;
            }
            outVisited[written++] = node->ref;
        }
        *outVisitedCount = written;
        copyPoint(outPosition, bestPosition);
    }
    else
    {
        // Reached when no edge was measured, for example when the start polygon gave no outline;
        // the point stays put and the visited count stays 0.
        copyPoint(outPosition, startPosition);
    }
    return status;
}

// Walks the segment from polygon to polygon through the edge by which it leaves each one, with t
// as the fraction covered so far. It ends at the segment's end, at a wall or refused neighbour, or
// at a polygon it cannot clip against. Off-mesh entries are not followed.
NavStatus castSegment(dtNavMeshQuery& query, NavRef startRef, const float* startPosition, const float* endPosition,
                      const dtQueryFilter& filter, SurfaceCastHit* outHit, NavRef* outPath, int* outPathCount,
                      int maxPath)
{
    *outHit = SurfaceCastHit{};
    if (outPathCount != nullptr)
    {
        *outPathCount = 0;
    }
    const dtNavMesh& mesh = *query.mesh;
    if (!LiveStart(query, startRef))
    {
        return StatusFailed | DetailBadArgument;
    }
    NavRef current = startRef;
    NavRef previous = startRef;
    float t = 0.0f;
    float costSum = 0.0f;
    int pathCount = 0;
    NavStatus status = StatusSucceeded;
    float verts[kMaxPolyVerts * 3];
    for (;;)
    {
        const int count = polygonOutline(mesh, current, verts, nullptr, 0);
        float entryT = 0.0f, exitT = 0.0f;
        int entryEdge = -1, exitEdge = -1;
        if (count == 0 || (!clipSegmentByConvexPolygon(startPosition, endPosition, verts, count, entryT, exitT,
                                                       entryEdge, exitEdge) &&
                           exitEdge != -1))
        {
            // The cast stops at the t where the last polygon was left; previous is the polygon
            // before this one, or the start itself on the first step.
            outHit->t = t;
            outHit->lastRef = previous;
            outHit->nextRef = current;
            break;
        }
        if (exitT > t)
        {
            // Sums fractions of the segment weighted by area cost; the length is multiplied in at
            // the end. For 10 units with 0.4 of them at cost 1 and 0.6 at cost 3, the sum is 2.2
            // and the cost 22.
            costSum += (exitT - t) * filter.areaCost(areaOf(mesh, current));
        }
        if (outPath != nullptr && pathCount < maxPath)
        {
            outPath[pathCount++] = current;
        }
        else
        {
            // A full path does not stop the cast; the hit and the cost are still worked out to the
            // end. The same bit is set when no path buffer is given.
            status |= DetailOutputFull;
        }
        // No exit edge means the segment ends inside this polygon, so nothing was hit.
        if (exitEdge == -1)
        {
            outHit->t = 1.0f;
            outHit->lastRef = current;
            outHit->nextRef = current;
            break;
        }
        // Must be set before the links are searched, because the crossing point on the edge is
        // computed from t.
        t = exitT;
        const float* a = &verts[exitEdge * 3];
        const float* b = &verts[((exitEdge + 1) % count) * 3];
        const PolygonLink* crossing = nullptr;
        for (const PolygonLink* link = firstLinkOf(mesh, current); link != nullptr; link = linkAt(mesh, link->next))
        {
            if (refIsConnection(link->target) || link->edge != exitEdge)
            {
                continue;
            }
            // Such a link spans the whole edge, so there is no need to find where on the edge the
            // segment crosses.
            if (link->side == kLinkInternal || (link->portalMin == 0 && link->portalMax == 255))
            {
                crossing = link;
                break;
            }
            // A border edge can be shared by several neighbours, each holding a part of it. Sides
            // 0 and 4 are compared along z, sides 2 and 6 along x; links on other sides are passed
            // over.
            int axis = -1;
            if (link->side == 0 || link->side == 4)
            {
                axis = 2;
            }
            else if (link->side == 2 || link->side == 6)
            {
                axis = 0;
            }
            if (axis < 0)
            {
                continue;
            }
            const float s = startPosition[axis] + (endPosition[axis] - startPosition[axis]) * t;
            // Portal limits are 255ths of the edge. On an edge from z = 0 to z = 10, limits 51 and
            // 102 give 2 to 4, so a crossing at z = 3 takes this link. The edge may also run
            // downwards, hence the fmin and fmax below.
            const float lo = a[axis] + (b[axis] - a[axis]) * (float(link->portalMin) / 255.0f);
            const float hi = a[axis] + (b[axis] - a[axis]) * (float(link->portalMax) / 255.0f);
            if (s >= std::fmin(lo, hi) && s <= std::fmax(lo, hi))
            {
                crossing = link;
                break;
            }
        }
        if (crossing == nullptr || !filter.passes(flagsOf(mesh, crossing->target)))
        {
            const float dx = b[0] - a[0], dz = b[2] - a[2];
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length > 0.0f)
            {
                // The edge direction turned by 90 degrees in xz and scaled to length 1: an edge
                // along +x gives (0, -1). An edge without length in xz leaves the normal as
                // SurfaceCastHit sets it.
                outHit->wallNormalX = dz / length;
                outHit->wallNormalZ = -dx / length;
            }
            outHit->t = t;
            outHit->lastRef = current;
            // Tells the two kinds of stop apart: 0 where no link covers the crossing point,
            // otherwise the neighbour that the filter refused.
            outHit->nextRef = crossing != nullptr ? crossing->target : 0;
            break;
        }
        previous = current;
        current = crossing->target;
    }
    // The shares in costSum are fractions of the whole segment, so the full length is right even
    // when the cast stopped early.
    outHit->cost = costSum * distance3D(startPosition, endPosition);
    if (outPathCount != nullptr)
    {
        *outPathCount = pathCount;
    }
    return status;
}

// Floods from the start polygon through portals that come within radius of centre in xz, and keeps
// only polygons that do not overlap those already kept, so the result can be laid out flat.
// outParents, if given, holds for each result the polygon it was reached from, 0 for the start.
NavStatus gatherNeighbourhood(dtNavMeshQuery& query, NavRef startRef, const float* centre, const dtQueryFilter& filter,
                              NavRef* outRefs, NavRef* outParents, int* outCount, int maxRefs, float radius)
{
    *outCount = 0;
    const dtNavMesh& mesh = *query.mesh;
    if (!LiveStart(query, startRef))
    {
        return StatusFailed | DetailBadArgument;
    }
    SearchNodePool& pool = *query.smallPool;
    resetPool(pool);
    WorkQueue queue;
    SearchNode* start = acquireNode(pool, startRef);
    start->state = kNodeClosed;
    queue.Push(start);
    int count = 0;
    NavStatus status = StatusSucceeded;
    if (maxRefs >= 1)
    {
        outRefs[0] = startRef;
        if (outParents != nullptr)
        {
            outParents[0] = 0;
        }
        count = 1;
    }
    else
    {
        // With no room even for the start the search still runs, but nothing is written and the
        // count stays 0.
        status |= DetailOutputFull;
    }
    const float radiusSq = radius * radius;
    float candidate[kMaxPolyVerts * 3];
    float accepted[kMaxPolyVerts * 3];
    while (!queue.Empty())
    {
        SearchNode* current = queue.Pop();
        for (const PolygonLink* link = firstLinkOf(mesh, current->ref); link != nullptr;
             link = linkAt(mesh, link->next))
        {
            const NavRef n = link->target;
            if (n == 0 || refIsConnection(n))
            {
                continue;
            }
            SearchNode* node = acquireNode(pool, n);
            if (node == nullptr || (node->state & kNodeClosed) != 0 || !filter.passes(flagsOf(mesh, n)))
            {
                continue;
            }
            float left[3], right[3];
            if (statusFailed(portalBetween(query, current->ref, n, left, right)))
            {
                continue;
            }
            float t = 0.0f;
            // A polygon turned down here is not closed, so it can still be entered later through a
            // nearer portal.
            if (pointSegmentDistanceSq2D(centre, left, right, t) > radiusSq)
            {
                continue;
            }
            // Closed before the overlap test, so a polygon rejected for overlapping is not tried
            // again from another neighbour.
            node->state = kNodeClosed;
            setNodeParent(pool, node, current);

            const int candidateCount = polygonOutline(mesh, n, candidate, nullptr, 0);
            bool overlaps = false;
            // The candidate is compared with the polygons written to outRefs so far, so the work
            // grows with the square of the result's size.
            for (int k = 0; k < count && !overlaps; ++k)
            {
                // Kept polygons linked directly to the current one are left out of the overlap
                // test.
                if (linkBetween(mesh, current->ref, outRefs[k]) != nullptr)
                {
                    continue;
                }
                const int acceptedCount = polygonOutline(mesh, outRefs[k], accepted, nullptr, 0);
                overlaps = convexPolygonsOverlap(candidate, candidateCount, accepted, acceptedCount);
            }
            if (overlaps)
            {
                continue;
            }
            if (count < maxRefs)
            {
                outRefs[count] = n;
                if (outParents != nullptr)
                {
                    outParents[count] = current->ref;
                }
                ++count;
            }
            else
            {
                // The flood goes on when the output is full; later polygons are only reported
                // through this bit.
                status |= DetailOutputFull;
            }
            if (queue.HasRoom())
            {
                queue.Push(node);
            }
        }
    }
    *outCount = count;
    return status;
}

// Keeps the intervals of one edge in rising order, which the gap search in polygonWallSegments
// relies on. At kMaxEdgeIntervals the new one is dropped and count stays as it is.
void insertInterval(EdgeInterval* intervals, int& count, int16_t portalMin, int16_t portalMax, NavRef ref)
{
    if (count >= kMaxEdgeIntervals)
    {
        return;
    }
    int at = 0;
    // Stops at the first interval that starts at or after the new one's end. With 0 to 100 and 180
    // to 255 held, 100 to 180 goes in between: 0 is below 180, but 180 is not.
    while (at < count && intervals[at].portalMin < portalMax)
    {
        ++at;
    }
    for (int i = count; i > at; --i)
    {
        intervals[i] = intervals[i - 1];
    }
    intervals[at] = EdgeInterval{ref, portalMin, portalMax};
    ++count;
}

namespace
{
class SegmentWriter
{
public:
    SegmentWriter(float* segments, NavRef* refs, int max)
        : m_Segments(segments)
        , m_Refs(refs)
        , m_Max(max)
    {
    }

    // Writes the part of the edge between two fractions as six floats, start point then end point.
    void Write(const float* p0, const float* p1, float tMin, float tMax, NavRef ref)
    {
        if (count >= m_Max)
        {
            // Set only when a segment is really dropped; a buffer that is exactly filled does not
            // count as full.
            full = true;
            return;
        }
        lerpPoint(&m_Segments[count * 6], p0, p1, tMin);
        lerpPoint(&m_Segments[count * 6 + 3], p0, p1, tMax);
        if (m_Refs != nullptr)
        {
            m_Refs[count] = ref;
        }
        ++count;
    }

    int count = 0;
    bool full = false;

private:
    float* m_Segments;
    NavRef* m_Refs;
    int m_Max;
};
} // namespace

// Lists the polygon's edges as segments. Without outSegmentRefs only walls are written; with it,
// openings are written too, carrying the neighbour's reference, while walls carry 0. An off-mesh
// entry is refused.
NavStatus polygonWallSegments(dtNavMeshQuery& query, NavRef ref, const dtQueryFilter& filter, float* outSegments,
                              NavRef* outSegmentRefs, int* outCount, int maxSegments)
{
    *outCount = 0;
    const dtNavMesh& mesh = *query.mesh;
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (ref == 0 || refIsConnection(ref) || statusFailed(resolveRef(mesh, ref, &tile, &poly)))
    {
        return StatusFailed | DetailBadArgument;
    }
    const bool withRefs = outSegmentRefs != nullptr;
    SegmentWriter writer(outSegments, outSegmentRefs, maxSegments);
    const int count = poly->vertCount;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* p0 = &tile->vertices[poly->verts[j] * 3];
        const float* p1 = &tile->vertices[poly->verts[i] * 3];
        const uint16_t word = poly->neighbours[j];
        if ((word & kBorderEdge) != 0)
        {
            EdgeInterval intervals[kMaxEdgeIntervals];
            int held = 0;
            for (const PolygonLink* link = linkAt(mesh, tile->linkHeads[refIndex(ref)]); link != nullptr;
                 link = linkAt(mesh, link->next))
            {
                // Links the filter refuses are not inserted, so their part of the edge shows up as
                // a gap and becomes wall.
                if (link->edge != j || refIsConnection(link->target) || !filter.passes(flagsOf(mesh, link->target)))
                {
                    continue;
                }
                insertInterval(intervals, held, link->portalMin, link->portalMax, link->target);
            }
            // Two markers just outside the range 0 to 255 let the loop below find gaps at both
            // ends of the edge. An edge with no usable link holds only these two and comes out as
            // one wall from 0 to 1.
            insertInterval(intervals, held, -1, 0, 0);
            insertInterval(intervals, held, 255, 256, 0);
            for (int k = 1; k < held; ++k)
            {
                const EdgeInterval& before = intervals[k - 1];
                const EdgeInterval& here = intervals[k];
                if (withRefs && here.ref != 0)
                {
                    writer.Write(p0, p1, float(here.portalMin) / 255.0f, float(here.portalMax) / 255.0f, here.ref);
                }
                // A space between neighbouring intervals is wall. One link from 51 to 204 gives
                // walls from 0 to 0.2 and from 0.8 to 1, with the opening between them. An opening
                // is written before the wall that precedes it.
                if (before.portalMax != here.portalMin)
                {
                    writer.Write(p0, p1, float(before.portalMax) / 255.0f, float(here.portalMin) / 255.0f, 0);
                }
            }
        }
        else if (word != 0)
        {
            // An inner edge stores the neighbour's index plus one, as 0 means no neighbour: a word
            // of 5 is polygon 4. The neighbour lies in the same tile, so the tile's own salt and
            // index complete the reference.
            const NavRef neighbour = makePolyRef(tile->salt, uint32_t(tileIndexOf(mesh, tile)), uint32_t(word - 1));
            if (withRefs)
            {
                writer.Write(p0, p1, 0.0f, 1.0f, neighbour);
            }
            else if (!filter.passes(flagsOf(mesh, neighbour)))
            {
                writer.Write(p0, p1, 0.0f, 1.0f, 0);
            }
        }
        else
        {
            writer.Write(p0, p1, 0.0f, 1.0f, 0);
        }
    }
    *outCount = writer.count;
    return StatusSucceeded | (writer.full ? DetailOutputFull : 0);
}
} // namespace VorlaNav
