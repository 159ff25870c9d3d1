#pragma once

#include "Game/Scene/Play/HB_DefaultAttack.h"

namespace VorlaEngine
{
class AudioSource;
class Collider2D;
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// The drill: the robot dives onto the critter once it is right above it, rises again after the
// drill hits the floor or the robot is stunned, and patrols on in a random direction.
class HB_Drill : public HB_DefaultAttack
{
public:
    // The critter is under the robot within this many units across.
    static constexpr float kDiveReach = 32.0f;
    // Slower than this vertically counts as level flight.
    static constexpr float kLevelSpeed = 1.0f;
    // The drill starts this far above its own height over the robot's place.
    static constexpr float kEntryMargin = 64.0f;

    float AttackSpeed;
    VorlaEngine::GameObject* Drill;
    bool isAttacking;

    static void Construct(HB_Drill* self);

    void Start();
    void FixedUpdate();

private:
    void Rise();
};

// The drill's tip: it breaks breakable blocks, sets off placed bombs and chops the critter.
class HB_DrillBit : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::AudioSource* AudioSource;

    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
