#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The aiming target, as far as loading needs it: one per scene, the newest replacing the one before
// (each load makes its level's target outside the level container).
class Target2 : public VorlaEngine::MonoBehaviour
{
public:
    static Target2* Instance;

    void Awake();
};
} // namespace Game::Scene
