/*
 * Registers TutorialSP during static initialization as a MonoBehaviour that adds no fields or
 * methods of its own.
 */
#include "Game/Scene/Play/TutorialSP.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_TutorialSP = Managed::ClassBuilder<TutorialSP>(kGameImage, "Game.Scene", "TutorialSP")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Register();
} // namespace
} // namespace Game::Scene
