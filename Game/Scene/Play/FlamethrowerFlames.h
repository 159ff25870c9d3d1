#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Collider2D;
}

namespace Game::Scene
{
class LevelObject2;

// The trigger of a flame jet: while a level is in play it slowly burns the explosive objects it
// touches, reddening them as their HP falls; the boss's own flames spare the boss.
class FlamethrowerFlames : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kExplosiveLayer = 12;

    float BurnHPPerSecond;
    LevelObject2* testObj;

    void Start() {}

    void Update() {}

    void OnTriggerStay2D(VorlaEngine::Collider2D* other);
};
} // namespace Game::Scene
