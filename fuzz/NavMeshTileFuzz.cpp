// Arbitrary bytes as one or two navigation tiles (native, or converted from the other byte order
// through the header and body swaps), inserted beside a writer tile; then a box query, the nearest
// polygon, an off-mesh entry inserted and erased, and every tile erased. Each blob sits in a block
// of exactly its size, so a read past it is caught; every reference an accepted tile gives, and
// every link target, must resolve.
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "fuzz/NavMeshTileFuzzInput.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace VorlaNav;

namespace
{
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

void CheckTileReferences(const dtNavMesh& mesh, NavRef tileRef)
{
    const dtMeshTile* tile = tileFromRef(mesh, tileRef);
    Check(tile != nullptr);
    for (int32_t p = 0; p < tile->header->polyCount; ++p)
    {
        const NavRef ref = tileRef | NavRef(p);
        const dtMeshTile* resolvedTile = nullptr;
        const TilePolygon* resolvedPoly = nullptr;
        Check(resolveRef(mesh, ref, &resolvedTile, &resolvedPoly) == StatusSucceeded);
        Check(resolvedPoly == &tile->polygons[p]);
        for (const PolygonLink* link = firstLinkOf(mesh, ref); link != nullptr; link = linkAt(mesh, link->next))
        {
            Check(refIsLive(mesh, link->target));
        }
        NavRef neighbours[6 * 4];
        float verts[18];
        Check(polygonOutline(mesh, ref, verts, neighbours, 4) == tile->polygons[p].vertCount);
    }
}

class ResolvingCallback final : public dtQueryCallback
{
public:
    explicit ResolvingCallback(const dtNavMesh& mesh)
        : m_Mesh(mesh)
    {
    }

    void process(const dtMeshTile& tile, const NavRef* refs, const TilePolygon* const* polygons, int count) override
    {
        Check(count > 0 && count <= kPolygonBatch);
        for (int i = 0; i < count; ++i)
        {
            const dtMeshTile* resolvedTile = nullptr;
            const TilePolygon* resolvedPoly = nullptr;
            Check(resolveRef(m_Mesh, refs[i], &resolvedTile, &resolvedPoly) == StatusSucceeded);
            Check(resolvedTile == &tile && resolvedPoly == polygons[i]);
        }
    }

private:
    const dtNavMesh& m_Mesh;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NavMeshTileFuzzInput::Pieces pieces = NavMeshTileFuzzInput::Split(data, size);
    dtNavMesh* mesh = createNavMesh();
    Check(mesh != nullptr);
    Check(initialize(*mesh, {NavMeshTileFuzzInput::kTileSize, 2.0f, 0.5f, 0.4f, 0.3f}) == StatusSucceeded);

    std::vector<uint8_t> base = writeNavTile(describeWalkableLayout(NavMeshTileFuzzInput::BaseLayout()).tiles[0]);
    NavRef baseRef = 0;
    Check(insertTile(*mesh, base.data(), int32_t(base.size()), 0, 0, &baseRef) == StatusSucceeded);

    std::vector<NavRef> accepted;
    float centre[3] = {2, 0, 2};
    float half[3] = {3, 2, 3};
    for (int i = 0; i < pieces.count; ++i)
    {
        const size_t blobSize = pieces.sizes[i];
        if (blobSize > 1u << 24)
        {
            continue;
        }
        uint8_t* blob = static_cast<uint8_t*>(navAlloc(blobSize));
        Check(blob != nullptr);
        if (blobSize > 0)
        {
            memcpy(blob, pieces.tiles[i], blobSize);
        }
        if (pieces.mode & NavMeshTileFuzzInput::kOtherOrder)
        {
            if (dtNavMeshHeaderSwapEndian(blob, int32_t(blobSize)))
            {
                dtNavMeshDataSwapEndian(blob, int32_t(blobSize));
            }
        }
        // The first tile is handed to the mesh, the second stays ours.
        const int32_t flags = i == 0 ? kTileOwnsData : 0;
        NavRef ref = 0;
        const NavStatus status = insertTile(*mesh, blob, int32_t(blobSize), flags, i, &ref);
        if (status != StatusSucceeded)
        {
            navFree(blob);
            continue;
        }
        accepted.push_back(ref);
        // A box search visits every cell its ends span inside the occupied extent, so the box stays
        // a few tiles wide whatever the tile's bounds say.
        const TileBlobHeader& header = *tileFromRef(*mesh, ref)->header;
        for (int k = 0; k < 3; ++k)
        {
            centre[k] = 0.5f * header.boundsMin[k] + 0.5f * header.boundsMax[k];
            half[k] = std::fmin(0.5f * header.boundsMax[k] - 0.5f * header.boundsMin[k] + 1.0f, 16.0f);
        }
    }
    for (NavRef ref : accepted)
    {
        CheckTileReferences(*mesh, ref);
    }
    CheckTileReferences(*mesh, baseRef);

    ResolvingCallback callback(*mesh);
    Check(collectPolygonsInBox(*mesh, centre, half, callback) == StatusSucceeded);
    float nearest[3];
    const NavRef nearestRef = findNearestPoly(*mesh, centre, half, nearest);
    Check(nearestRef == 0 || refIsLive(*mesh, nearestRef));

    OffMeshEntryParams params{};
    memcpy(params.start, centre, sizeof(centre));
    params.end[0] = 2.0f;
    params.end[2] = 2.0f;
    params.costOverride = -1.0f;
    params.direction = kConnectionBidirectional;
    params.flags = 1;
    const NavRef entry = insertConnection(*mesh, params);
    Check(entry != 0);
    for (NavRef ref : accepted)
    {
        CheckTileReferences(*mesh, ref);
    }
    Check(eraseConnection(*mesh, entry) == StatusSucceeded);
    Check(!refIsLive(*mesh, entry));

    for (size_t i = 0; i < accepted.size(); ++i)
    {
        uint8_t* returned = nullptr;
        int32_t returnedSize = 0;
        Check(eraseTile(*mesh, accepted[i], &returned, &returnedSize) == StatusSucceeded);
        navFree(returned);
        CheckTileReferences(*mesh, baseRef);
    }
    Check(eraseTile(*mesh, baseRef, nullptr, nullptr) == StatusSucceeded);
    Check(mesh->liveTileCount == 0);
    destroyNavMesh(mesh);
    return 0;
}
