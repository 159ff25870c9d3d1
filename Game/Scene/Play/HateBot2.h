#pragma once

#include "Game/Scene/Play/PhysObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"

#include <cstdint>

namespace VorlaEngine
{
class Animator;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game
{
enum class BossBotType : int32_t;
}

namespace Game::Scene
{
class HB_DefaultAttack;

// The boss robot: it drops in from above the screen to its placed height and patrols there,
// bouncing off walls at a speed that grows with each explosion it takes, while the attack module its
// type selects goes for the critter. An explosion stuns it; the third one kills it, which opens the
// level's exit elevator. Without a living critter it shuts itself down.
class HateBot2 : public PhysObject2
{
public:
    // Each explosion takes this much health.
    static constexpr float kHitDamage = 0.34f;
    // The stun mark of a dying robot.
    static constexpr float kDyingStun = 99.0f;
    static constexpr float kDeathGravityScale = 0.35f;
    static constexpr float kSpinOutSeconds = 2.0f;
    static constexpr int32_t kSpinOutSortingOrder = 900;
    static constexpr int32_t kLogoSortingOffset = 10;

    // Hides LevelObject2::Type (the record kind): the stored form has this one.
    Game::BossBotType Type;
    float SpeedDescend;
    bool IsDescending;
    float SpeedLateral;
    // Added to the patrol speed in proportion to the health lost.
    float SpeedDamageAdd;
    float StunnedTime;
    float stunnedTimer;
    int32_t HitsTaken;
    VorlaEngine::GameObject* EmitterSmall;
    VorlaEngine::GameObject* EmitterLarge;
    // The light smoke, then the heavy smoke.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* Emitters;
    // Its y is the patrol height.
    VorlaEngine::Vector3 vecStart;
    VorlaEngine::Animator* Animator;
    HB_DefaultAttack* Attack;
    VorlaEngine::Sprite* HateLogo;
    VorlaEngine::SpriteRenderer* HateLogoRenderer;
    VorlaEngine::AudioSource* SFXPhrase;
    VorlaEngine::AudioSource* SFXHit;
    VorlaEngine::AudioSource* SFXDying;
    // The last velocity that was not zero.
    VorlaEngine::Vector2 curVelocity;
    int32_t bounces;

    static void Construct(HateBot2* self);

    void Start();
    void Update();
    void OnCollisionEnter2D(VorlaEngine::Collision2D* collision);

    // SpeedLateral plus SpeedDamageAdd for the health lost.
    float PatrolSpeed() const;
    // Whether the robot patrols level along its placed row, whatever bumps it: every living robot but
    // the drill, buzzsaw and rampage ones, whose attacks steer its height themselves.
    bool KeepsToItsRow() const;
    // Plays the state of `prefix` joined with the attack's suffix.
    void PlayState(const char* prefix);
    // The explosion hit, the level object's HandleExplosion for the robot.
    void TakeHit();

    // Private on the script side.
    void Die(float explosionScale);
    void SetDeathVelocity();
    void TurnAround(VorlaEngine::Vector3 reflectNormal);
    Managed::Coroutine SpinOut();
    void ShutDown();
};
} // namespace Game::Scene
