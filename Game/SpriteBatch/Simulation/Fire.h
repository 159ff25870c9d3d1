#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

// A flame of a played level and the list that owns the level's flames. A fire grows, burns for its
// life span on scaled time, then shrinks away with the oil under it; meanwhile it lights oil decals
// near its foot, heats explosives until they blow up and burns critters.
namespace Game
{
struct Animation;
struct Decal;
struct Level;
struct LevelObject;

struct Fire : Managed::Object
{
    static constexpr float kLifeSpan = 10.0f;
    static constexpr float kGrowthRate = 0.5f;
    static constexpr float kShrinkRate = 0.25f;
    // Oil decals within this many design pixels of a full-size fire's foot catch.
    static constexpr float kSpreadReach = 64.0f;
    // HP lost per second of scaled time: explosives, the extra under a fireball's fire, critters.
    static constexpr float kExplosiveHeat = 16.0f;
    static constexpr float kFireballHeat = 32.0f;
    static constexpr float kCritterHeat = 64.0f;

    // The foot of the flame.
    VorlaEngine::Vector2 Position;
    // 0 ... 1; a new fire starts at 0 and grows.
    float Scale;
    // Keeps overlapping fires in a stable draw order.
    float DrawOrderModifier;
    VorlaEngine::Vector2 Origin;
    bool ScheduleRemoval;
    // The hot area, from Position and Scale every frame.
    VorlaEngine::Rect BoundingRect;
    // Radians, and +1 or -1.
    float HeatRotation;
    int32_t HeatRotationDir;
    bool HeatEnabled;
    // Seconds of scaled time since creation, and the seconds before the fire shrinks.
    float life;
    float lifeSpan;
    Level* level;
    Managed::Dictionary<Managed::String*, Animation*>* AnimationList;
    Animation* AnimationCurrent;
    VorlaEngine::Rect AnimationFrame;
    VorlaEngine::Rect heatEffectRect;
    float HeatEffectWidth;
    // Never ages or shrinks.
    bool Permanent;
    // Carriers that move the fire with them clear it.
    bool Drawable;
    // The fire a fireball carries heats explosives three times as fast.
    bool BossFireballs;
    // The oil decal the fire burns on, or none; it points back at this fire.
    Decal* decal;
    VorlaEngine::Texture2D* Texture;
    // The decal under test while the fire scans the decal list.
    Decal* d;

    // A fire of scale 0 at the position, appended to FireManager::Fires.
    static Fire* New(Level* lvl, VorlaEngine::Vector2 position);
    // A new fire at the decal's position, linked to the decal both ways.
    static Fire* OnDecal(Level* lvl, Decal* decal);

    // The heat sprite's rectangle above the flame, kept in heatEffectRect. Away from scale 1 the half
    // extents are scaled twice, as the heat shimmer has always been placed.
    VorlaEngine::Rect get_HeatEffectRect();

    // One frame: ageing, the hot area, spreading along oil and heat on the level's objects.
    void Update();

private:
    void Age(float step);
    void Spread();
    void Heat(float step);
};

struct FireManager
{
    // Fires past this many play the crackle no louder.
    static constexpr int32_t kLoudestCount = 16;

    // Made on first use.
    static Managed::List<Fire*>* Fires;
    // The fire count, capped at kLoudestCount, of the last crackle adjustment.
    static int32_t i;

    static Managed::List<Fire*>* get_Fires();

    // Sorts the fires by remaining life, shortest first; the session's frame does not call it.
    static void Update();
    // The looping crackle follows the number of fires: paused with none, full volume from 16.
    static void AdjustVolume();
    // Schedules every fire that no longer rests on a solid object other than `obj`; its decal stays.
    static void CheckForSolidObjects(LevelObject* obj);
    // Steps every fire from the last to the first and sweeps the scheduled ones from the end.
    static void UpdateFires();
    static void RemoveScheduled();
    // Empties the list as a level is put into play.
    static void Clear();
};
} // namespace Game
