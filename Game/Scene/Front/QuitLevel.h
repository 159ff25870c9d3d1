#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// The level-quit controls, as far as the end of a level and of the campaign need them: the usual
// quit button, the end-game button shown in its place after the campaign's last level, which rolls
// the credits and flings the level's camera out.
class QuitLevel : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::GameObject* ButtonNormal;
    VorlaEngine::GameObject* ButtonEndGame;

    // The end-game button in place of the usual one.
    void ToggleLastLevelButton();
    // The end-game button's action.
    void HandleLastLevel();
};
} // namespace Game::Scene
