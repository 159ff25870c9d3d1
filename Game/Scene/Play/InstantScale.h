#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Scales its object to the chosen design width once, at wake-up.
class InstantScale : public VorlaEngine::MonoBehaviour
{
public:
    void Awake();

    void Start() {}
};
} // namespace Game::Scene
