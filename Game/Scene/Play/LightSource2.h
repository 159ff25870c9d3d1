#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// A light source of a dark level, as far as loading needs it: one under the level container turns the
// fog pass on. The first to wake is the active one.
class LightSource2 : public VorlaEngine::MonoBehaviour
{
public:
    // Null in lit levels.
    static LightSource2* Active;

    void Awake();
};
} // namespace Game::Scene
