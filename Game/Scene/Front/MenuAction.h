#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The base of the menu buttons' actions: a button calls `Init`, which each action overrides; a
// button's listener is made on the action's own class's `Init`.
class MenuAction : public VorlaEngine::MonoBehaviour
{
public:
    void Init() {}

    void Start() {}

    void Update() {}
};
} // namespace Game::Scene
