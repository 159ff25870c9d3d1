// The navigation query over a mesh of writer tiles, an off-mesh entry and a fuzzed tile that
// insertTile accepted: fuzzed points, half extents, filters (mask and costs through the setter)
// and iteration counts drive sliced searches with tiles erased between steps, results taken with
// fuzzed maxima, straight paths, casts, slides, neighbourhoods and wall listings. Every output
// array has exactly the room it is given, so a write past it is caught; no navigation allocation
// may happen after set-up, and the iterations of one input are capped.
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/NavSurfaceQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "fuzz/NavMeshQueryFuzzInput.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace VorlaNav;

namespace
{
// Ends an input whose bytes would go on for longer: the loop stops after 64 operations even if the
// reader still has data.
constexpr int kMaxOperations = 64;
// One budget for all kStep operations of an input, not a limit for each of them.
constexpr int kMaxIterations = 4096;
constexpr int kMaxCorridor = 64;

// Aborts rather than returning, so a broken rule ends the process and the fuzzer keeps the input.
// Unlike assert, it stays active when NDEBUG is defined.
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// Runs on over the whole process and is never reset, so only the difference between two readings
// within one input means anything.
int g_Allocations = 0;

// A zero size is raised to 1 because malloc(0) may return null, which would look like a failed
// allocation.
void* CountingAlloc(size_t size)
{
    ++g_Allocations;
    return malloc(size != 0 ? size : 1);
}

// Counts every call, including one that shrinks a block or leaves it in place, so reallocating
// during a query is caught as well.
void* CountingRealloc(void* ptr, size_t size)
{
    ++g_Allocations;
    return realloc(ptr, size != 0 ? size : 1);
}

void PlainFree(void* ptr)
{
    free(ptr);
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    bool Done() const { return m_At >= m_Size; }

    // Past the end it returns 0 without advancing. An operation cut off in the middle of its
    // operands therefore still runs, with zeros for the rest.
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }

    // Puts the lowest byte first whatever the host's byte order: 01 02 00 00 gives 0x0201, which
    // is 513.
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
        {
            word |= uint32_t(Byte()) << (8 * i);
        }
        return word;
    }

    // Raw bits: NaN, infinities and all.
    float RawFloat()
    {
        const uint32_t bits = Word();
        float value = 0.0f;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }

    // A coordinate a little beyond the tiles on every side.
    float Coordinate() { return -2.0f + float(Byte()) * (16.0f / 255.0f); }

    // Takes three bytes in the order x, y, z, the order in which Point in NavMeshQuerySeeds writes
    // them. Height runs from -1 to 2, so byte 85 is y = 0.
    void Point(float* out)
    {
        out[0] = Coordinate();
        out[1] = -1.0f + float(Byte()) * (3.0f / 255.0f);
        out[2] = Coordinate();
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Owns the meshes' memory for one input; the hooks stay installed until everything is freed.
struct Fixture
{
    Fixture() { setNavAllocationHooks(CountingAlloc, PlainFree, CountingAlloc, PlainFree, CountingRealloc); }

    // The query goes before the mesh it was created on, and the hooks are reset last so that
    // PlainFree releases what CountingAlloc handed out. The blobs are members, so they outlive
    // this body and the mesh never refers to freed tile bytes.
    ~Fixture()
    {
        destroyNavMeshQuery(query);
        destroyNavMesh(mesh);
        setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Tiles are inserted without kTileOwnsData, so their bytes stay owned here. Growing the outer
    // vector moves the inner ones without moving their buffers, which keeps pointers given to
    // insertTile valid.
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<NavRef> tiles;
};

// Finding nothing is a success with reference 0, so the status must be good either way and only a
// non-zero reference has to be live.
NavRef Nearest(const dtNavMeshQuery& query, Reader& in, const dtQueryFilter& filter, float* point)
{
    float centre[3];
    in.Point(centre);
    // Each horizontal half extent is 0 to 3.75 in quarter steps: byte 2 gives 0.5, byte 16 wraps
    // to 0. Braces fix the order of evaluation, so x is read before z.
    const float half[3] = {float(in.Byte() % 16) * 0.25f, 1.0f, float(in.Byte() % 16) * 0.25f};
    NavRef ref = 0;
    Check(findNearestPoly(query, centre, half, filter, &ref, point) == StatusSucceeded);
    Check(ref == 0 || refIsLive(*query.mesh, ref));
    return ref;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NavMeshQueryFuzzInput;
    const Pieces pieces = Split(data, size);
    Fixture f;
    f.mesh = createNavMesh();
    Check(f.mesh != nullptr);
    Check(initialize(*f.mesh, {kTileSize, 2.0f, 0.5f, 0.4f, 0.3f}) == StatusSucceeded);
    const NavLayoutTiles layout = describeWalkableLayout(Layout());
    for (const NavTileDescription& tile : layout.tiles)
    {
        f.blobs.push_back(writeNavTile(tile));
        NavRef ref = 0;
        Check(insertTile(*f.mesh, f.blobs.back().data(), int32_t(f.blobs.back().size()), 0, 0, &ref) ==
              StatusSucceeded);
        f.tiles.push_back(ref);
    }
    Check(insertConnection(*f.mesh, layout.connections[0]) != 0);
    if (pieces.tileSize > 0 && pieces.tileSize <= 1u << 20)
    {
        // The copy gives the tile a block of its own. Read in place, an overrun would run on into
        // the operation bytes unnoticed.
        f.blobs.emplace_back(pieces.tile, pieces.tile + pieces.tileSize);
        NavRef ref = 0;
        if (insertTile(*f.mesh, f.blobs.back().data(), int32_t(f.blobs.back().size()), 0, 1, &ref) == StatusSucceeded)
        {
            f.tiles.push_back(ref);
        }
    }
    // The pool of 4 nodes is there to run out in the middle of a search, the larger ones to let it
    // finish.
    static const int kPools[4] = {4, 16, 128, 1024};
    f.query = createNavMeshQuery(*f.mesh, kPools[pieces.poolChoice & 3]);
    Check(f.query != nullptr);
    dtNavMeshQuery& query = *f.query;

    dtQueryFilter filter;
    std::vector<NavRef> corridor(kMaxCorridor, 0);
    int corridorCount = 0;
    float start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    NavRef startRef = 0;
    int iterationsLeft = kMaxIterations;
    // Taken once the mesh and query exist. The harness's own vectors do not go through the hooks,
    // so they may allocate freely below.
    const int setUpAllocations = g_Allocations;

    Reader in(pieces.operations, pieces.operationsSize);
    for (int op = 0; op < kMaxOperations && !in.Done(); ++op)
    {
        // The remainder gives every byte an operation: 10 % 9 is 1, kBegin.
        switch (in.Byte() % kOperationCount)
        {
            case kSetFilter:
            {
                filter.setIncludeMask(in.Word());
                const int area = in.Byte() % kAreaCount;
                filter.setAreaCost(area, in.RawFloat());
                const float cost = filter.areaCost(area);
                // The raw cost may be negative or NaN, but the filter must not give such a value
                // back. The self-comparison fails only for NaN; positive infinity passes.
                Check(!(cost < 0.0f) && cost == cost);
                break;
            }
            case kBegin:
            {
                // start and startRef outlive this operation: casts, slides and neighbourhoods set
                // out from them until the next kBegin. Either reference may be 0, and the search
                // must cope with that.
                startRef = Nearest(query, in, filter, start);
                const NavRef endRef = Nearest(query, in, filter, end);
                beginPathSearch(query, startRef, endRef, start, end, filter);
                break;
            }
            case kStep:
            {
                const int asked = in.Byte();
                int done = -1;
                // Clamping to what is left keeps the budget from going negative. Sixteen full
                // steps of 255 use 4080, so a seventeenth is cut to 16 and later ones ask for 0.
                stepPathSearch(query, asked < iterationsLeft ? asked : iterationsLeft, &done);
                Check(done >= 0 && done <= iterationsLeft);
                iterationsLeft -= done;
                break;
            }
            case kEraseTile:
            {
                if (!f.tiles.empty())
                {
                    const size_t index = in.Byte() % f.tiles.size();
                    // The search under way, startRef and the corridor are left as they are, so
                    // later operations run with references into an erased tile.
                    eraseTile(*f.mesh, f.tiles[index], nullptr, nullptr);
                    f.tiles.erase(f.tiles.begin() + long(index));
                }
                break;
            }
            case kEnd:
            {
                int count = -1;
                if (in.Byte() & 1)
                {
                    // The corridor comes from the last successful kTake. It may be empty, belong
                    // to an earlier search or cross erased tiles.
                    endPathSearchFromPath(query, corridor.data(), corridorCount, &count);
                }
                else
                {
                    endPathSearch(query, &count);
                }
                Check(count >= 0 && count <= query.mainPool->maxNodes);
                break;
            }
            case kTake:
            {
                const int max = in.Byte() % (kMaxCorridor + 1);
                std::vector<NavRef> refs(static_cast<size_t>(max));
                int count = 0;
                if (!statusFailed(takePathSearchResult(query, refs.data(), &count, max)))
                {
                    // Success promises at least one polygon, so with a maximum of 0 the call has
                    // to fail. After a failure the previous corridor is kept.
                    Check(count >= 1 && count <= max);
                    std::copy(refs.begin(), refs.begin() + count, corridor.begin());
                    corridorCount = count;
                }
                const int maxCorners = in.Byte() % 16;
                std::vector<float> points(size_t(maxCorners) * 3);
                std::vector<uint8_t> flags(static_cast<size_t>(maxCorners));
                std::vector<NavRef> cornerRefs(static_cast<size_t>(maxCorners));
                int corners = -1;
                // Runs even if the take failed, so the corridor may not match start and end. The
                // status is ignored, but corners starts at -1 and must be set on every path.
                straightenPath(query, start, end, corridor.data(), corridorCount, points.data(), flags.data(),
                               cornerRefs.data(), &corners, maxCorners);
                Check(corners >= 0 && corners <= maxCorners);
                break;
            }
            case kCast:
            {
                float target[3];
                in.Point(target);
                const int max = in.Byte() % 16;
                std::vector<NavRef> path(static_cast<size_t>(max));
                SurfaceCastHit hit;
                int count = -1;
                castSegment(query, startRef, start, target, filter, &hit, path.data(), &count, max);
                Check(count >= 0 && count <= max);
                break;
            }
            case kSlide:
            {
                float target[3], result[3];
                in.Point(target);
                const int max = in.Byte() % 16;
                std::vector<NavRef> visited(static_cast<size_t>(max));
                int count = -1;
                slideAlongSurface(query, startRef, start, target, filter, result, visited.data(), &count, max);
                Check(count >= 0 && count <= max);
                break;
            }
            case kNeighbourhood:
            {
                const int max = in.Byte() % 16;
                std::vector<NavRef> refs(static_cast<size_t>(max)), parents(static_cast<size_t>(max));
                int count = -1;
                // The radius is 0 to 12.75: byte 40 gives 2.
                gatherNeighbourhood(query, startRef, start, filter, refs.data(), parents.data(), &count, max,
                                    float(in.Byte()) * 0.05f);
                Check(count >= 0 && count <= max);
                const int maxSegments = in.Byte() % 24;
                // Six floats a segment, so a maximum of 20 gives room for 120.
                std::vector<float> segments(size_t(maxSegments) * 6);
                std::vector<NavRef> segmentRefs(static_cast<size_t>(maxSegments));
                polygonWallSegments(query, startRef, filter, segments.data(),
                                    (in.Byte() & 1) ? segmentRefs.data() : nullptr, &count, maxSegments);
                Check(count >= 0 && count <= maxSegments);
                break;
            }
            default:
                break;
        }
    }
    // Covers all operations at once, before the fixture's destructor runs.
    Check(g_Allocations == setUpAllocations);
    return 0;
}
