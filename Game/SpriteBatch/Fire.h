#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

// A flame of a played level and the list that owns the level's flames. Only the record and its
// registration live here so far: fires are made, moved by their carriers and scheduled for removal;
// their burning, spreading and heating come with the fire behaviour itself.
namespace Game
{
struct Decal;
struct Level;
struct LevelObject;

struct Fire : Managed::Object
{
    // The foot of the flame.
    VorlaEngine::Vector2 Position;
    // 0 ... 1; a new fire starts at 0 and grows.
    float Scale;
    bool ScheduleRemoval;
    // The hot area.
    VorlaEngine::Rect BoundingRect;
    float life;
    float lifeSpan;
    Level* level;
    // Never ages or shrinks.
    bool Permanent;
    // Carriers that move the fire with them clear it.
    bool Drawable;
    // The fire a fireball carries heats explosives faster.
    bool BossFireballs;
    // The oil decal the fire burns on, or none; it points back at this fire.
    Decal* decal;

    // A fire of scale 0 at the position, appended to FireManager::Fires.
    static Fire* New(Level* lvl, VorlaEngine::Vector2 position);
};

struct FireManager
{
    // Made on first use.
    static Managed::List<Fire*>* Fires;

    static Managed::List<Fire*>* get_Fires();

    // Schedules for removal every fire that no longer rests on a solid object other than `obj`.
    static void CheckForSolidObjects(LevelObject* obj);
};
} // namespace Game
