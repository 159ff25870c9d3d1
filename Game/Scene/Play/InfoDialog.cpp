#include "Game/Scene/Play/InfoDialog.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_InfoDialog = Managed::ClassBuilder<InfoDialog>(kGameImage, "Game.Scene", "InfoDialog")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&InfoDialog::Text>("Text")
                                         .Register();
} // namespace
} // namespace Game::Scene
