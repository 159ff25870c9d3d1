#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ITerrainPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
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

TerrainManager* g_Manager = nullptr;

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
    return dynamic_cast<Camera*>(FindLoadedObject(GetRenderManager().GetCurrentCameraID()));
}

HeightmapRenderer* NeighbourRenderer(PPtr<Terrain> reference)
{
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
    const size_t count = std::min<size_t>(splats.size(), SplatMaterials::kMaxPasses);
    Vorla::GameObject* gameObject = terrain.GetGameObjectPtr();
    const Transform* anchor =
        terrain.m_ReflectionProbeUsage > 0 && gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    renderer.Render(camera, layer, terrain.m_CastShadows, terrain.m_ReflectionProbeUsage, anchor, splats.data(),
                    int32_t(count), baseMap);
}

void CreateTerrainManager()
{
    GetLevelLoaderHooks().offsetAddedTerrainLightmapIndices = &OffsetAddedTerrainLightmapIndices;
    delete g_Manager;
    g_Manager = new TerrainManager();
    SetITerrainManager(g_Manager);
}

void DestroyTerrainManager()
{
    GetLevelLoaderHooks().offsetAddedTerrainLightmapIndices = nullptr;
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
    if (offset <= 0)
    {
        return;
    }
    for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetBucket(kTerrainLoadBucket))
    {
        if (auto* terrain = dynamic_cast<Terrain*>(FindLoadedObject(entry.instanceID)))
        {
            terrain->ShiftLightmapIndex(offset);
        }
    }
}

Vorla::GameObject* CreateTerrainGameObject(TerrainData* data)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
    if (auto* terrain = dynamic_cast<Terrain*>(object.FindComponentOfExactClass(Terrain::kClassID)))
    {
        terrain->SetTerrainData(PPtr<TerrainData>(data != nullptr ? data->GetInstanceID() : 0));
    }
    if (ITerrainPhysics* physics = GetITerrainPhysics())
    {
        physics->AddTerrainCollider(object, data);
    }
    return &object;
}

void TerrainManager::GetCullingList(const AABB*& boxes, const SceneNode*& nodes, uint64_t& count) const
{
    boxes = nullptr;
    nodes = nullptr;
    count = 0;
}

bool TerrainManager::GetTerrainWorldBounds(const Vorla::Component& component, AABB& bounds) const
{
    const Terrain* terrain = dynamic_cast<const Terrain*>(&component);
    if (terrain == nullptr)
    {
        return false;
    }
    bounds = terrain->GetWorldBounds();
    return true;
}

Material* TerrainManager::GetTerrainMaterial(const Vorla::Component& component) const
{
    const Terrain* terrain = dynamic_cast<const Terrain*>(&component);
    return terrain != nullptr && terrain->splatMaterials != nullptr ? terrain->splatMaterials->GetBasemapMaterial()
                                                                    : nullptr;
}

Mesh* TerrainManager::GetTerrainGIMesh(const Vorla::Component& component) const
{
    // The quad is made on first request, which changes the terrain but not what it shows.
    Terrain* terrain = dynamic_cast<Terrain*>(const_cast<Vorla::Component*>(&component));
    return terrain != nullptr ? terrain->GetGIQuadMesh() : nullptr;
}

bool TerrainManager::SampleTerrainHeight(const Object* object, const Vector3f& position, float x, float z,
                                         float& height) const
{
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
    const float u = (x - position.x) * (1.0f / size.x);
    const float v = (z - position.z) * (1.0f / size.z);
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
    {
        return false;
    }
    height = position.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::AddTerrain(Terrain& terrain)
{
    if (std::find(activeTerrains.begin(), activeTerrains.end(), &terrain) == activeTerrains.end())
    {
        activeTerrains.push_back(&terrain);
    }
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    activeTerrains.remove(&terrain);
    visibleTerrains.remove(&terrain);
}

void TerrainManager::CullAllTerrains(uint32_t cullingMask)
{
    visibleTerrains.clear();
    Camera* camera = PassCamera();
    if (camera == nullptr)
    {
        return;
    }
    for (Terrain* terrain : activeTerrains)
    {
        Vorla::GameObject* gameObject = terrain->GetGameObjectPtr();
        if (gameObject == nullptr || (cullingMask & (1u << gameObject->GetLayer())) == 0)
        {
            continue;
        }
        visibleTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        if (position.x != terrain->cachedPosition.x || position.y != terrain->cachedPosition.y ||
            position.z != terrain->cachedPosition.z)
        {
            terrain->cachedPosition = position;
            terrain->DestroyCameraRenderers();
        }
        terrain->ReleaseExpiredCameraRenderers();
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
        renderer->SetNeighbours(NeighbourRenderer(terrain->neighbourPlusZ), NeighbourRenderer(terrain->neighbourPlusX),
                                NeighbourRenderer(terrain->neighbourMinusZ),
                                NeighbourRenderer(terrain->neighbourMinusX));
        linked.push_back(renderer);
    }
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
            const std::vector<ListedLight*> lights = lightManager != nullptr
                                                         ? lightManager->GetLights(kDirectionalLightType, layer)
                                                         : std::vector<ListedLight*>();
            // Baked probe ranges for trees are not looked up yet: every terrain's trees take none.
            record->treeRenderer->SetLightProbeRange(-1, 0);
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
        if (terrain == nullptr || terrain->IsPersistent())
        {
            continue;
        }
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
        if (data != nullptr && !data->HasUser(terrain->GetGameObjectPtr()))
        {
            terrain->RemoveFromUpdateLists();
            terrain->AddToUpdateLists();
        }
    }
}
