#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
class Critter2;

// The aim prediction, as far as the flick needs it: the critter last thrown.
class Prediction : public VorlaEngine::MonoBehaviour
{
public:
    static Prediction* Instance;

    Critter2* DoomedCritter;

    void Awake();
};
} // namespace Game::Scene
