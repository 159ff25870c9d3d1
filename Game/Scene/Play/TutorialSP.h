#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The single-player tutorial of the first two campaign levels, as far as loading needs it.
class TutorialSP : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
