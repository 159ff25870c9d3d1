#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The scene's screenshot component, as far as the level loader's field needs it.
class Screenshotter : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
