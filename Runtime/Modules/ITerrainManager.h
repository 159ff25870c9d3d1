#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <list>

class Heightmap;
class LODGroupManager;
class Material;
class Mesh;
class Object;
class Terrain;
class TerrainData;
struct SceneNode;

namespace Vorla
{
class Component;
class GameObject;
} // namespace Vorla

namespace VorlaPhys
{
class HeightField;
} // namespace VorlaPhys

// The culling input's node array. SceneNode stays incomplete here, so its alignment (that of its
// leading pointer) is spelled out; were it another, the callers' arrays would not bind.
using SceneNodeArray = dynamic_array<SceneNode, alignof(void*)>;

// The terrain module as the engine core reaches it. The operations stay in this order; each has a
// neutral answer so a stand-in only overrides what it is asked. Every `terrain` taken as a
// component must be a terrain component; other components get the neutral answer. Main thread.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;

    // The heightmap's field in the physics kit, made on first request; null without the kit.
    virtual VorlaPhys::HeightField* GetPhysicsHeightfield(Heightmap& /*heightmap*/) { return nullptr; }

    // The terrain's extent: (width - 1) * scale.x, scale.y, (height - 1) * scale.z.
    virtual Vector3f GetHeightmapSize(const Heightmap& /*heightmap*/) const { return Vector3f(0.0f, 0.0f, 0.0f); }

    // The ground height under `point` (x and z) of a terrain data object placed at `position`;
    // false when the object is null or no terrain data, or the point lies off the terrain.
    virtual bool SampleTerrainHeight(const Object* /*terrainData*/, const Vector3f& /*position*/,
                                     const Vector3f& /*point*/, float& /*height*/) const
    {
        return false;
    }

    // The current camera's terrain pass, run by its culling before the scene is culled: selects,
    // links and draws every active terrain on a layer of the mask.
    virtual void CullAllTerrains(uint32_t /*cullingMask*/) {}

    // Every loaded terrain of a scene (not stored in an asset file) loses its lightmaps.
    virtual void ClearSceneTerrainLightmaps() {}

    // An enabled terrain in an active game object joins the list once; it leaves when disabled,
    // deactivated or destroyed.
    virtual void AddTerrain(Terrain& /*terrain*/) {}

    virtual void RemoveTerrain(Terrain& /*terrain*/) {}

    // The first terrain of the list, or null.
    virtual Terrain* GetActiveTerrain() const { return nullptr; }

    // The active terrains in the order they joined.
    virtual const std::list<Terrain*>& GetActiveTerrains() const
    {
        static const std::list<Terrain*> none;
        return none;
    }

    virtual void ReleaseGpuResources() {}

    virtual void RestoreGpuResources() {}

    // What the GI meta pass draws a terrain with: the base-map material of its splat materials,
    // the id of the texture property it scales and offsets, and its unit quad.
    virtual Material* GetBaseMapMaterial(const Vorla::Component& /*terrain*/) const { return nullptr; }

    virtual int32_t GetMainTexturePropertyName() const { return -1; }

    // The terrain's world bounds; false for a component that is no terrain.
    virtual bool GetWorldBoundsForGI(const Vorla::Component& /*terrain*/, AABB& /*bounds*/) const { return false; }

    virtual bool GetWorldBoundsForProbes(const Vorla::Component& /*terrain*/, AABB& /*bounds*/) const { return false; }

    virtual Mesh* GetGIQuadMesh(Vorla::Component& /*terrain*/) const { return nullptr; }

    // Appends the current camera's tree culling nodes with their world bounds; the arrays stay
    // parallel. Called while the camera's culling input is built.
    virtual void CollectTreeCullingNodes(SceneNodeArray& /*nodes*/, dynamic_array<AABB>& /*bounds*/) {}

    // Puts each terrain's tree LOD manager at table[its manager id] when that id is below `count`.
    virtual void CollectTreeLODGroupManagers(LODGroupManager** /*table*/, size_t /*count*/) {}

    // A game object "Terrain" with a Transform and a Terrain over `data` (null for none).
    virtual Vorla::GameObject* CreateTerrainGameObject(TerrainData* /*data*/) { return nullptr; }

    // Re-registers every active terrain its data does not list as a user.
    virtual void RefreshTerrainDataUsers() {}
};
