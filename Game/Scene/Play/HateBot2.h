#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The boss robot, as far as loading needs it: one under the level container makes a boss level.
class HateBot2 : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
