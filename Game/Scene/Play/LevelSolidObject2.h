#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// A solid level object, as far as loading needs it: its box colliders are the ones merged.
class LevelSolidObject2 : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
