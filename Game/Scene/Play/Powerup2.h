#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class Collider2D;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
// A pick-up floating where it was placed: the first critter or thrown piece of ammunition to touch it
// takes it (its picture and trigger go, a sparkle bursts where it was).
class Powerup2 : public LevelObject2
{
public:
    bool Taken;
    VorlaEngine::ParticleSystem* Sparkle;

    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* other);
};

// An invisible block that turns back a critter walking into it; a thrown or falling critter passes.
class StopBlock2 : public LevelObject2
{
public:
    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* other);
    void OnTriggerStay2D(VorlaEngine::Collider2D* other);
};
} // namespace Game::Scene
