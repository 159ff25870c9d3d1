#pragma once

// The peer navigation library's side of NavPathSearchBench, in plain types only: its source file
// includes the peer's headers and none of ours, so the two libraries' names never meet.
#include <cstdint>
#include <memory>
#include <vector>

namespace NavPeerBench
{
// One tile's polygons as the tile writer lays them out: up to 6 vertex indices a polygon (0xFFFF
// pads), one neighbour word an edge (0 wall, k + 1 polygon k of the tile, 0x8000 | side a border
// edge on cell side 0 (+x), 2 (+z), 4 (-x) or 6 (-z)), and an area per polygon (flags 1 << area).
struct PlainTile
{
    int x = 0;
    int y = 0;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    std::vector<float> vertices;
    std::vector<uint16_t> polygonVerts; // 6 a polygon
    std::vector<uint16_t> neighbours;   // 6 a polygon
    std::vector<uint8_t> areas;
};

struct PlainMeshParams
{
    float tileSize;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cellSize;   // the vertices lie on multiples of it
    float cellHeight; // and of this
};

struct PeerPath
{
    bool found = false; // both ends found a polygon
    bool partial = false;
    bool outOfNodes = false; // the search ran out of nodes on the way
    int corridorLength = 0;
    int iterations = 0;         // nodes the search expanded
    std::vector<float> corners; // 3 floats each
};

class PeerNavigation
{
public:
    PeerNavigation();
    ~PeerNavigation();
    PeerNavigation(const PeerNavigation&) = delete;
    PeerNavigation& operator=(const PeerNavigation&) = delete;

    // Builds the peer's mesh through its own tile creation; false when any step fails.
    bool build(const PlainMeshParams& params, const std::vector<PlainTile>& tiles, int maxNodes, const float* areaCosts,
               int areaCount);
    // Snaps both points with the peer's nearest-polygon search and keeps them for search().
    bool preparePair(const float* start, const float* end, const float* halfExtents, int pair);
    // The points preparePair snapped the pair's ends to.
    void snappedPoints(int pair, float* start, float* end) const;
    // The sliced search run to completion, finalised, then straightened.
    void search(int pair, PeerPath* out);
    // The peer's mesh, untyped, for other peer-side code of the benchmarks.
    void* peerMesh() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};
} // namespace NavPeerBench
