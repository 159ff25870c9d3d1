#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

// The marks left on a played level (blood, oil, scorch marks), which double as the fuel map of fire.
namespace Game
{
struct Fire;

enum class DecalType : int32_t
{
    Blood = 0,
    Oil = 1,
    Explosion = 2,
    BloodLarge = 3,
};

struct Decal : Managed::Object
{
    VorlaEngine::Vector2 Position;
    // Radians.
    float Rotation;
    float Scale;
    VorlaEngine::Color Color;
    float Alpha;
    float DrawOrder;
    VorlaEngine::Vector2 Origin;
    VorlaEngine::Texture2D* Texture;
    Game::DecalType DecalType;
    // The fire burning on this decal, or none; it points back at the decal.
    Game::Fire* Fire;
    bool ScheduleRemoval;

    // Appends the new decal to DecalManager::Decals; TotalDecals is the adder's to keep.
    static Decal* New(VorlaEngine::Vector2 position, VorlaEngine::Texture2D* texture, Game::DecalType type);
};

struct DecalManager
{
    // Oil decals closer than this to an existing oil decal are dropped.
    static constexpr float kOilSpacing = 16.0f;

    // Made on first use.
    static Managed::List<Decal*>* Decals;
    // The length of Decals: every adder and remover keeps it.
    static int32_t TotalDecals;

    static Managed::List<Decal*>* get_Decals();
    // The one way the game adds decals. A blood mark first plays the blood-impact effect; an oil
    // mark too close to another is not added.
    static void AddDecal(VorlaEngine::Vector2 position, VorlaEngine::Texture2D* texture, Game::DecalType type);
};
} // namespace Game
