#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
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
    // Position truncated towards zero, as of the last get_Point.
    Game::Point point;
    // Radians.
    float Rotation;
    float Scale;
    VorlaEngine::Color Color;
    float Alpha;
    float DrawOrder;
    // Keeps overlapping decals in a stable draw order.
    float DrawOrderModifier;
    VorlaEngine::Vector2 Origin;
    // The decal's run-time type (a System.Type object).
    Managed::Object* Type;
    VorlaEngine::Texture2D* Texture;
    Game::DecalType DecalType;
    bool DrawnBlood;
    // The fire burning on this decal, or none; it points back at the decal.
    Game::Fire* Fire;
    bool ScheduleRemoval;

    // Appends the new decal to DecalManager::Decals; TotalDecals is the adder's to keep.
    static Decal* New(VorlaEngine::Vector2 position, VorlaEngine::Texture2D* texture, Game::DecalType type);

    // Refreshes point from Position.
    Game::Point get_Point();
    // The texture's rectangle at the decal's scale, centred on Position; empty without a texture.
    VorlaEngine::Rect get_BoundingRect();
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
    // Removes the scheduled decals from the end, keeping TotalDecals.
    static void RemoveScheduled();
    // Empties the list as a level is put into play.
    static void Clear();
};
} // namespace Game
