#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

class HeightMeshQuery;
class Object;
class Transform;
class NavMeshAgent;
class NavMeshData;
class NavMeshObstacle;
class OffMeshLink;
struct NavMeshTileData;

namespace VorlaNav
{
struct dtNavMesh;
struct dtNavMeshQuery;
class CrowdManager;
class NavMeshCarving;
} // namespace VorlaNav

inline constexpr const char* kNavMeshBakeSettingsMismatchError =
    "Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.";
inline constexpr const char* kNavMeshWrongFormatError =
    "Loading NavMesh failed - wrong format. Please rebake the NavMesh.";
inline constexpr const char* kNavMeshOutOfMemoryError = "Loading NavMesh failed - out of memory.";
inline constexpr const char* kAgentAndObstacleWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

// A tile's header box and cell and the surface that loaded it, as carving reads them.
struct NavTileBounds
{
    Vector3f min;
    Vector3f max;
    int32_t x;
    int32_t y;
    int32_t surfaceId;
};

static_assert(sizeof(NavTileBounds) == 36);

struct NavTileCell
{
    int32_t x;
    int32_t y;
};

// A listed obstacle with its places in carving and in the crowd (-1: not there).
struct NavObstacleEntry
{
    NavMeshObstacle* obstacle = nullptr;
    int32_t carveHandle = -1;
    int32_t crowdHandle = -1;
};

// One job's share of the agent write-back.
struct AgentWriteBackSlice
{
    NavMeshAgent* const* agents = nullptr;
    Transform** transforms = nullptr;
    uint32_t* masks = nullptr;
    int32_t count = 0;
    float deltaTime = 0.0f;
};

inline constexpr int kMaxAgentWriteBackSlices = 16;

// The write-back's split of n agents: min(n / 10 + 1, 16) slices, later ones never smaller. Answers
// the slice count and fills `counts`.
int AgentWriteBackSliceCounts(int32_t agentCount, int32_t counts[kMaxAgentWriteBackSlices]);

// Writes one slice of agents back into their Transforms; the job function of the write-back.
void UpdateAgentTransformsJob(AgentWriteBackSlice* slices, unsigned sliceIndex);

// What one loaded asset put into the mesh, so that exactly that can be taken out again.
struct NavigationSurface
{
    NavMeshData* asset = nullptr;
    dynamic_array<NavTileCell> tileCells;        // header cells, in insertion order
    dynamic_array<VorlaNav::NavRef> connections; // entries made from the asset's links
};

// The engine's one navigation object: the mesh, its query and the height query, which exist
// together or not at all, and the surfaces loaded into them. Each loaded asset is a surface whose
// id (1, 2, ... until the next teardown) is the set id of its tiles and the data-set id of its
// height data. The mesh reads every asset's bytes in place, so an asset removes its surfaces
// before it is deleted.
class NavigationManager
{
public:
    static constexpr int kQueryNodes = 4096;

    // Installs the navigation allocation hooks; the destructor clears them after the mesh is gone.
    NavigationManager();
    ~NavigationManager();
    NavigationManager(const NavigationManager&) = delete;
    NavigationManager& operator=(const NavigationManager&) = delete;

    // The new surface id, or 0 when nothing was loaded (reported). A refused asset leaves no tile
    // of its own in the mesh.
    int32_t LoadNavMeshData(NavMeshData& data);
    void RemoveSurface(int32_t surfaceId);
    // Every surface of the asset, in ascending id order.
    void RemoveData(const NavMeshData* data);
    // Unloads everything: no mesh, no surfaces, surface ids start at 1 again.
    void Cleanup();
    void CollectLoadedData(std::set<int32_t>& instanceIDs) const;

    // The active components. Each keeps its place in its own index (-1: not listed); a removal moves
    // the last entry into the gap. An agent and an obstacle listed on one game object are warned of.
    void RegisterAgent(NavMeshAgent& agent, int32_t& index);
    void UnregisterAgent(int32_t& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index);
    // Takes the obstacle out of carving and the crowd first.
    void UnregisterObstacle(int32_t& index);
    void RegisterOffMeshLink(OffMeshLink& link, int32_t& index);
    void UnregisterOffMeshLink(int32_t& index);

    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }

    const dynamic_array<NavObstacleEntry>& GetObstacles() const { return m_Obstacles; }

    const dynamic_array<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }

    // The frame's navigation work: before the scripts' update, carving results are applied, links
    // updated, the crowd stepped and agents written back; after it, obstacles go to the crowd and to
    // carving and the carving jobs start.
    void Update();
    void UpdateOffMeshLinks();
    void UpdateCrowdAndAgents();
    void UpdateObstacles();
    void UpdateCarving();

    // Off-mesh entries for the link components; without a mesh they change nothing and answer 0
    // or false.
    VorlaNav::NavRef AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId,
                                          uint8_t bidirectional, uint8_t area);
    void RemoveOffMeshConnection(VorlaNav::NavRef ref);
    void SetOffMeshConnectionCost(VorlaNav::NavRef ref, float cost);
    // 1 turns an inactive entry on (flags 1 << area), 0 an active one off; anything else is kept.
    void SetOffMeshConnectionActive(VorlaNav::NavRef ref, int32_t active);
    bool GetOffMeshConnectionEnds(VorlaNav::NavRef ref, Vector3f& start, Vector3f& end, float& radius) const;

    // Carving's view of the baked tiles and its way to swap them.
    void CollectTileBounds(dynamic_array<NavTileBounds>& bounds) const;
    const NavMeshTileData* FindBakedTile(int32_t surfaceId, int32_t x, int32_t y) const;
    void RemoveTileAt(int32_t surfaceId, int32_t x, int32_t y);
    void RestoreBakedTile(int32_t surfaceId, int32_t x, int32_t y);
    // The mesh takes the bytes (navAlloc memory); a refused tile's bytes are freed here.
    VorlaNav::NavStatus AddCarvedTile(uint8_t* bytes, int32_t size, int32_t surfaceId);

    VorlaNav::dtNavMesh* GetNavMesh() const { return m_Mesh; }

    VorlaNav::dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }

    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }

    const VorlaNav::NavMeshParams& GetBakeSettings() const { return m_BakeSettings; }

    float GetPredictionTime() const { return m_PredictionTime; }

    int32_t GetPathIterationsPerFrame() const { return m_PathIterationsPerFrame; }

    const std::map<int32_t, NavigationSurface>& GetSurfaces() const { return m_Surfaces; }

    // Made by the first mesh creation; it outlives teardowns and is set up again on every new mesh.
    VorlaNav::CrowdManager* GetCrowdManager() const { return m_Crowd.get(); }

    // Made right after the first crowd set-up succeeds, null before; it outlives teardowns.
    VorlaNav::NavMeshCarving* GetCarving() const { return m_Carving.get(); }

private:
    bool SetUpCrowd();
    void WarnIfAgentAndObstacle(const Object& component, int32_t otherClassID) const;
    void WriteBackAgents(float deltaTime);
    // The components outlive the manager only at shut-down; they find themselves unlisted.
    void ForgetComponents();

    void CreateMesh(const NavMeshData& data);
    int32_t InsertTiles(NavMeshData& data);

    VorlaNav::NavMeshParams m_BakeSettings;
    float m_PredictionTime = 2.0f;
    int32_t m_PathIterationsPerFrame = 100;
    VorlaNav::dtNavMesh* m_Mesh = nullptr;
    VorlaNav::dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    int32_t m_NextSurfaceId = 0;
    std::map<int32_t, NavigationSurface> m_Surfaces;
    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavObstacleEntry> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    std::unique_ptr<VorlaNav::CrowdManager> m_Crowd;
    std::unique_ptr<VorlaNav::NavMeshCarving> m_Carving;
};

// Whether two bakes can share one mesh: the first four values within 1e-5; the cell size is free.
bool BakeSettingsMatch(const VorlaNav::NavMeshParams& a, const VorlaNav::NavMeshParams& b);

// The message a failed tile insertion reports for entry `index`.
EngineString TileInsertionError(VorlaNav::NavStatus status, int32_t index);

// Whether navigation runs as in play mode: the application's answer unless tests ask for edit mode,
// where links are rebuilt every frame, carving applies at once and agents stay out of the crowd.
bool IsNavigationPlaying();
void SetNavigationEditMode(bool editMode);

// The manager, or none before the settings class's initialise hook ran and after its clean-up.
NavigationManager* GetNavigationManager();

// The NavMeshSettings class's initialise and clean-up hooks: the manager is made and installed
// together with the module's two player-loop hooks, and destroyed again.
void CreateNavigationManager();
void DestroyNavigationManager();
