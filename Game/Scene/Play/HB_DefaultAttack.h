#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class AudioClip;
}

namespace Game::Scene
{
class Critter2;
class HateBot2;

// The base of the boss robot's attack modules: each sits, disabled, on the robot's own object until
// the robot enables the one its type selects and calls Prep. The attacks read and steer the robot
// through Parent and aim at Critter.
class HB_DefaultAttack : public VorlaEngine::MonoBehaviour
{
public:
    // Appended to the robot's animator state prefixes.
    Managed::String* AnimSuffix;
    VorlaEngine::AudioClip* AudioPhrase;
    HateBot2* Parent;
    Critter2* Critter;

    static void Construct(HB_DefaultAttack* self);

    // Virtual on the script side; no attack replaces it.
    void Prep();
};
} // namespace Game::Scene
