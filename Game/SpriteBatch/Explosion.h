#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

// The lethal blasts of a played level and the lists their manager steps. Only the records and
// their registration live here so far; the blast's growth and reach come with the explosion
// behaviour itself.
namespace Game
{
struct ExplosionFlash;
struct Level;

struct Explosion : Managed::Object
{
    VorlaEngine::Vector2 Position;
    // Grows from 0 to MaxRadius.
    float Radius;
    float MaxRadius;
    bool ScheduleRemoval;

    // An explosion of radius 0 at the position, appended to ExplosionManager::Explosions.
    static Explosion* New(VorlaEngine::Vector2 position, float maxRadius);
};

struct ExplosionManager
{
    // Set by the session when a level is put into play.
    static Game::Level* LevelCurrent;
    // Both made on first use.
    static Managed::List<Explosion*>* Explosions;
    static Managed::List<ExplosionFlash*>* Flashes;

    static Managed::List<Explosion*>* get_Explosions();
    static Managed::List<ExplosionFlash*>* get_Flashes();
};
} // namespace Game
