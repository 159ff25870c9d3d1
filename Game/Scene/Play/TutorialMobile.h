#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The phone's lesson in a level, as far as the pause needs it: while one runs under the level
// container, the pause leaves the aiming buttons as the lesson has them.
class TutorialMobile : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
