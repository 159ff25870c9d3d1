#include "Game/Scene/Play/Fire2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"

namespace Game::Scene
{
Managed::List<Fire2*>* Fire2::Fires = nullptr;

namespace
{
const GameStaticsReset s_Reset([] { Fire2::Fires = nullptr; });

Managed::Class* const s_Fire2 = Managed::ClassBuilder<Fire2>(kGameImage, "Game.Scene", "Fire2")
                                    .Parent<VorlaEngine::MonoBehaviour>()
                                    .StaticField<Managed::List<Fire2*>*>("Fires", &Fire2::Fires)
                                    .Register();
} // namespace
} // namespace Game::Scene
