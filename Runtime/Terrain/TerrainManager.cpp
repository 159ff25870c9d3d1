/*
 * Keeps the lists of active and visible terrains, draws the visible ones for the current camera,
 * and feeds their trees into scene culling. Lifecycle hooks create and destroy the single manager,
 * which is also published through the terrain manager interface. CullAllTerrains rebuilds the
 * visible list and then picks levels, links neighbours and draws, in that order. For trees,
 * CollectTreeCullingNodes records the node array before culling, and the culling-done callback
 * returns through PrepareVisibleTrees, which accepts that array alone. The remaining methods
 * answer queries about height, bounds and materials or maintain lightmap and GPU state.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ITerrainPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
constexpr int32_t kDirectionalLightType = 1;

// The loaded-object bucket that holds the scene's components after their game objects.
constexpr int kTerrainLoadBucket = 5;

// Owned by the create and destroy hooks below; null before the first and after the second.
TerrainManager* g_Manager = nullptr;

// Both switches must be on: the render flag bit and the terrain's own draw setting. The two tests
// below follow the same pattern, but details and trees share one setting and add a distance limit
// each.
bool PassDrawsHeightmap(const Terrain& terrain)
{
    return (terrain.renderFlags & Terrain::kDrawHeightmap) != 0 && terrain.m_DrawHeightmap;
}

bool PassDrawsDetails(const Terrain& terrain)
{
    // Strict and in double: the float nearest 0.001 lies just above it and still draws.
    return (terrain.renderFlags & Terrain::kDrawDetails) != 0 && terrain.m_DrawTreesAndFoliage &&
           double(terrain.m_DetailObjectDistance) > 0.001;
}

bool PassDrawsTrees(const Terrain& terrain)
{
    return (terrain.renderFlags & Terrain::kDrawTrees) != 0 && terrain.m_DrawTreesAndFoliage &&
           double(terrain.m_TreeDistance) > 0.001;
}

Camera* PassCamera()
{
    // Null when the current camera id resolves to no loaded object or to something that is not a
    // camera; callers must test for it.
    return dynamic_cast<Camera*>(FindLoadedObject(GetRenderManager().GetCurrentCameraID()));
}

HeightmapRenderer* NeighbourRenderer(PPtr<Terrain> reference)
{
    // An unset or stale reference ends up as null here, which the linking step passes on as a side
    // without a neighbour.
    Terrain* neighbour = dynamic_cast<Terrain*>(DereferenceInstanceID(reference.GetInstanceID()));
    return neighbour != nullptr ? neighbour->FindCameraHeightmapRenderer() : nullptr;
}

void DrawHeightmap(Terrain& terrain, HeightmapRenderer& renderer, Camera& camera, int32_t layer)
{
    std::vector<Material*> splats;
    Material* baseMap = nullptr;
    if (terrain.splatMaterials != nullptr)
    {
        terrain.splatMaterials->GetSplatMaterials(splats);
        baseMap = terrain.splatMaterials->GetBasemapMaterial();
    }
    // The list may be longer than the renderer's pass limit, so the surplus is left off. Without
    // splat materials the count is 0 and the base map null.
    const size_t count = std::min<size_t>(splats.size(), SplatMaterials::kMaxPasses);
    Vorla::GameObject* gameObject = terrain.GetGameObjectPtr();
    // The transform is looked up just for terrains that use reflection probes; otherwise the
    // renderer receives a null anchor.
    const Transform* anchor =
        terrain.m_ReflectionProbeUsage > 0 && gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    renderer.Render(camera, layer, terrain.m_CastShadows, terrain.m_ReflectionProbeUsage, anchor, splats.data(),
                    int32_t(count), baseMap);
}

// The baked probe range of a terrain's trees: its set in the light probes, found through the
// scene mapping's hash of the terrain; (-1, 0) without baked tree probes or a matching set.
void FindTreeProbeRange(const Terrain& terrain, int32_t& offset, int32_t& size)
{
    // Set before any early return, so the caller gets (-1, 0) on each path that finds no set.
    offset = -1;
    size = 0;
    if (!terrain.m_BakeLightProbesForTrees || terrain.GetTerrainData() == nullptr)
    {
        return;
    }
    const LightmapSettings* settings = GetLightmapSettingsManager();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes == nullptr)
    {
        return;
    }
    // Probes were obtained through the settings, so reaching this line means the settings pointer
    // is not null.
    const Hash128 hash = settings->GetEnlightenSceneMapping().GetInstanceHash(terrain.GetInstanceID());
    const ProbeSetLookupEntry* entry = probes->FindProbeSet(hash);
    if (entry != probes->GetProbeSetLookup().end())
    {
        offset = entry->second.m_Offset;
        size = entry->second.m_Size;
    }
}

// The terrain group of the culling it is handed: a camera's visible nodes, or a shadow light's
// casters when the shadow pass runs the hooks again.
void TreeCullingDone(const void* parametersValue, const void* resultsValue)
{
    // The installed manager's: the hook is one plain function whoever registered it.
    auto* manager = dynamic_cast<TerrainManager*>(GetITerrainManager());
    // Covers a callback that arrives when no manager of this type is installed, as well as missing
    // arguments.
    if (manager == nullptr || parametersValue == nullptr || resultsValue == nullptr)
    {
        return;
    }
    // The callback carries untyped pointers, so these casts rely on the culling code passing
    // exactly these two types, parameters first.
    const auto& parameters = *static_cast<const SceneCullingParameters*>(parametersValue);
    const auto& results = *static_cast<const CullResults*>(resultsValue);
    const CullingList& nodes = parameters.renderers[kTerrainRenderers];
    const IndexList& visible = results.sceneCullingOutput.visible[kTerrainRenderers];
    manager->PrepareVisibleTrees(nodes.nodes, nodes.count, visible.indices, visible.size);
}

void CreateTerrainManager()
{
    GetLevelLoaderHooks().offsetAddedTerrainLightmapIndices = &OffsetAddedTerrainLightmapIndices;
    // The old manager goes before the new one is built. Both register the same plain function, so
    // destroying the old one afterwards could take away the registration the new one had just
    // made. On the first start this deletes null, which does nothing.
    delete g_Manager;
    g_Manager = new TerrainManager();
    SetITerrainManager(g_Manager);
}

void DestroyTerrainManager()
{
    GetLevelLoaderHooks().offsetAddedTerrainLightmapIndices = nullptr;
    // The interface is cleared before the delete, so nobody can fetch a pointer to a manager
    // already destroyed.
    SetITerrainManager(nullptr);
    delete g_Manager;
    g_Manager = nullptr;
}

void NoTerrainPostInitialize() {}

void InstallTerrainHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &NoTerrainPostInitialize);
    hooks.Add(EngineLifecycleHooks::kInitialize, &CreateTerrainManager);
    hooks.Add(EngineLifecycleHooks::kShutdown, &DestroyTerrainManager);
}

// Runs during static initialisation and just stores a function pointer; the manager itself is
// created later, by the initialize hook. The bool exists to give the lambda a moment to run.
const bool g_TerrainHooksProvided = []
{
    GetEngineModuleEntry(kEngineModuleTerrain).installHooks = &InstallTerrainHooks;
    return true;
}();
} // namespace

TerrainManager* GetTerrainManager()
{
    return g_Manager;
}

void OffsetAddedTerrainLightmapIndices(LoadedObjectQueue& loadedObjects, int offset)
{
    // A zero offset would change nothing, and a negative one is not applied.
    if (offset <= 0)
    {
        return;
    }
    for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetBucket(kTerrainLoadBucket))
    {
        // The bucket holds other kinds of component as well, and an id may no longer resolve; the
        // cast drops both.
        if (auto* terrain = dynamic_cast<Terrain*>(FindLoadedObject(entry.instanceID)))
        {
            terrain->ShiftLightmapIndex(offset);
        }
    }
}

TerrainManager::TerrainManager()
{
    // Paired with the destructor. The callback is a free function that looks the manager up, so it
    // holds no pointer to this object.
    GetGlobalCallbacks().cullingDone.Register(&TreeCullingDone);
}

TerrainManager::~TerrainManager()
{
    GetGlobalCallbacks().cullingDone.Unregister(&TreeCullingDone);
}

VorlaPhys::HeightField* TerrainManager::GetPhysicsHeightfield(Heightmap& heightmap)
{
    return heightmap.GetPhysicsHeightField();
}

Vector3f TerrainManager::GetHeightmapSize(const Heightmap& heightmap) const
{
    return heightmap.GetSize();
}

bool TerrainManager::SampleTerrainHeight(const Object* object, const Vector3f& position, const Vector3f& point,
                                         float& height) const
{
    // A null object or one of another class casts to null and gives false. On each false return
    // the height argument is left unwritten.
    const TerrainData* data = dynamic_cast<const TerrainData*>(object);
    if (data == nullptr)
    {
        return false;
    }
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // A heightmap without samples has no extent: without this every point at the terrain's own
    // position would pass the range tests below after dividing by zero.
    if (heightmap.m_Heights.empty() || !(size.x > 0.0f) || !(size.z > 0.0f))
    {
        return false;
    }
    // Turns the world position into a fraction of the terrain's extent: with the terrain at x 100
    // and 200 wide, a point at x 150 gives 0.25.
    const float u = (point.x - position.x) * (1.0f / size.x);
    const float v = (point.z - position.z) * (1.0f / size.z);
    // Both edges count as inside. Written as a negated range so that a NaN coordinate, for which
    // each comparison is false, is rejected too.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
    {
        return false;
    }
    height = position.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::AddTerrain(Terrain& terrain)
{
    // Adding a terrain twice has no effect, so it is not drawn twice in one pass.
    if (std::find(activeTerrains.begin(), activeTerrains.end(), &terrain) == activeTerrains.end())
    {
        activeTerrains.push_back(&terrain);
    }
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    // Both lists hold plain pointers without ownership, so a terrain must leave both before it is
    // destroyed.
    activeTerrains.remove(&terrain);
    visibleTerrains.remove(&terrain);
}

// Works in three passes over the terrains because each needs the previous one finished for all of
// them. Levels are selected first, then neighbours are linked and their levels restricted against
// each other, and drawing comes last with the final levels.
void TerrainManager::CullAllTerrains(uint32_t cullingMask)
{
    // Cleared ahead of the camera test, so a pass without a camera leaves an empty list and not
    // the previous camera's.
    visibleTerrains.clear();
    Camera* camera = PassCamera();
    if (camera == nullptr)
    {
        return;
    }
    for (Terrain* terrain : activeTerrains)
    {
        Vorla::GameObject* gameObject = terrain->GetGameObjectPtr();
        // The mask has one bit per layer: a terrain on layer 8 takes part when bit value 256 is
        // set.
        if (gameObject == nullptr || (cullingMask & (1u << gameObject->GetLayer())) == 0)
        {
            continue;
        }
        // Added before its renderers are known to exist, so the passes below have to test for them
        // again.
        visibleTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        if (position.x != terrain->cachedPosition.x || position.y != terrain->cachedPosition.y ||
            position.z != terrain->cachedPosition.z)
        {
            terrain->cachedPosition = position;
            // Renderers made for the old position are dropped here; GetOrCreateCameraRenderers
            // further down supplies new ones in the same pass.
            terrain->DestroyCameraRenderers();
        }
        terrain->ReleaseExpiredCameraRenderers();
        // Changes are applied before the renderers are fetched, so the record used below is
        // obtained after any effect they have on it.
        terrain->ApplyPendingChanges();
        TerrainCameraRenderers* record = terrain->GetOrCreateCameraRenderers();
        if (record == nullptr)
        {
            continue;
        }
        if (TerrainData* data = terrain->GetTerrainData())
        {
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        }
        if (PassDrawsHeightmap(*terrain) && record->heightmapRenderer != nullptr)
        {
            // An equality test, not a bit test: when the heightmap is the sole thing the flags
            // enable, the splat distance is unlimited. With trees or details enabled too, the
            // terrain's own distance applies.
            const float splatDistance = terrain->renderFlags == Terrain::kDrawHeightmap
                                            ? std::numeric_limits<float>::max()
                                            : terrain->m_SplatMapDistance;
            record->heightmapRenderer->SelectLOD(*camera, terrain->m_HeightmapMaximumLOD,
                                                 terrain->m_HeightmapPixelError, splatDistance);
        }
    }

    std::vector<HeightmapRenderer*> linked;
    for (Terrain* terrain : visibleTerrains)
    {
        HeightmapRenderer* renderer = terrain->FindCameraHeightmapRenderer();
        if (renderer == nullptr || !PassDrawsHeightmap(*terrain))
        {
            continue;
        }
        // The order of the arguments is +Z, +X, -Z, -X. A side without a usable neighbour is
        // passed as null, which also replaces a link left from an earlier pass.
        renderer->SetNeighbours(NeighbourRenderer(terrain->neighbourPlusZ), NeighbourRenderer(terrain->neighbourPlusX),
                                NeighbourRenderer(terrain->neighbourMinusZ),
                                NeighbourRenderer(terrain->neighbourMinusX));
        linked.push_back(renderer);
    }
    // A separate loop, because restricting levels looks across the links and so needs them set for
    // all terrains first.
    for (HeightmapRenderer* renderer : linked)
    {
        renderer->RestrictNeighbourLevels();
    }

    for (Terrain* terrain : visibleTerrains)
    {
        TerrainCameraRenderers* record = terrain->GetOrCreateCameraRenderers();
        if (record == nullptr)
        {
            continue;
        }
        // The first loop let in terrains with a game object alone, so this dereference relies on
        // none being detached during the pass.
        const int32_t layer = int32_t(terrain->GetGameObjectPtr()->GetLayer());
        if (PassDrawsHeightmap(*terrain) && record->heightmapRenderer != nullptr)
        {
            DrawHeightmap(*terrain, *record->heightmapRenderer, *camera, layer);
        }
        if (PassDrawsDetails(*terrain) && record->detailRenderer != nullptr)
        {
            record->detailRenderer->Render(*camera, layer, terrain->detailRenderFlag, terrain->m_DetailObjectDistance,
                                           terrain->m_DetailObjectDensity);
        }
        if (PassDrawsTrees(*terrain) && record->treeRenderer != nullptr)
        {
            LightManager* lightManager = GetLightManager();
            // Lights are picked per terrain because the query depends on its layer. Without a
            // light manager the trees are drawn with an empty list.
            const std::vector<ListedLight*> lights = lightManager != nullptr
                                                         ? lightManager->GetLights(kDirectionalLightType, layer)
                                                         : std::vector<ListedLight*>();
            int32_t probeOffset = -1;
            int32_t probeSize = 0;
            FindTreeProbeRange(*terrain, probeOffset, probeSize);
            // Set before each draw, also when nothing was found, so that (-1, 0) replaces a range
            // left from an earlier frame.
            record->treeRenderer->SetLightProbeRange(probeOffset, probeSize);
            record->treeRenderer->Render(*camera, lights, terrain->m_TreeMaximumFullLODCount, layer,
                                         terrain->m_TreeDistance, terrain->m_TreeBillboardDistance,
                                         terrain->m_TreeCrossFadeLength);
        }
    }
}

void TerrainManager::ClearSceneTerrainLightmaps()
{
    std::vector<Object*> terrains;
    FindObjectsOfClass(Terrain::kClassID, &terrains, false);
    for (Object* object : terrains)
    {
        Terrain* terrain = dynamic_cast<Terrain*>(object);
        // Persistent terrains belong to assets and not to the scene, so their lightmap settings
        // are kept.
        if (terrain == nullptr || terrain->IsPersistent())
        {
            continue;
        }
        // Resets both lightmap slots to index -1 with scale 1, 1 and offset 0, 0.
        for (int32_t which = 0; which < 2; ++which)
        {
            terrain->SetLightmapIndex(-1, which);
            terrain->SetLightmapScaleOffset(which, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        }
    }
}

void TerrainManager::ReleaseGpuResources()
{
    for (Terrain* terrain : activeTerrains)
    {
        // Covers the renderers of all cameras, not just the current one. The records stay in
        // place, which is why restoring has nothing to rebuild.
        for (TerrainCameraRenderers& record : terrain->cameraRenderers)
        {
            if (record.heightmapRenderer != nullptr)
            {
                record.heightmapRenderer->ReleaseGpuResources();
            }
        }
    }
}

void TerrainManager::RefreshTerrainDataUsers()
{
    // Leaving and rejoining the update lists changes the list being walked.
    const std::list<Terrain*> terrains = activeTerrains;
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        // The user list is not stored with the data, so data that was read anew does not know its
        // terrains. Such a terrain leaves the update lists and joins again; one that is still
        // listed is left alone.
        if (data != nullptr && !data->HasUser(terrain->GetGameObjectPtr()))
        {
            terrain->RemoveFromUpdateLists();
            terrain->AddToUpdateLists();
        }
    }
}

void TerrainManager::RestoreGpuResources()
{
    // The same renderers as the release; their buffers come back when next drawn.
}

Material* TerrainManager::GetBaseMapMaterial(const Vorla::Component& component) const
{
    const Terrain* terrain = dynamic_cast<const Terrain*>(&component);
    // Null when the component is not a terrain or has no splat materials yet, so callers must
    // allow for it.
    return terrain != nullptr && terrain->splatMaterials != nullptr ? terrain->splatMaterials->GetBasemapMaterial()
                                                                    : nullptr;
}

int32_t TerrainManager::GetMainTexturePropertyName() const
{
    // Interned on each call: the name table may be rebuilt between calls, and a kept id would then
    // name another property.
    return FastPropertyName("_MainTex").index;
}

bool TerrainManager::GetWorldBoundsForGI(const Vorla::Component& component, AABB& bounds) const
{
    const Terrain* terrain = dynamic_cast<const Terrain*>(&component);
    if (terrain == nullptr)
    {
        return false;
    }
    bounds = terrain->GetWorldBounds();
    return true;
}

bool TerrainManager::GetWorldBoundsForProbes(const Vorla::Component& component, AABB& bounds) const
{
    return GetWorldBoundsForGI(component, bounds);
}

Mesh* TerrainManager::GetGIQuadMesh(Vorla::Component& component) const
{
    Terrain* terrain = dynamic_cast<Terrain*>(&component);
    return terrain != nullptr ? terrain->GetGIQuadMesh() : nullptr;
}

// Gathers tree nodes and their bounds from the active terrains, not the visible ones, so it does
// not depend on CullAllTerrains having run.
void TerrainManager::CollectTreeCullingNodes(SceneNodeArray& nodes, dynamic_array<AABB>& bounds)
{
    for (Terrain* terrain : activeTerrains)
    {
        if (!PassDrawsTrees(*terrain))
        {
            continue;
        }
        TerrainCameraRenderers* record = terrain->GetOrCreateCameraRenderers();
        if (record != nullptr && record->treeRenderer != nullptr)
        {
            record->treeRenderer->CollectTreeRenderers(nodes, bounds);
        }
    }
    // One flag per node, at the same index as the node. The fill also clears flags set since the
    // previous collection, which the resize alone need not do.
    treeNodeDone.resize_initialized(nodes.size(), 0);
    std::fill(treeNodeDone.begin(), treeNodeDone.end(), uint8_t(0));
    // Kept as an identity to compare with later, not to read through. The array must not be grown
    // between this call and the culling callback, since a new address would make
    // PrepareVisibleTrees ignore the results.
    collectedNodes = nodes.data();
}

void TerrainManager::CollectTreeLODGroupManagers(LODGroupManager** table, size_t count)
{
    for (Terrain* terrain : activeTerrains)
    {
        if (!PassDrawsTrees(*terrain))
        {
            continue;
        }
        TerrainCameraRenderers* record = terrain->GetOrCreateCameraRenderers();
        if (record == nullptr || record->treeRenderer == nullptr)
        {
            continue;
        }
        LODGroupManager& manager = record->treeRenderer->GetLODGroupManager();
        const int32_t id = manager.GetManagerID();
        // The id is the manager's index in the caller's table. Ids outside it are skipped: with a
        // count of 4, id 5 is not written. Slots no tree renderer claims keep what the caller put
        // there.
        if (id >= 0 && size_t(id) < count)
        {
            table[id] = &manager;
        }
    }
}

void TerrainManager::PrepareVisibleTrees(const SceneNode* nodes, uint64_t nodeCount, const int32_t* visible,
                                         int32_t visibleCount)
{
    // The callback fires for other cullings as well; a node array that is not the one last
    // collected is ignored, since the flags would not match its nodes.
    if (nodes == nullptr || nodes != collectedNodes || visible == nullptr || visibleCount <= 0)
    {
        return;
    }
    // Nodes beyond the flag array are cut off: 120 nodes with 100 flags give 100. The flags are
    // not reset here, so a later call for a shadow light continues with those the camera's call
    // left.
    const size_t count = std::min<size_t>(size_t(nodeCount), treeNodeDone.size());
    PrepareVisibleTreeRenderers(std::span<const int32_t>(visible, size_t(visibleCount)),
                                std::span<const SceneNode>(nodes, count),
                                std::span<uint8_t>(treeNodeDone.data(), count));
}

Vorla::GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* data)
{
    // The null pointer ends the list of component names.
    Vorla::GameObject& object = CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
    if (auto* terrain = dynamic_cast<Terrain*>(object.FindComponentOfExactClass(Terrain::kClassID)))
    {
        // The data is referenced by instance id, with 0 standing for none, so a terrain object can
        // be made without data.
        terrain->SetTerrainData(PPtr<TerrainData>(data != nullptr ? data->GetInstanceID() : 0));
    }
    // Physics is an optional module; without it the object is returned with no collider.
    if (ITerrainPhysics* physics = GetITerrainPhysics())
    {
        physics->AddTerrainCollider(object, data);
    }
    return &object;
}
