#pragma once

#include "Game/Scene/Play/PhysObject2.h"

namespace VorlaEngine
{
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
class AmmoCreator2;

// A piece of ammunition: a ball the player grabs and flicks. It floats in its creator until thrown;
// a thrown piece that comes within kBullseyeReach of a whole bullseye breaks it, and a piece that has
// hit one, or flown for Lifespan seconds, goes back to its creator for the next throw.
class Ammo2 : public PhysObject2
{
public:
    static constexpr float kBullseyeReach = 56.0f;

    AmmoCreator2* Parent;
    float Timer;
    float Lifespan;
    bool Flicked;

    static void Construct(Ammo2* self);
    void Start();
    void Update();
    void Flick();
    // Back to the creator's middle, still and weightless; where it stands without one.
    void ReturnToCreator();
};

// The holder a piece of ammunition waits in. It takes the level's piece that stands in it, or makes
// one from the registry's prefab when none does.
class AmmoCreator2 : public LevelObject2
{
public:
    Ammo2* Child;

    void Start();
};

// A target to hit with ammunition: whole until a thrown piece reaches it, then broken (its picture
// and trigger gone, a burst of its pieces) for the rest of the level.
class Bullseye2 : public LevelObject2
{
public:
    bool Broken;
    VorlaEngine::ParticleSystem* Burst;

    void Start();
    void Break();
};
} // namespace Game::Scene
