/*
 * Builds a Detour mesh and query from plain tile data, then answers path searches for numbered
 * pairs of points. A successful build has to come first, since the other steps use its query and
 * filter. preparePair stores a pair's snapped ends in a slot, and snappedPoints and search read
 * that slot. All searches write to the same corridor and corner buffers, so one object runs one
 * search at a time and copies the corners out before the next.
 */
#include "NavPathSearchBenchPeer.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourStatus.h>

#include <cmath>

namespace NavPeerBench
{
namespace
{
constexpr int kMaxVertsPerPolygon = 6;
constexpr int kMaxCorridor = 1024;
constexpr int kMaxCorners = 256;

// Our neighbour word as the peer's polygon-mesh word: 0xFFFF wall, k polygon k, 0x8000 | direction
// with direction 0 (-x), 1 (+z), 2 (+x), 3 (-z).
uint16_t PeerNeighbour(uint16_t word)
{
    if (word == 0)
    {
        return 0xFFFF;
    }
    if ((word & 0x8000) == 0)
    {
        return uint16_t(word - 1);
    }
    // The two sides number directions differently: 0x8002, our +z edge, becomes 0x8001, and
    // 0x8004, our -x edge, becomes 0x8000. Our side 6 (-z) takes the default branch.
    switch (word & 7)
    {
        case 0:
            return 0x8000 | 2;
        case 2:
            return 0x8000 | 1;
        case 4:
            return 0x8000 | 0;
        default:
            return 0x8000 | 3;
    }
}

// Reference 0 means no polygon, so a slot that resize created but nobody prepared reads as not
// found.
struct Pair
{
    dtPolyRef start = 0;
    dtPolyRef end = 0;
    float startPoint[3] = {0, 0, 0};
    float endPoint[3] = {0, 0, 0};
};
} // namespace

struct PeerNavigation::State
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<Pair> pairs;
    dtPolyRef corridor[kMaxCorridor];
    float corners[kMaxCorners * 3];
    unsigned char cornerFlags[kMaxCorners];
    dtPolyRef cornerRefs[kMaxCorners];
};

PeerNavigation::PeerNavigation()
    : m_State(std::make_unique<State>())
{
}

void* PeerNavigation::peerMesh() const
{
    return m_State->mesh;
}

// The query refers to the mesh, so it is freed first. Both calls accept null, which covers a build
// that stopped early.
PeerNavigation::~PeerNavigation()
{
    dtFreeNavMeshQuery(m_State->query);
    dtFreeNavMesh(m_State->mesh);
}

bool PeerNavigation::build(const PlainMeshParams& params, const std::vector<PlainTile>& tiles, int maxNodes,
                           const float* areaCosts, int areaCount)
{
    State& s = *m_State;
    s.mesh = dtAllocNavMesh();
    if (s.mesh == nullptr)
    {
        return false;
    }
    // The origin stays at zero, so tile (x, y) starts at x and y times the tile size. With 32-bit
    // references, 1024 tiles take 10 bits and 256 polygons take 8, leaving 14 for the salt; Detour
    // refuses fewer than 10.
    dtNavMeshParams meshParams{};
    meshParams.tileWidth = params.tileSize;
    meshParams.tileHeight = params.tileSize;
    meshParams.maxTiles = 1024;
    meshParams.maxPolys = 256;
    if (dtStatusFailed(s.mesh->init(&meshParams)))
    {
        return false;
    }
    for (const PlainTile& tile : tiles)
    {
        const int vertCount = int(tile.vertices.size() / 3);
        const int polyCount = int(tile.areas.size());
        std::vector<unsigned short> verts(size_t(vertCount) * 3);
        for (int v = 0; v < vertCount; ++v)
        {
            // Detour takes vertices as whole cells from the tile's minimum corner: x = 10.25 in a
            // tile starting at 8 with 0.25 cells gives 9. Rounding keeps a quotient such as 8.9999
            // from dropping to 8.
            verts[size_t(v) * 3] =
                (unsigned short)std::lround((tile.vertices[size_t(v) * 3] - tile.boundsMin[0]) / params.cellSize);
            verts[size_t(v) * 3 + 1] =
                (unsigned short)std::lround((tile.vertices[size_t(v) * 3 + 1] - tile.boundsMin[1]) / params.cellHeight);
            verts[size_t(v) * 3 + 2] =
                (unsigned short)std::lround((tile.vertices[size_t(v) * 3 + 2] - tile.boundsMin[2]) / params.cellSize);
        }
        // Each polygon takes 12 words, 6 vertex indices and then 6 neighbours, so polygon 2 starts
        // at word 24. The 0xFFFF fill already marks unused slots.
        std::vector<unsigned short> polys(size_t(polyCount) * 2 * kMaxVertsPerPolygon, 0xFFFF);
        std::vector<unsigned short> flags(static_cast<size_t>(polyCount));
        for (int p = 0; p < polyCount; ++p)
        {
            unsigned short* out = &polys[size_t(p) * 2 * kMaxVertsPerPolygon];
            for (int j = 0; j < kMaxVertsPerPolygon; ++j)
            {
                const uint16_t v = tile.polygonVerts[size_t(p) * kMaxVertsPerPolygon + size_t(j)];
                if (v == 0xFFFF)
                {
                    break;
                }
                out[j] = v;
                out[kMaxVertsPerPolygon + j] =
                    PeerNeighbour(tile.neighbours[size_t(p) * kMaxVertsPerPolygon + size_t(j)]);
            }
            // Detour's filter rejects a polygon with no included flag, so each one gets a bit:
            // area 1 gives 2. The mask keeps the shift within 16 bits.
            flags[size_t(p)] = (unsigned short)(1u << (tile.areas[size_t(p)] & 15));
        }
        // Zeroed fields mean no detail mesh and no off-mesh links; Detour then triangulates the
        // polygons itself.
        dtNavMeshCreateParams create{};
        create.verts = verts.data();
        create.vertCount = vertCount;
        create.polys = polys.data();
        create.polyFlags = flags.data();
        create.polyAreas = tile.areas.data();
        create.polyCount = polyCount;
        create.nvp = kMaxVertsPerPolygon;
        create.tileX = tile.x;
        create.tileY = tile.y;
        for (int k = 0; k < 3; ++k)
        {
            create.bmin[k] = tile.boundsMin[k];
            create.bmax[k] = tile.boundsMax[k];
        }
        create.walkableHeight = params.walkableHeight;
        create.walkableRadius = params.walkableRadius;
        create.walkableClimb = params.walkableClimb;
        create.cs = params.cellSize;
        create.ch = params.cellHeight;
        create.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&create, &data, &size))
        {
            return false;
        }
        // With DT_TILE_FREE_DATA the mesh owns the data once addTile succeeds; after a failure it
        // is still ours to free.
        if (dtStatusFailed(s.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)))
        {
            dtFree(data);
            return false;
        }
    }
    s.query = dtAllocNavMeshQuery();
    if (s.query == nullptr || dtStatusFailed(s.query->init(s.mesh, maxNodes)))
    {
        return false;
    }
    // Areas without a given cost keep the filter's default of 1.
    for (int a = 0; a < areaCount && a < DT_MAX_AREAS; ++a)
    {
        s.filter.setAreaCost(a, areaCosts[a]);
    }
    s.filter.setIncludeFlags(0xFFFF);
    return true;
}

bool PeerNavigation::preparePair(const float* start, const float* end, const float* halfExtents, int pair)
{
    State& s = *m_State;
    if (int(s.pairs.size()) <= pair)
    {
        s.pairs.resize(size_t(pair) + 1);
    }
    Pair& p = s.pairs[size_t(pair)];
    s.query->findNearestPoly(start, halfExtents, &s.filter, &p.start, p.startPoint);
    s.query->findNearestPoly(end, halfExtents, &s.filter, &p.end, p.endPoint);
    return p.start != 0 && p.end != 0;
}

void PeerNavigation::snappedPoints(int pair, float* start, float* end) const
{
    const Pair& p = m_State->pairs[size_t(pair)];
    for (int k = 0; k < 3; ++k)
    {
        start[k] = p.startPoint[k];
        end[k] = p.endPoint[k];
    }
}

// For a pair without both polygons only found and corners are set, so callers must check found
// before reading the rest. Clearing corners keeps its capacity for reuse across calls.
void PeerNavigation::search(int pair, PeerPath* out)
{
    State& s = *m_State;
    const Pair& p = s.pairs[size_t(pair)];
    out->found = p.start != 0 && p.end != 0;
    out->corners.clear();
    if (!out->found)
    {
        return;
    }
    dtStatus status = s.query->initSlicedFindPath(p.start, p.end, p.startPoint, p.endPoint, &s.filter);
    out->iterations = 0;
    while (dtStatusInProgress(status))
    {
        int done = 0;
        status = s.query->updateSlicedFindPath(1 << 20, &done);
        out->iterations += done;
    }
    int count = 0;
    status = s.query->finalizeSlicedFindPath(s.corridor, &count, kMaxCorridor);
    // These are detail bits that can accompany success, hence the masks instead of a comparison.
    out->partial = (status & DT_PARTIAL_RESULT) != 0;
    out->outOfNodes = (status & DT_OUT_OF_NODES) != 0;
    out->corridorLength = count;
    int corners = 0;
    // For a partial corridor Detour moves the end point onto the last polygon reached, so the
    // corners stop there.
    s.query->findStraightPath(p.startPoint, p.endPoint, s.corridor, count, s.corners, s.cornerFlags, s.cornerRefs,
                              &corners, kMaxCorners);
    out->corners.assign(s.corners, s.corners + corners * 3);
}
} // namespace NavPeerBench
