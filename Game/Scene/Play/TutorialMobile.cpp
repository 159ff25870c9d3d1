#include "Game/Scene/Play/TutorialMobile.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_TutorialMobile =
    Managed::ClassBuilder<TutorialMobile>(kGameImage, "Game.Scene", "TutorialMobile")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Register();
} // namespace
} // namespace Game::Scene
