#pragma once

#include <cstdint>

class Material;
class Mesh;
class Object;
class Terrain;
struct AABB;
struct SceneNode;
struct Vector3f;

namespace Vorla
{
class Component;
}

// The terrain module's interface as camera culling uses it.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;

    // The terrain patches a camera culls with its other renderers: parallel arrays of world boxes
    // and scene nodes, valid until the camera's culling ends.
    virtual void GetCullingList(const AABB*& boxes, const SceneNode*& nodes, uint64_t& count) const = 0;

    // The world bounds of a terrain component (its data's bounds moved by its position); false when
    // the component is not a terrain this manager knows.
    virtual bool GetTerrainWorldBounds(const Vorla::Component& /*terrain*/, AABB& /*bounds*/) const { return false; }

    // What the GI meta pass draws a terrain with: its material and its mesh for GI; null when the
    // component is not a terrain this manager knows.
    virtual Material* GetTerrainMaterial(const Vorla::Component& /*terrain*/) const { return nullptr; }

    virtual Mesh* GetTerrainGIMesh(const Vorla::Component& /*terrain*/) const { return nullptr; }

    // The ground height at world x and z of a terrain data object placed at `position`, for the
    // navigation height query; false when the object is null or no terrain data, or the point lies
    // off the terrain.
    virtual bool SampleTerrainHeight(const Object* /*terrainData*/, const Vector3f& /*position*/, float /*x*/,
                                     float /*z*/, float& /*height*/) const
    {
        return false;
    }

    // An enabled terrain in an active game object joins the manager's list; it leaves when
    // disabled, deactivated or destroyed.
    virtual void AddTerrain(Terrain& /*terrain*/) {}

    virtual void RemoveTerrain(Terrain& /*terrain*/) {}

    // The current camera's terrain pass, run by its culling before the scene is culled: selects,
    // links and draws every active terrain on a layer of the mask.
    virtual void CullAllTerrains(uint32_t /*cullingMask*/) {}
};
