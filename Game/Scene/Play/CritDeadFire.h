#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The flames on a burning critter's body; the death effects switch it off once the body lies.
class CritDeadFire : public VorlaEngine::MonoBehaviour
{
public:
    // The upward speed a critter that catches fire on the ground jumps with.
    float BounceUpVelocity;

    static void Construct(CritDeadFire* self);
};
} // namespace Game::Scene
