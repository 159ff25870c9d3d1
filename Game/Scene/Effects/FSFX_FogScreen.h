#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The fog pass on the main camera, as far as loading needs it: switched on with a light source.
class FSFX_FogScreen : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
