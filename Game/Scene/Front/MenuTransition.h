#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The menus' screen transition, as far as loading needs it: whether one runs.
class MenuTransition : public VorlaEngine::MonoBehaviour
{
public:
    static bool IsTransitioning;
};
} // namespace Game::Scene
