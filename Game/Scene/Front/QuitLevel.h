#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The level-quit controls, as far as the end of the campaign needs them: the end-game button rolls
// the credits and flings the level's camera out.
class QuitLevel : public VorlaEngine::MonoBehaviour
{
public:
    // The end-game button's action.
    void HandleLastLevel();
};
} // namespace Game::Scene
