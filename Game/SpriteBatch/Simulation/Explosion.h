#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

// The lethal blasts of a played level and the lists their manager steps. A blast grows on unscaled
// time to its largest radius in a few frames; while it grows it lights oil, bursts bubbles, sets off
// explosives (whose own blasts grow in the same pass), breaks walls, hurts bosses and kills critters.
namespace Game
{
struct ExplosionFlash;
struct Level;
struct LevelObject;
struct Splash;

struct Explosion : Managed::Object
{
    // Design pixels a second of unscaled time.
    static constexpr float kGrowthRate = 1200.0f;

    VorlaEngine::Vector2 Position;
    // Grows from 0 to MaxRadius.
    float Radius;
    float MaxRadius;
    bool ScheduleRemoval;

    // An explosion of radius 0 at the position, appended to ExplosionManager::Explosions, with its
    // scorch mark, its flash and a rumble that grows with the number of blasts.
    static Explosion* New(VorlaEngine::Vector2 position, float maxRadius);
};

struct ExplosionManager
{
    // Set by the session when a level is put into play.
    static Game::Level* LevelCurrent;
    // Made on first use.
    static Managed::List<Explosion*>* Explosions;
    static Managed::List<ExplosionFlash*>* Flashes;
    static Managed::List<Splash*>* Splashes;

    static Managed::List<Explosion*>* get_Explosions();
    static Managed::List<ExplosionFlash*>* get_Flashes();
    static Managed::List<Splash*>* get_Splashes();

    // One frame of every explosion, flash and splash, removing the finished ones.
    static void Update();
    // Empties the lists and takes the level as a level is put into play.
    static void Clear(Level* level);
    // Blows the explosive object up at the point: its explosion effect, its removal, and a drum's leak
    // ends with it.
    static void SetOff(LevelObject* obj, VorlaEngine::Vector2 at);

private:
    static void Grow(Explosion* e, float dt);
    static void Reach(Explosion* e);
};
} // namespace Game
