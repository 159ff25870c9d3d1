#pragma once

#include "Runtime/Modules/ITerrainManager.h"

#include <cstdint>
#include <list>

class LoadedObjectQueue;
class Terrain;
class TerrainData;

namespace Vorla
{
class GameObject;
}

// The terrain module's manager: the enabled terrains in the order they were enabled, each camera's
// terrain pass and tree culling, and the height and bounds queries of navigation, global
// illumination and probes. Terrains are borrowed; each leaves the list before it goes. The
// manager hooks itself into the culling-done callbacks for its life time.
class TerrainManager final : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager() override;

    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    VorlaPhys::HeightField* GetPhysicsHeightfield(Heightmap& heightmap) override;
    Vector3f GetHeightmapSize(const Heightmap& heightmap) const override;
    bool SampleTerrainHeight(const Object* terrainData, const Vector3f& position, const Vector3f& point,
                             float& height) const override;
    void CullAllTerrains(uint32_t cullingMask) override;
    void ClearSceneTerrainLightmaps() override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;

    Terrain* GetActiveTerrain() const override { return activeTerrains.empty() ? nullptr : activeTerrains.front(); }

    const std::list<Terrain*>& GetActiveTerrains() const override { return activeTerrains; }

    void ReleaseGpuResources() override;
    // Nothing to do: the heightmap renderers make their buffers again when next drawn.
    void RestoreGpuResources() override;
    Material* GetBaseMapMaterial(const Vorla::Component& terrain) const override;
    int32_t GetMainTexturePropertyName() const override;
    bool GetWorldBoundsForGI(const Vorla::Component& terrain, AABB& bounds) const override;
    bool GetWorldBoundsForProbes(const Vorla::Component& terrain, AABB& bounds) const override;
    Mesh* GetGIQuadMesh(Vorla::Component& terrain) const override;
    void CollectTreeCullingNodes(SceneNodeArray& nodes, dynamic_array<AABB>& bounds) override;
    void CollectTreeLODGroupManagers(LODGroupManager** table, size_t count) override;
    Vorla::GameObject* CreateTerrainGameObject(TerrainData* data) override;
    void RefreshTerrainDataUsers() override;

    const std::list<Terrain*>& GetVisibleTerrains() const { return visibleTerrains; }

    // One flag per tree culling node of the current culling: set once the node had its wind.
    const dynamic_array<uint8_t>& GetTreeNodeDone() const { return treeNodeDone; }

    // The culling hook's work: the visible nodes of the terrain group take their wind once per
    // culling. Nodes other than the last collected ones are not this manager's and are left alone.
    void PrepareVisibleTrees(const SceneNode* nodes, uint64_t nodeCount, const int32_t* visible, int32_t visibleCount);

private:
    std::list<Terrain*> activeTerrains;
    std::list<Terrain*> visibleTerrains;
    dynamic_array<uint8_t> treeNodeDone;
    // Where the last collection left its nodes, to tell this manager's culling from another.
    const SceneNode* collectedNodes = nullptr;
};

// The installed manager, or null outside the engine's life time or without the module.
TerrainManager* GetTerrainManager();

// An additively loaded scene's terrains move their baked lightmap index by `offset`, the lightmaps
// already present; nothing when there are none. Installed as the level loader's terrain hook.
void OffsetAddedTerrainLightmapIndices(LoadedObjectQueue& loadedObjects, int offset);
