#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/Coroutine.h"

namespace VorlaEngine
{
class Animator;
class Collider2D;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
// A fan: blows a column of air along its up axis that accelerates the bodies in it until they move
// with the wind; its activator switches it on and off, and all fans of a level share one loop.
class Fan2 : public LevelObject2
{
public:
    // The wind column in the fan's own space: from 66 to 1666 units along its up axis.
    static constexpr float kColumnWidth = 128.0f;
    static constexpr float kColumnLength = 1600.0f;
    static constexpr float kColumnOffset = 866.0f;
    static constexpr int32_t kPushedLayer = 12;

    // The speed along the wind up to which a body keeps being accelerated.
    float TargetSpeed;
    // The wind's acceleration, units per second squared; divided by the screen size multiplier.
    float TargetSpeedModifier;
    VorlaEngine::Transform* transform;
    VorlaEngine::Animator* Animator;
    // The air streaks, on the fan's first child.
    VorlaEngine::ParticleSystem* Particles;
    VorlaEngine::Vector2 vecPush;
    VorlaEngine::Vector3 testvel;
    Managed::String* strGC;

    // The fans whose streaks are on.
    static int32_t ActiveFans;
    static VorlaEngine::AudioSource* sfx;

    static void Construct(Fan2* self);

    void Start();

    void Update() {}

    void OnTriggerStay2D(VorlaEngine::Collider2D* collider);
    // Toggles the fan when the sender is its activator.
    void Switch(LevelObject2* sender, Managed::Object* args);
    Managed::Coroutine toggleInEditor();

private:
    void SetEnabled();
};
} // namespace Game::Scene
