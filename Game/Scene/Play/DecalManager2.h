#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Collider;
class GameObject;
class Material;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::Scene
{
enum class DecalType : int32_t
{
    Blood = 0,
    Oil = 1,
    Explosion = 2,
    BloodLarge = 3,
};

// Blood, scorch marks and oil puddles as flat sprites from two pools made when the level starts:
// plain ones, spent for good, and ones with a circle collider for oil, which fire finds and gives
// back. Oil takes at most one puddle per cell of a coarse grid over the 1280 x 960 design area.
// Every blood decal plays a splash and announces itself on the level's signal registry.
class DecalManager2 : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr float kGridWidth = 1280.0f;
    static constexpr float kGridHeight = 960.0f;
    static constexpr int32_t kDecalLayer = 18;

    static DecalManager2* Instance;
    Managed::ArrayOf<VorlaEngine::Sprite*>* BloodSpatterLarge;
    Managed::ArrayOf<VorlaEngine::Sprite*>* BloodSpatterSmall;
    Managed::ArrayOf<VorlaEngine::Sprite*>* OilSpatter;
    Managed::ArrayOf<VorlaEngine::Sprite*>* CharMarks;
    VorlaEngine::Material* DefaultDecalMaterial;
    int32_t TotalColliderDecals;
    int32_t TotalBlankDecals;
    // Edge of one oil cell in world units; raised to 1 at start when not above 0.
    int32_t OilGridDensity;
    Managed::Queue<VorlaEngine::SpriteRenderer*>* PoolNoColliders;
    Managed::Queue<VorlaEngine::SpriteRenderer*>* PoolWColliders;
    // One flag per oil cell, column after column: cell (x, y) at x * OilGridRows + y.
    Managed::ArrayOf<bool>* OilGridOccupied;
    int32_t OilGridColumns;
    int32_t OilGridRows;
    Managed::String* strMessage;

    static void Construct(DecalManager2* self);
    void Start();

    // Random rotation, scale 1, radius 0.
    static VorlaEngine::GameObject* AddDecal(DecalType type, VorlaEngine::Vector3 position);
    static VorlaEngine::GameObject* AddDecal(DecalType type, VorlaEngine::Vector3 position, float rotation, float scale,
                                             float colliderRadius);
    // Null when no decal was placed: an empty pool, an occupied oil cell, or an oil decal whose
    // collider misses `checkCollider` (that decal goes back to its pool and its cell stays free).
    static VorlaEngine::GameObject* AddDecal(DecalType type, VorlaEngine::Vector3 position, float rotation, float scale,
                                             float colliderRadius, VorlaEngine::Collider* checkCollider);

    // Null for a value outside the four types.
    Managed::ArrayOf<VorlaEngine::Sprite*>* PickSprite(DecalType type);
    static bool CheckOilDensity(VorlaEngine::Vector3 position, bool unused);
    static void SetOilDensity(VorlaEngine::Vector3 position, bool enable);
    // The cell of a position, each index clamped into the grid.
    static VorlaEngine::Vector2 CheckCell(VorlaEngine::Vector3 position, VorlaEngine::Vector2 unused);
    // Gives a blood splash back to its pool after its duration plus the frame time.
    Managed::Coroutine EnqueueBloodSplash(VorlaEngine::ParticleSystem* ps);

private:
    VorlaEngine::SpriteRenderer* MakeDecal(const char* prefix, int32_t index, bool withCollider);
    static int32_t CellIndex(VorlaEngine::Vector3 position);
};
} // namespace Game::Scene
