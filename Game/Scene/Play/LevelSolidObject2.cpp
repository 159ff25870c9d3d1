#include "Game/Scene/Play/LevelSolidObject2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_LevelSolidObject2 =
    Managed::ClassBuilder<LevelSolidObject2>(kGameImage, "Game.Scene", "LevelSolidObject2")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Register();
} // namespace
} // namespace Game::Scene
