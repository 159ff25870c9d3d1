#pragma once

#include "Game/SpriteBatch/Simulation/PhysObject.h"

// What the fireball, shockwave and oil-spray power-ups launch. Each adds itself to the level in play
// when made and leaves by ScheduleRemoval. The bomb and the water balloon live with the bodies.
namespace Game
{
struct Fire;
struct ParticleEmitter;

struct puFireball : PhysObject
{
    static constexpr float kLaunchSpeed = 1100.0f;

    // Always empty: the fireball's look is its fire.
    Game::ParticleEmitter* Emitter;
    VorlaEngine::Vector2 emitterOffset;
    // The burning area carried along; invisible, permanent, heating explosives as a boss's fireball.
    Game::Fire* fire;
    CollisionEventHandler* eFireballCollision;

    static void Construct(puFireball* self);
    static puFireball* New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity);

    // Burns every free, living critter it overlaps; a captured one stays alive.
    void Update(Level* curLevel);
    void Unsubcribe();
    void Destroy();
    // Stops on the first solid object it hits.
    void EvaluateCollision(PhysObject* collider, LevelObject* collidee, VorlaEngine::Vector2 normal);
};

// A growing arc that flings each body ahead of it once.
struct puShockwave : LevelObject
{
    // The cosine of the cone's half-width about the travel direction.
    static constexpr float kConeDot = 0.5111f;
    // The wave's reach in pixels at scale 1.
    static constexpr float kReach = 256.0f;

    Managed::List<LevelObject*>* ImpactList;
    VorlaEngine::Vector2 Angle;
    float TravelSpeed;
    float MaxScale;
    float CurrentLife;
    float Lifespan;
    float FadeTime;
    float ColorAlpha;
    VorlaEngine::Vector2 StartPosition;
    float FlingSpeed;

    // Some shockwave has run this frame; the session clears it as each frame starts.
    static bool ShockwaveActive;

    static void Construct(puShockwave* self);
    // A zero velocity sends the wave straight up.
    static puShockwave* New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity);

    void Update(Level* curLevel);
};

// The oil spray of a player, following that player's aim strength until its emitter ends.
struct puOilspray : LevelObject
{
    Game::ParticleEmitter* Emitter;
    int32_t player;

    static void Construct(puOilspray* self);
    static puOilspray* New(int32_t p);

    void Update(Level* curLevel);
};
} // namespace Game
