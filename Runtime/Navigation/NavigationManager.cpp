/*
 * Owns the one navigation mesh that all loaded data shares, along with its queries, the crowd and
 * the carving. Loading creates the mesh if there is none, inserts the data's tiles and links under
 * a new surface id and returns that id as the key for removal; removing the last surface tears the
 * mesh down through Cleanup. Baked tiles point into the asset's own bytes, so a surface must be
 * removed before its asset goes. The crowd and the carving survive a teardown and serve the next
 * mesh. Carving jobs read the surfaces, so loading and removal settle them first.
 */
#include "Runtime/Navigation/NavigationManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/OffMeshLink.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

using namespace VorlaNav;

namespace
{
constexpr float kDefaultPredictionTime = 2.0f;
constexpr int32_t kDefaultPathIterations = 100;
constexpr float kBakeSettingsTolerance = 1e-5f;
constexpr float kHeightRangeFactor = 1.05f;
constexpr size_t kTileHeaderSize = sizeof(TileBlobHeader);

NavigationManager* g_NavigationManager = nullptr;

void* AllocAI(size_t size)
{
    // A request for zero bytes takes one byte, so a null result can only mean that memory ran out.
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                       __LINE__);
}

void FreeAI(void* ptr)
{
    MemFreeLabelled(ptr, kMemAI);
}

void* AllocTemp(size_t size)
{
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory,
                                       "", __LINE__);
}

void FreeTemp(void* ptr)
{
    MemFreeLabelled(ptr, kMemTempAlloc);
}

void* ReallocAI(void* ptr, size_t size)
{
    return MemReallocLabelled(ptr, size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                              __LINE__);
}

// The hooks stay installed in the player loop's table after the manager is gone.
void NavigationPreUpdate()
{
    if (g_NavigationManager != nullptr)
    {
        g_NavigationManager->Update();
    }
}

void NavigationPostUpdate()
{
    if (g_NavigationManager != nullptr)
    {
        // Obstacles enter and leave the carving here first, so UpdateCarving already works with
        // this frame's set.
        g_NavigationManager->UpdateObstacles();
        g_NavigationManager->UpdateCarving();
    }
}

// The header of a tile that holds one; the surfaces' assets hold only tiles the mesh accepted.
const TileBlobHeader* HeaderOf(const NavMeshTileData& tile)
{
    // An empty or short blob has no header to read. The returned pointer looks into the tile's own
    // bytes and is valid only as long as they stay in place.
    if (tile.m_MeshData.size() < kTileHeaderSize)
    {
        return nullptr;
    }
    return reinterpret_cast<const TileBlobHeader*>(tile.m_MeshData.data());
}

OffMeshEntryParams MakeEntryParams(const Vector3f& start, const Vector3f& end, float radius, uint8_t direction,
                                   uint8_t area, uint16_t linkType, int32_t userId)
{
    OffMeshEntryParams params{};
    std::memcpy(params.start, &start.x, sizeof(params.start));
    std::memcpy(params.end, &end.x, sizeof(params.end));
    params.radius = radius;
    params.costOverride = -1.0f;
    params.direction = direction;
    // One flag bit for each area: area 3 gives 1 << 3 = 8. The remainder keeps the shift below 32,
    // past which it would be undefined, so area 35 shares the bit of area 3.
    // SetOffMeshConnectionActive computes the same bit when it switches a connection back on.
    params.flags = 1u << (area % 32);
    params.area = area;
    params.linkType = linkType;
    params.userId = userId;
    return params;
}
} // namespace

// Surfaces share one mesh, so data baked with other dimensions cannot join it. The tolerance
// absorbs rounding: 0.5 and 0.500001 match, 0.5 and 0.51 do not. The cell size is not compared;
// the height query keeps that of the data which created the mesh.
bool BakeSettingsMatch(const NavMeshParams& a, const NavMeshParams& b)
{
    return std::fabs(a.tileSize - b.tileSize) <= kBakeSettingsTolerance &&
           std::fabs(a.walkableHeight - b.walkableHeight) <= kBakeSettingsTolerance &&
           std::fabs(a.walkableRadius - b.walkableRadius) <= kBakeSettingsTolerance &&
           std::fabs(a.walkableClimb - b.walkableClimb) <= kBakeSettingsTolerance;
}

// A status can carry several detail bits at once. The format bits are tested first, so a blob that
// also reports a lack of memory is still described as having the wrong format.
EngineString TileInsertionError(NavStatus status, int32_t index)
{
    if ((status & (DetailBadMagic | DetailBadVersion)) != 0)
    {
        return kNavMeshWrongFormatError;
    }
    if ((status & DetailNoMemory) != 0)
    {
        return kNavMeshOutOfMemoryError;
    }
    return FormatString("Loading NavMesh tile #%i failed. Error code: %x", index, status);
}

NavigationManager::NavigationManager()
{
    // Has to happen before the first mesh, crowd or carving object asks for memory; the destructor
    // clears the hooks only after the last of them is freed.
    setNavAllocationHooks(&AllocAI, &FreeAI, &AllocTemp, &FreeTemp, &ReallocAI);
}

NavigationManager::~NavigationManager()
{
    // Cleanup walks the agent and link lists to detach them from the mesh, so it must run before
    // ForgetComponents empties those lists.
    Cleanup();
    ForgetComponents();
    // The crowd's and carving's memory came through the hooks cleared below.
    m_Carving.reset();
    m_Crowd.reset();
    setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Returns the new surface id, or 0 if nothing was loaded. A mesh that already exists is kept when
// the load fails, as long as another surface uses it.
int32_t NavigationManager::LoadNavMeshData(NavMeshData& data)
{
    // Carving jobs in flight look surfaces up: they finish before the surface list changes. Their
    // results are still applied at the usual point.
    if (m_Carving != nullptr)
    {
        m_Carving->AwaitCarving();
    }
    if (m_Mesh == nullptr)
    {
        CreateMesh(data);
        if (m_Mesh == nullptr)
        {
            return 0;
        }
    }
    else if (!BakeSettingsMatch(data.m_NavMeshParams, m_BakeSettings))
    {
        ErrorString(kNavMeshBakeSettingsMismatchError);
        return 0;
    }
    const int32_t id = InsertTiles(data);
    if (id == 0)
    {
        // A mesh created just for this data would otherwise stay behind empty and hold the next
        // data to bake settings that no surface uses.
        if (m_Surfaces.empty())
        {
            Cleanup();
        }
        return 0;
    }
    // Agents that were waiting for a mesh join the crowd; joining never changes the list.
    for (NavMeshAgent* agent : m_Agents)
    {
        agent->EnsureCrowdAgent();
    }
    return id;
}

void NavigationManager::CreateMesh(const NavMeshData& data)
{
    Cleanup();
    // Data without tiles creates no mesh and logs nothing; LoadNavMeshData then returns 0.
    if (data.m_NavMeshTiles.empty())
    {
        return;
    }
    m_BakeSettings = data.m_NavMeshParams;
    // The first step that fails names itself here and the chain skips the rest, so one exit below
    // logs the reason and lets Cleanup free whatever was already made. The allocations in this
    // method do not throw, which keeps running out of memory on the same path.
    const char* failure = nullptr;
    m_Mesh = createNavMesh();
    if (m_Mesh == nullptr)
    {
        failure = "Out of memory";
    }
    else if (statusFailed(initialize(*m_Mesh, m_BakeSettings)))
    {
        failure = "Initialization";
    }
    else if ((m_Query = createNavMeshQuery(*m_Mesh, kQueryNodes)) == nullptr)
    {
        failure = "Query allocation";
    }
    else if ((m_HeightQuery = new (std::nothrow) HeightMeshQuery()) == nullptr)
    {
        failure = "Height query allocation";
    }
    if (failure == nullptr)
    {
        // The height range is a little wider than the climb: a climb of 0.4 gives 0.42.
        m_HeightQuery->setup(m_BakeSettings.walkableClimb * kHeightRangeFactor, m_BakeSettings.cellSize);
        if (!SetUpCrowd())
        {
            failure = "Crowd initialization";
        }
        else if (m_Carving == nullptr &&
                 (m_Carving = std::unique_ptr<NavMeshCarving>(new (std::nothrow) NavMeshCarving(*this))) == nullptr)
        {
            failure = "Carving allocation";
        }
    }
    if (failure != nullptr)
    {
        ErrorString(FormatString("Creating NavMesh failed: '%s'", failure).c_str());
        Cleanup();
    }
}

bool NavigationManager::SetUpCrowd()
{
    if (m_Crowd == nullptr)
    {
        // Held in a local until Init has succeeded, so m_Crowd is never left pointing at a crowd
        // that is only half set up.
        auto crowd = std::unique_ptr<CrowdManager>(new (std::nothrow) CrowdManager());
        if (crowd == nullptr || !crowd->Init(4))
        {
            return false;
        }
        // Qualities 1 to 4 trade samples for speed; each keeps the weights of entry 0.
        const uint8_t shapes[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        // Entry 0 stays as it is, and shapes[i] goes to entry i + 1: quality 3 comes from i = 2
        // and gets 7 divisions, 2 rings and depth 3.
        for (int i = 0; i < 4; ++i)
        {
            AvoidanceSettings settings = crowd->GetAvoidanceSettings(0);
            settings.divisions = shapes[i][0];
            settings.rings = shapes[i][1];
            settings.depth = shapes[i][2];
            crowd->SetAvoidanceSettings(i + 1, settings);
        }
        m_Crowd = std::move(crowd);
    }
    // Done for a kept crowd too, because Cleanup returns both values to their defaults without
    // telling the crowd.
    m_Crowd->SetPredictionTime(m_PredictionTime);
    m_Crowd->SetPathIterationsPerUpdate(m_PathIterationsPerFrame);
    return m_Crowd->SetNavMesh(m_Mesh, m_HeightQuery, kQueryNodes, m_BakeSettings.walkableRadius * 10.0f);
}

int32_t NavigationManager::InsertTiles(NavMeshData& data)
{
    // Cleanup sets the counter to 0, which is also the value for failure, so the first surface of
    // each mesh gets id 1. A failed insertion still uses up its id. Ids start over with the next
    // mesh, so whoever stores one must drop it when the mesh is torn down.
    const int32_t id = m_NextSurfaceId != 0 ? m_NextSurfaceId : 1;
    m_NextSurfaceId = id + 1;

    NavigationSurface surface;
    surface.asset = &data;
    dynamic_array<NavRef> inserted(kMemTempAlloc);
    for (size_t i = 0; i < data.m_NavMeshTiles.size(); ++i)
    {
        dynamic_array<uint8_t>& bytes = data.m_NavMeshTiles[i].m_MeshData;
        if (bytes.empty())
        {
            continue;
        }
        NavRef tileRef = 0;
        // A blob past int32 cannot be described to the mesh; it fails as a blob of the wrong size.
        const int32_t size = bytes.size() <= size_t(INT32_MAX) ? int32_t(bytes.size()) : -1;
        // The ownership flag is left at 0: the mesh borrows the asset's bytes and does not free
        // them. AddCarvedTile passes kTileOwnsData instead.
        const NavStatus status =
            size < 0 ? (StatusFailed | DetailBadArgument) : insertTile(*m_Mesh, bytes.data(), size, 0, id, &tileRef);
        if (statusFailed(status))
        {
            ErrorString(TileInsertionError(status, int32_t(i)).c_str());
            // The tiles taken so far point into the asset's bytes and must not outlive it.
            for (NavRef earlier : inserted)
            {
                eraseTile(*m_Mesh, earlier, nullptr, nullptr);
            }
            // Neither the height query nor m_Surfaces knows the id yet, so erasing the tiles
            // undoes everything done so far.
            return 0;
        }
        inserted.push_back(tileRef);
        const TileBlobHeader& header = *reinterpret_cast<const TileBlobHeader*>(bytes.data());
        // Records the cell and not the tile reference, because carving can put another tile in the
        // cell, and the reference would then no longer lead to it.
        surface.tileCells.push_back(NavTileCell{header.x, header.y});
    }
    m_HeightQuery->registerData(id, data.m_HeightMeshes, data.m_Heightmaps, data.GetName());
    for (const AutoOffMeshLinkData& link : data.m_OffMeshLinks)
    {
        const OffMeshEntryParams params = MakeEntryParams(link.m_Start, link.m_End, link.m_Radius, link.m_LinkDirection,
                                                          link.m_Area, link.m_LinkType, 0);
        // A link that cannot be inserted is left out without failing the surface. Links from the
        // data carry user id 0, which is how Update tells them from those of link components.
        if (const NavRef ref = insertConnection(*m_Mesh, params); ref != 0)
        {
            surface.connections.push_back(ref);
        }
    }
    m_Surfaces.emplace(id, std::move(surface));
    // Comes after the surface is stored, since FindBakedTile and CollectTileBounds find surfaces
    // only through m_Surfaces.
    if (m_Carving != nullptr)
    {
        m_Carving->MarkSurfaceLoaded(id);
    }
    return id;
}

void NavigationManager::RemoveSurface(int32_t surfaceId)
{
    // Jobs in flight read the surfaces' bytes: they finish and land before anything is unloaded.
    if (m_Carving != nullptr)
    {
        m_Carving->ApplyCarveResults();
    }
    auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
    {
        return;
    }
    // A stored surface implies a mesh and a height query, because Cleanup drops all of them
    // together; neither pointer needs a test past the lookup.
    m_HeightQuery->unregisterData(surfaceId);
    for (const NavTileCell& cell : found->second.tileCells)
    {
        // Asks for the tile that is in the cell now, which may be the baked one or a carved one.
        // The cell may also be empty after RemoveTileAt, and is then skipped.
        if (const NavRef tile = tileRefAtCell(*m_Mesh, surfaceId, cell.x, cell.y); tile != 0)
        {
            eraseTile(*m_Mesh, tile, nullptr, nullptr);
        }
    }
    for (NavRef connection : found->second.connections)
    {
        eraseConnection(*m_Mesh, connection);
    }
    m_Surfaces.erase(found);
    if (m_Surfaces.empty())
    {
        // With no surface left the mesh goes too, so the next data may bring different bake
        // settings.
        Cleanup();
    }
}

void NavigationManager::RemoveData(const NavMeshData* data)
{
    // The ids are gathered first because RemoveSurface erases from m_Surfaces, which would break a
    // walk over it. One asset can stand behind several ids if it was loaded more than once.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (const auto& [id, surface] : m_Surfaces)
    {
        if (surface.asset == data)
        {
            ids.push_back(id);
        }
    }
    for (int32_t id : ids)
    {
        RemoveSurface(id);
    }
}

void NavigationManager::Cleanup()
{
    // Agents and links let go while the mesh still exists. They stay in their lists, so
    // LoadNavMeshData can bring the agents into the crowd again once a new mesh is there.
    for (NavMeshAgent* agent : m_Agents)
    {
        agent->RemoveCrowdAgent();
    }
    for (OffMeshLink* link : m_OffMeshLinks)
    {
        link->ReleaseConnection();
    }
    // A batch scheduled before the teardown reads the tiles about to go; its tiles belong to this
    // mesh and must not reach the next one.
    if (m_Carving != nullptr)
    {
        m_Carving->DiscardCarveResults();
    }
    // The queries and the height query read the mesh: they go first.
    if (m_Crowd != nullptr)
    {
        m_Crowd->ClearNavMesh();
    }
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    delete m_HeightQuery;
    m_HeightQuery = nullptr;
    destroyNavMesh(m_Mesh);
    m_Mesh = nullptr;
    m_NextSurfaceId = 0;
    m_Surfaces.clear();
    // These only change the manager's own values; the crowd receives them in the next SetUpCrowd.
    m_PredictionTime = kDefaultPredictionTime;
    m_PathIterationsPerFrame = kDefaultPathIterations;
}

void NavigationManager::CollectLoadedData(std::set<int32_t>& instanceIDs) const
{
    for (const auto& [id, surface] : m_Surfaces)
    {
        instanceIDs.insert(surface.asset->GetInstanceID());
    }
}

NavRef NavigationManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId,
                                               uint8_t bidirectional, uint8_t area)
{
    // Without a mesh there is nothing to connect; 0 stands for no connection, as it does for a
    // failed insertion.
    if (m_Mesh == nullptr)
    {
        return 0;
    }
    return insertConnection(*m_Mesh,
                            MakeEntryParams(start, end, m_BakeSettings.walkableRadius, bidirectional, area, 0, userId));
}

void NavigationManager::RemoveOffMeshConnection(NavRef ref)
{
    if (m_Mesh != nullptr)
    {
        eraseConnection(*m_Mesh, ref);
    }
}

void NavigationManager::SetOffMeshConnectionCost(NavRef ref, float cost)
{
    if (m_Mesh != nullptr)
    {
        setConnectionCost(*m_Mesh, ref, cost);
    }
}

void NavigationManager::SetOffMeshConnectionActive(NavRef ref, int32_t active)
{
    if (m_Mesh == nullptr)
    {
        return;
    }
    uint32_t flags = 0;
    uint8_t area = 0;
    flagsAndAreaOf(*m_Mesh, ref, &flags, &area);
    // Flags of 0 mean switched off. Acting only on a real change leaves the flags of an active
    // connection as they are, and values of `active` other than 0 and 1 do nothing. The area
    // survives switching off, so the bit can be computed again from it.
    if (active == 1 && flags == 0)
    {
        setConnectionFlags(*m_Mesh, ref, 1u << (area % 32));
    }
    else if (active == 0 && flags != 0)
    {
        setConnectionFlags(*m_Mesh, ref, 0);
    }
}

bool NavigationManager::GetOffMeshConnectionEnds(NavRef ref, Vector3f& start, Vector3f& end, float& radius) const
{
    if (m_Mesh == nullptr)
    {
        return false;
    }
    // The outputs are written only after this lookup succeeds; when the method returns false they
    // keep what the caller had in them.
    const OffMeshEntry* entry = connectionFromRef(*m_Mesh, ref);
    if (entry == nullptr)
    {
        return false;
    }
    std::memcpy(&start.x, entry->endpoints[0].position, sizeof(float) * 3);
    std::memcpy(&end.x, entry->endpoints[1].position, sizeof(float) * 3);
    radius = entry->radius;
    return true;
}

void NavigationManager::CollectTileBounds(dynamic_array<NavTileBounds>& bounds) const
{
    // Starts from the entries already there because the method appends. The sum is an upper limit,
    // since tiles too short for a header are skipped below.
    size_t total = bounds.size();
    for (const auto& [id, surface] : m_Surfaces)
    {
        total += surface.asset->m_NavMeshTiles.size();
    }
    bounds.reserve(total);
    for (const auto& [id, surface] : m_Surfaces)
    {
        for (const NavMeshTileData& tile : surface.asset->m_NavMeshTiles)
        {
            // Reads the baked bytes and not the live mesh, so the bounds stay the same whatever
            // carving has done to the tiles.
            const TileBlobHeader* header = HeaderOf(tile);
            if (header == nullptr)
            {
                continue;
            }
            NavTileBounds entry;
            entry.min = Vector3f(header->boundsMin[0], header->boundsMin[1], header->boundsMin[2]);
            entry.max = Vector3f(header->boundsMax[0], header->boundsMax[1], header->boundsMax[2]);
            entry.x = header->x;
            entry.y = header->y;
            entry.surfaceId = id;
            bounds.push_back(entry);
        }
    }
}

const NavMeshTileData* NavigationManager::FindBakedTile(int32_t surfaceId, int32_t x, int32_t y) const
{
    auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
    {
        return nullptr;
    }
    // Searches the surface's tiles one by one. The result points into the asset and lasts only
    // while the asset keeps its tiles.
    for (const NavMeshTileData& tile : found->second.asset->m_NavMeshTiles)
    {
        const TileBlobHeader* header = HeaderOf(tile);
        if (header != nullptr && header->x == x && header->y == y)
        {
            return &tile;
        }
    }
    return nullptr;
}

void NavigationManager::RemoveTileAt(int32_t surfaceId, int32_t x, int32_t y)
{
    if (m_Mesh == nullptr)
    {
        return;
    }
    if (const NavRef tile = tileRefAtCell(*m_Mesh, surfaceId, x, y); tile != 0)
    {
        eraseTile(*m_Mesh, tile, nullptr, nullptr);
    }
}

void NavigationManager::RestoreBakedTile(int32_t surfaceId, int32_t x, int32_t y)
{
    const NavMeshTileData* baked = FindBakedTile(surfaceId, x, y);
    if (baked == nullptr || m_Mesh == nullptr)
    {
        return;
    }
    uint8_t* bytes = const_cast<uint8_t*>(baked->m_MeshData.data());
    const dtMeshTile* live = tileAtCell(*m_Mesh, surfaceId, x, y);
    // Comparing addresses tells the two kinds of tile apart: a baked tile's data is the asset's
    // own buffer, a carved one has a buffer of its own. If the baked tile is already in place,
    // nothing is done.
    if (live != nullptr && live->data == bytes)
    {
        return;
    }
    if (live != nullptr)
    {
        // The carved tile goes first, as the baked one takes over the same cell.
        eraseTile(*m_Mesh, tileRefOf(*m_Mesh, live), nullptr, nullptr);
    }
    insertTile(*m_Mesh, bytes, int32_t(baked->m_MeshData.size()), 0, surfaceId, nullptr);
}

NavStatus NavigationManager::AddCarvedTile(uint8_t* bytes, int32_t size, int32_t surfaceId)
{
    const NavStatus status = m_Mesh != nullptr ? insertTile(*m_Mesh, bytes, size, kTileOwnsData, surfaceId, nullptr)
                                               : (StatusFailed | DetailBadArgument);
    // The bytes belong to this method from the call on: on success the mesh owns them, on failure
    // they are freed here. The caller must not use or free them after a failure, and they must
    // come from the allocator that navFree belongs to.
    if (statusFailed(status))
    {
        navFree(bytes);
    }
    return status;
}

NavigationManager* GetNavigationManager()
{
    return g_NavigationManager;
}

void CreateNavigationManager()
{
    // A second call keeps the existing manager with its surfaces and merely sets the same hooks
    // again.
    if (g_NavigationManager == nullptr)
    {
        g_NavigationManager = new NavigationManager();
    }
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.navigationPreUpdate = &NavigationPreUpdate;
    hooks.navigationPostUpdate = &NavigationPostUpdate;
}

void DestroyNavigationManager()
{
    // During the destructor GetNavigationManager still returns the manager. Once the pointer is
    // null, the hooks left in the player loop do nothing.
    delete g_NavigationManager;
    g_NavigationManager = nullptr;
}
