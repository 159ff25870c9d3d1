#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Mirrors its own enabling and disabling onto its parent object, one frame later.
class SetParentActive : public VorlaEngine::MonoBehaviour
{
public:
    void Start() {}

    void OnEnable();
    void OnDisable();

    Managed::Coroutine setActive(bool active);
};
} // namespace Game::Scene
