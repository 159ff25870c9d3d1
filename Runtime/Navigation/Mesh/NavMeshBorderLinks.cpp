/*
 * Builds one-way links from the border edges of one tile to the polygons of another.
 * linkTileBorder samples each border edge into a height profile, matchBorderPolygons flattens it
 * to pairs along the border and compares it with the edges of the other tile that face it, and
 * each match becomes a link record in the polygon's list. The portal range stored in a link is a
 * fraction of the source edge, so the opposite direction needs a call of its own with the tiles
 * swapped.
 */
#include "Runtime/Navigation/Mesh/NavMeshBorderLinks.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <cmath>
#include <cstring>

namespace VorlaNav
{
namespace
{
// Room for gathering before thinning; it is larger than kEdgeProfilePoints so that the choice of
// points to keep is made among more candidates.
constexpr int kProfileWorkingPoints = 64;

// t is the fraction of the edge's xz length at which the point lies, and the sort key of the
// working list.
struct ProfilePoint
{
    float t;
    float p[3];
};

bool AlongZ(int side)
{
    return side == 0 || side == 4;
}

bool AlongX(int side)
{
    return side == 2 || side == 6;
}

// NaN, below 0 gives 0; above 1 gives 255.
uint8_t PortalByte(float t)
{
    // Written as a negation because every comparison with NaN is false, which sends NaN here too.
    if (!(t >= 0.0f))
    {
        return 0;
    }
    if (t > 1.0f)
    {
        return 255;
    }
    return uint8_t(t * 255.0f);
}
} // namespace

// Starts from the two end points, inserts the detail vertices that lie on the edge in order of t,
// then thins the list to the maximum. outPoints must hold at least two points, even for a smaller
// maximum.
NavStatus sampleEdgeProfile(const dtMeshTile& tile, int polyIndex, int edgeIndex, float* outPoints, int& outCount,
                            int maximum)
{
    const TilePolygon& poly = tile.polygons[polyIndex];
    const float* p0 = &tile.vertices[poly.verts[edgeIndex] * 3];
    const float* p1 = &tile.vertices[poly.verts[(edgeIndex + 1) % poly.vertCount] * 3];
    const float dx = p1[0] - p0[0];
    const float dz = p1[2] - p0[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    // An edge without length gets r = 0, so each t below is 0 and only the two end points remain.
    const float r = length > 0.0f ? 1.0f / length : 0.0f;

    ProfilePoint list[kProfileWorkingPoints];
    int count = 2;
    list[0] = {0.0f, {p0[0], p0[1], p0[2]}};
    list[1] = {1.0f, {p1[0], p1[1], p1[2]}};

    const TileDetailMesh& detail = tile.detailMeshes[polyIndex];
    for (int k = 0; k < detail.vertCount; ++k)
    {
        const float* v = &tile.detailVertices[(detail.vertBase + k) * 3];
        float along = 0.0f;
        // The limit is a squared distance: vertices within 0.01 of the edge in plan count as lying
        // on it, whatever their height.
        if (pointSegmentDistanceSq2D(v, p0, p1, along) >= 1e-4f)
        {
            continue;
        }
        const float vx = v[0] - p0[0];
        const float vz = v[2] - p0[2];
        const float t = r * std::sqrt(vx * vx + vz * vz);
        // Vertices at the ends would repeat the end points already listed; once the list is full,
        // further ones are dropped.
        if (t < 1e-4f || t > 0.9999f || count >= kProfileWorkingPoints)
        {
            continue;
        }
        int at = 0;
        // t is at most 0.9999 here, so the search stops before the closing point at 1 and that
        // point stays last.
        while (at < count && list[at].t < t)
        {
            ++at;
        }
        memmove(&list[at + 1], &list[at], sizeof(ProfilePoint) * size_t(count - at));
        list[at] = {t, {v[0], v[1], v[2]}};
        ++count;
    }

    // Thinning may remove interior points only; a smaller maximum would make the loop below eat
    // into the two ends.
    if (maximum < 2)
    {
        maximum = 2;
    }
    // Each round drops the interior point nearest in 3D to the line between its neighbours, the
    // one that shapes the profile least. The distances are measured afresh because a removal
    // changes the neighbours.
    while (count > maximum)
    {
        int weakest = 1;
        float weakestDistance = 0.0f;
        for (int k = 1; k < count - 1; ++k)
        {
            float t = 0.0f;
            const float d = pointSegmentDistanceSq3D(list[k].p, list[k - 1].p, list[k + 1].p, t);
            if (k == 1 || d < weakestDistance)
            {
                weakest = k;
                weakestDistance = d;
            }
        }
        memmove(&list[weakest], &list[weakest + 1], sizeof(ProfilePoint) * size_t(count - weakest - 1));
        --count;
    }

    for (int k = 0; k < count; ++k)
    {
        memcpy(&outPoints[k * 3], list[k].p, sizeof(float) * 3);
    }
    outCount = count;
    return StatusSucceeded;
}

void projectProfile(const float* points, int count, int side, float* outPairs)
{
    // The odd sides have no single axis along the border. Their zero pairs span no length, so
    // ProfilesMeet finds no overlap and they get no links.
    if (!AlongZ(side) && !AlongX(side))
    {
        for (int k = 0; k < count * 2; ++k)
        {
            outPairs[k] = 0.0f;
        }
        return;
    }
    const int axis = AlongZ(side) ? 2 : 0;
    // Facing edges usually run in opposite directions; reading a falling profile backwards gives
    // both a rising u, which ProfilesMeet relies on.
    const bool ascending = count > 0 && points[axis] < points[(count - 1) * 3 + axis];
    for (int k = 0; k < count; ++k)
    {
        const int from = ascending ? k : count - 1 - k;
        outPairs[k * 2] = points[from * 3 + axis];
        outPairs[k * 2 + 1] = points[from * 3 + 1];
    }
}

namespace
{
float LineAt(const float* from, const float* to, float u)
{
    const float slope = (to[1] - from[1]) / (to[0] - from[0]);
    return from[1] + (u - from[0]) * slope;
}

// Whether any segment pair of the two projected profiles overlaps along the border and agrees in
// height there (or crosses).
bool ProfilesMeet(const float* p, int countP, const float* q, int countQ, float heightToleranceSq)
{
    for (int i = 0; i + 1 < countP; ++i)
    {
        const float* ps = &p[i * 2];
        const float* pe = &p[(i + 1) * 2];
        for (int j = 0; j + 1 < countQ; ++j)
        {
            const float* qs = &q[j * 2];
            const float* qe = &q[(j + 1) * 2];
            // Shrinking each segment by 0.01 at both ends refuses profiles that only touch: for 0
            // to 1 and 1 to 2, lo is 1.01 and hi is 0.99. Passing the test also means each segment
            // is at least about 0.02 long, so LineAt does not divide by zero.
            const float lo = std::fmax(ps[0] + 0.01f, qs[0] + 0.01f);
            const float hi = std::fmin(pe[0] - 0.01f, qe[0] - 0.01f);
            if (!(lo <= hi))
            {
                continue;
            }
            const float d0 = LineAt(qs, qe, lo) - LineAt(ps, pe, lo);
            const float d1 = LineAt(qs, qe, hi) - LineAt(ps, pe, hi);
            // Opposite signs mean the lines cross in between. Otherwise one end within tolerance
            // is enough: with a cell size of 0.2, a gap of 0.1 gives 0.01 against 0.04.
            if (d0 * d1 < 0.0f || d0 * d0 <= heightToleranceSq || d1 * d1 <= heightToleranceSq)
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace

int matchBorderPolygons(const dtNavMesh& mesh, const float* profile, int count, const dtMeshTile* b, int side,
                        NavRef* outRefs, float* outRanges, int maximum)
{
    if (b == nullptr || b->header == nullptr || count < 2)
    {
        return 0;
    }
    float projected[kEdgeProfilePoints * 2];
    const int countP = count < kEdgeProfilePoints ? count : kEdgeProfilePoints;
    projectProfile(profile, countP, side, projected);
    const float tolerance = mesh.params.cellSize * mesh.params.cellSize;
    // The coordinate across the border, x for sides 0 and 4 and z for 2 and 6, which has to agree
    // within 0.01 for both edges.
    const float line = AlongZ(side) ? profile[0] : AlongX(side) ? profile[2] : 0.0f;
    const uint16_t word = uint16_t(kBorderEdge | side);
    const NavRef base = tileRefOf(mesh, b);

    int matches = 0;
    for (int32_t i = 0; i < b->header->polyCount; ++i)
    {
        const TilePolygon& poly = b->polygons[i];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            if (poly.neighbours[e] != word)
            {
                continue;
            }
            const float* v = &b->vertices[poly.verts[e] * 3];
            const float other = AlongZ(side) ? v[0] : AlongX(side) ? v[2] : 0.0f;
            if (std::fabs(line - other) > 0.01f)
            {
                continue;
            }
            float points[kEdgeProfilePoints * 3];
            int countQ = 0;
            sampleEdgeProfile(*b, i, e, points, countQ, kEdgeProfilePoints);
            float q[kEdgeProfilePoints * 2];
            projectProfile(points, countQ, side, q);
            if (!ProfilesMeet(projected, countP, q, countQ, tolerance))
            {
                continue;
            }
            // Further matches are discarded once the output is full, so polygons with lower
            // indices win.
            if (matches < maximum)
            {
                outRefs[matches] = base | NavRef(i);
                outRanges[matches * 2] = std::fmax(projected[0], q[0]);
                outRanges[matches * 2 + 1] = std::fmin(projected[(countP - 1) * 2], q[(countQ - 1) * 2]);
                ++matches;
            }
            break;
        }
    }
    return matches;
}

// Only the link lists of a change. Tiles of different sets are not joined, and a tile b without a
// header simply yields no matches.
void linkTileBorder(dtNavMesh& mesh, dtMeshTile* a, const dtMeshTile* b, int sideFilter)
{
    if (a == nullptr || b == nullptr || a->header == nullptr || a->setId != b->setId)
    {
        return;
    }
    for (int32_t i = 0; i < a->header->polyCount; ++i)
    {
        const TilePolygon& poly = a->polygons[i];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            const uint16_t word = poly.neighbours[j];
            if (!(word & kBorderEdge) || (sideFilter != -1 && (word & 0xFF) != sideFilter))
            {
                continue;
            }
            const int side = word & 0xFF;
            float profile[kEdgeProfilePoints * 3];
            int count = 0;
            sampleEdgeProfile(*a, i, j, profile, count, kEdgeProfilePoints);
            NavRef refs[kMaxBorderMatches];
            float ranges[kMaxBorderMatches * 2];
            // Edges of b facing this one carry the opposite side number, for example 4 for side 0.
            const int matches =
                matchBorderPolygons(mesh, profile, count, b, oppositeSide(side), refs, ranges, kMaxBorderMatches);
            const float* p0 = &a->vertices[poly.verts[j] * 3];
            const float* p1 = &a->vertices[poly.verts[(j + 1) % poly.vertCount] * 3];
            const int axis = AlongZ(side) ? 2 : 0;
            for (int m = 0; m < matches; ++m)
            {
                const int32_t index = takeLink(mesh);
                // Without a free link record this connection is left out, and the rest are still
                // tried.
                if (index < 0)
                {
                    continue;
                }
                PolygonLink& link = mesh.links.records[index];
                link.target = refs[m];
                link.edge = uint8_t(j);
                link.side = uint8_t(side);
                const float from = p0[axis];
                const float to = p1[axis];
                // The edge may run down the axis, so the two fractions are ordered afterwards. For
                // an edge from 10 to 0 and a shared range of 2.5 to 5, t1 is 0.75 and t2 is 0.5,
                // stored as 127 and 191.
                const float t1 = (ranges[m * 2] - from) / (to - from);
                const float t2 = (ranges[m * 2 + 1] - from) / (to - from);
                link.portalMin = PortalByte(std::fmin(t1, t2));
                link.portalMax = PortalByte(std::fmax(t1, t2));
                link.next = a->linkHeads[i];
                a->linkHeads[i] = index;
            }
        }
    }
}
} // namespace VorlaNav
