#include "Game/Scene/Front/MenuTransition.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
bool MenuTransition::IsTransitioning = false;

namespace
{
const GameStaticsReset s_Reset([] { MenuTransition::IsTransitioning = false; });

Managed::Class* const s_MenuTransition =
    Managed::ClassBuilder<MenuTransition>(kGameImage, "Game.Scene", "MenuTransition")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<bool>("IsTransitioning", &MenuTransition::IsTransitioning)
        .Register();
} // namespace
} // namespace Game::Scene
