#include "Game/Scene/Play/EdgeConsolidator.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_EdgeConsolidator =
    Managed::ClassBuilder<EdgeConsolidator>(kGameImage, "Game.Scene", "EdgeConsolidator")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Register();
} // namespace
} // namespace Game::Scene
