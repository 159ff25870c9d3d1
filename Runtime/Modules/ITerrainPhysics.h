#pragma once

class Object;

namespace Vorla
{
class GameObject;
}

// The terrain collider module as the terrain manager reaches it.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;

    // Adds a terrain collider to the game object over the terrain data (null for none).
    virtual void AddTerrainCollider(Vorla::GameObject& gameObject, Object* terrainData) = 0;
};
