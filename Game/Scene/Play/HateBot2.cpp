#include "Game/Scene/Play/HateBot2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Renderer.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_HateBot2 = Managed::ClassBuilder<HateBot2>(kGameImage, "Game.Scene", "HateBot2")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&HateBot2::Type>("Type")
                                       .Field<&HateBot2::HateLogoRenderer>("HateLogoRenderer")
                                       .Register();
} // namespace
} // namespace Game::Scene
