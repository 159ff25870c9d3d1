#pragma once

#include "Game/Scene/Front/MenuAction.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// Leaves the level in play for the screen it was entered from, or after the campaign's last level for
// the credits. Objects put on the list go with the level.
class QuitLevel : public MenuAction
{
public:
    VorlaEngine::GameObject* ButtonNormal;
    VorlaEngine::GameObject* ButtonEndGame;
    // Emptied each time a quit has destroyed them.
    static Managed::List<VorlaEngine::GameObject*>* ShitList;

    // The quit button's action.
    void Init();
    static Managed::Coroutine init();
    // After the campaign's last level: the end-game button in place of the quit button.
    void ToggleLastLevelButton();
    // The end-game button's action.
    void HandleLastLevel();
    static void PutOnShitList(VorlaEngine::GameObject* go);
};
} // namespace Game::Scene
