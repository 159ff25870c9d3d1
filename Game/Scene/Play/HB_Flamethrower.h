#pragma once

#include "Game/Scene/Play/HB_DefaultAttack.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class GameObject;
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class FlamethrowerFlames;

// The flamethrower: every AttackThreshold seconds two sparks, SparkDelay apart, then flames for
// AttackDuration, turned toward the critter while the robot is not stunned and no flame is alive.
class HB_Flamethrower : public HB_DefaultAttack
{
public:
    enum Stage : int32_t
    {
        kWaiting = 0,
        kSparking = 1,
        kFlaming = 2,
    };

    static constexpr int32_t kSparks = 2;

    VorlaEngine::GameObject* Flamethrower;
    VorlaEngine::Transform* TransFlamethrower;
    int32_t stage;
    float timer;
    float AttackThreshold;
    float AttackDuration;
    float SparkDelay;
    int32_t iSparks;
    VorlaEngine::ParticleSystem* SparkEmitter;
    VorlaEngine::ParticleSystem* FlameEmitter;
    VorlaEngine::AudioSource* SfxLighter;
    VorlaEngine::AudioSource* SfxFlames;
    FlamethrowerFlames* Flames;

    static void Construct(HB_Flamethrower* self);

    void Start();
    void Update();

private:
    void Ignite();
    void SetFlamesCollider(bool enabled);
};
} // namespace Game::Scene
