#pragma once

#include "Game/Scene/Play/PhysObject2.h"

namespace VorlaEngine
{
class Animator;
} // namespace VorlaEngine

namespace Game::Scene
{
class TopCollide;

// A spring: it throws back up what falls on it, 5 % faster, and when it is itself thrown upwards it
// gives half its speed to what it meets and recoils.
class Spring2 : public PhysObject2
{
public:
    VorlaEngine::Animator* Animator;
    TopCollide* TopCollider;
    // The object taken from the trigger this frame.
    PhysObject2* poCheckCollider;

    static void Construct(Spring2* self);
    void Start();
    void Update();
    // The object's vertical motion has turned since the trigger recorded it.
    bool HasAlreadyBounced(PhysObject2* po);
};
} // namespace Game::Scene
