#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "Platform/Managed/Stopwatch.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The one owner of the game's particles (MKMain::ParticleManager): a pool that grows and never
// refuses, the live emitters in creation order, and the effect presets every visual effect of a
// played level is made with. The shell updates it once per frame after the session.
namespace Game
{
struct BossBot;
struct Critter;
struct Fan;
struct Level;
struct LevelObject;
struct Livewire;
struct Oildrum;
struct Particle;
struct ParticleEmitter;
struct PhysObject;
struct Target;
enum class LevelStyle : int32_t;

struct ParticleManager : Managed::Object
{
    // Particles made by the constructor; a burst that outruns them adds more for good.
    static constexpr int32_t kInitialParticles = 2048;
    // The most pre-warm updates one emitter runs per second of its pre-warm time (plus one), so that
    // a tiny frame time cannot stall the frame.
    static constexpr float kPrepUpdatesPerSecond = 240.0f;
    // The name of the campaign level on which the lethal explosion reaches 128 rather than 160.
    static const char* SmallExplosionLevel;

    // Handed out, and the pool's size.
    static int32_t TotalParticlesActive;
    static int32_t TotalParticlesAvailable;
    // Made by the class set-up and never started here; the HUD's timing overlay shows its reading.
    static Managed::Stopwatch Watch;

    // The free particles.
    Managed::Queue<Particle*>* GlobalParticleList;
    // Every particle ever made.
    Managed::List<Particle*>* backupParticleList;
    Particle* testPart;
    Game::Level* Level;
    // The level's solid blocks, kept by the session's activation.
    Managed::List<LevelObject*>* ListOfSolidObjects;
    int32_t CountOfSolidObjects;
    // The emitter water particles splash with.
    ParticleEmitter* peRainSplash;
    // Stays empty; only its count is read.
    Managed::Queue<ParticleEmitter*>* GlobalEmitterList;
    // Live emitters in creation order.
    Managed::List<ParticleEmitter*>* ParticleEmitterList;
    int32_t TotalEmittersAvailable;
    // The length of ParticleEmitterList.
    int32_t ActiveEmitters;
    int32_t temp;
    int32_t n;
    ParticleEmitter* e;
    Particle* p;
    Managed::String* strEmpty;

    static void Construct(ParticleManager* self);
    static ParticleManager* New();
    // The class-wide counters at their start values.
    static void InitializeClass();

    // Drops every emitter and takes the level whose particles follow.
    void Activate(Game::Level* level);
    // Returns every particle to the pool at once.
    void RefreshGlobalParticleList();
    // A new emitting emitter for the current level, appended to the live ones.
    ParticleEmitter* NewEmitter();
    // A particle from the pool, reset and placed for the emitter.
    Particle* NewParticle(ParticleEmitter* pE);
    // One frame: pre-warm, every named emitter's update, then the retirement of finished emitters.
    // Nothing moves while a message box or the reset-level message shows, or outside play.
    void Update();

    // The effect presets. Each refuses, returning none, while no level is current.
    void CreateFX_BloodGusher(Particle* particle);
    void CreateFX_TargetFlick(PhysObject* physObj, Target* target);
    ParticleEmitter* CreateFX_OilLeak(Oildrum* oildrum);
    ParticleEmitter* CreateFX_PowerupOilSpray(int32_t p);
    // Also grants the oil achievement once per player profile.
    ParticleEmitter* CreateFX_OilAnimal(Critter* critter);
    void CreateFX_OilSpray(VorlaEngine::Vector2 pos);
    void CreateFX_SmokePuff(VorlaEngine::Vector2 pos);
    void CreateFX_DeathSpikes(Critter* crit);
    void CreateFX_CritterShock(Critter* critter);
    // Shakes the screen, plays the explosion sounds and makes a lethal explosion.
    void CreateFX_Explosion(VorlaEngine::Vector2 position);
    // Shakes, sounds, vibrates and flashes, with no explosion.
    void CreateFX_ExplosionNonLethal(VorlaEngine::Vector2 position);
    void CreateFX_ExplosionNonLethal(VorlaEngine::Vector2 position, float scale);
    void CreateFX_LaserImpact(VorlaEngine::Vector2 position, bool isActuallyGravity);
    void CreateFX_BrokenWall(VorlaEngine::Vector2 position, LevelStyle style);
    void CreateFX_Sparks(Livewire* wire);
    ParticleEmitter* CreateFX_WindZone(Fan* fan);
    void CreateFX_DeathBloodSpray(Critter* critter);
    void CreateFX_BloodImpact(VorlaEngine::Vector2 position);
    void CreateFX_DeathBloodRadial(Critter* critter);
    void CreateFX_BrokenBullseye(VorlaEngine::Vector2 position);
    void CreateFX_WaterSpray(VorlaEngine::Vector2 position);
    void CreateFX_BubblePop(VorlaEngine::Vector2 position);
    void CreateFX_PowerupAcquired(VorlaEngine::Vector2 position);
    void CreateFX_CritterGravityGlow(Critter* critter);
    void CreateFX_PerformanceTest(Critter* critter);
    void CreateFX_DeathShredding(Critter* critter);
    void CreateFX_DeathExploded(Critter* critter);
    void CreateFX_DeathExplodeyBits(Critter* critter);
    void CreateFX_DeathEyeballPop(Critter* critter);
    void CreateFX_DeathChopped(Critter* critter);
    ParticleEmitter* CreateFX_TestFadeIn(VorlaEngine::Vector2 position);
    ParticleEmitter* CreateFX_Fuse(VorlaEngine::Vector2 position);
    void CreateFX_SnowZone();
    void CreateFX_LeafZone1();
    void CreateFX_LeafZone2();
    void CreateFX_Fireflies(VorlaEngine::Vector2 vec);
    void CreateFX_RainZone();
    ParticleEmitter* CreateFX_RainSplash();
    void CreateFX_FireRadial(LevelObject* obj);
    void CreateFX_ColoredBlockPop(LevelObject* obj);
    ParticleEmitter* CreateFX_BossFlamethrower(PhysObject* obj);
    ParticleEmitter* CreateFX_BossSmoking(BossBot* boss);
    ParticleEmitter* CreateFX_BossDebrisScrews(BossBot* boss);
    ParticleEmitter* CreateFX_BossDebrisNuts(BossBot* boss);
    void CreateFX_BossBrokenBuzzsaw(BossBot* boss);
};
} // namespace Game
