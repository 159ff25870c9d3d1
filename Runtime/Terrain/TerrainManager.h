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
// terrain pass and the height and bounds queries of navigation and global illumination. Terrains
// are borrowed; each leaves the list before it goes.
class TerrainManager final : public ITerrainManager
{
public:
    TerrainManager() = default;
    ~TerrainManager() override = default;

    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    // Terrain patches reach culling as the camera's one-frame renderers, so this list is empty.
    void GetCullingList(const AABB*& boxes, const SceneNode*& nodes, uint64_t& count) const override;
    bool GetTerrainWorldBounds(const Vorla::Component& terrain, AABB& bounds) const override;
    Material* GetTerrainMaterial(const Vorla::Component& terrain) const override;
    Mesh* GetTerrainGIMesh(const Vorla::Component& terrain) const override;
    bool SampleTerrainHeight(const Object* terrainData, const Vector3f& position, float x, float z,
                             float& height) const override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;
    void CullAllTerrains(uint32_t cullingMask) override;

    Terrain* GetActiveTerrain() const { return activeTerrains.empty() ? nullptr : activeTerrains.front(); }

    const std::list<Terrain*>& GetActiveTerrains() const { return activeTerrains; }

    const std::list<Terrain*>& GetVisibleTerrains() const { return visibleTerrains; }

    // Every loaded terrain that is not stored in an asset file loses its lightmaps.
    void ClearSceneTerrainLightmaps();
    void ReleaseGpuResources();

    // Nothing to do: the heightmap renderers make their buffers again when next drawn.
    void RestoreGpuResources() {}

    // Re-registers every active terrain its data does not list as a user.
    void RefreshTerrainDataUsers();

private:
    std::list<Terrain*> activeTerrains;
    std::list<Terrain*> visibleTerrains;
};

// The installed manager, or null outside the engine's life time or without the module.
TerrainManager* GetTerrainManager();

// An additively loaded scene's terrains move their baked lightmap index by `offset`, the lightmaps
// already present; nothing when there are none. Installed as the level loader's terrain hook.
void OffsetAddedTerrainLightmapIndices(LoadedObjectQueue& loadedObjects, int offset);

// A game object "Terrain" with a Transform and a Terrain over `data` (may be null), and a terrain
// collider when the terrain collider module is present.
Vorla::GameObject* CreateTerrainGameObject(TerrainData* data);
