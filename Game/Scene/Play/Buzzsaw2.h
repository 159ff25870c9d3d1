#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class Animator;
class Collider2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class Critter2;

// The spinning blade: every critter that touches it in play is chopped in two, and the blade turns
// bloody and sounds.
class Buzzsaw2 : public LevelObject2
{
public:
    static constexpr int32_t kCritterLayer = 12;
    // The blade turns about its centre, half its 128-unit art.
    static constexpr float kOriginUnits = 64.0f;

    VorlaEngine::Animator* Animator;
    Critter2* testCrit;
    Managed::String* strBloody;

    static void Construct(Buzzsaw2* self);

    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
