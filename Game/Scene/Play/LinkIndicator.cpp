/*
 * Registers a plain data component with the managed runtime as LinkIndicator in Game.Scene: it has
 * two public fields and no methods, so it holds values and runs no code of its own.
 */
#include "Game/Scene/Play/LinkIndicator.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_LinkIndicator = Managed::ClassBuilder<LinkIndicator>(kGameImage, "Game.Scene", "LinkIndicator")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&LinkIndicator::ActivatorID>("ActivatorID")
                                            .Field<&LinkIndicator::Activator>("Activator")
                                            .Register();
} // namespace
} // namespace Game::Scene
