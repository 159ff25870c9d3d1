#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// The editor's mark of a link: the activator number and the object that switches.
class LinkIndicator : public VorlaEngine::MonoBehaviour
{
public:
    int32_t ActivatorID;
    VorlaEngine::GameObject* Activator;
};
} // namespace Game::Scene
