#include "Game/Scene/Front/MenuAction.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
using A = MenuAction;

Managed::Class* const s_MenuAction = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "MenuAction")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .VirtualMethod<&A::Init>("Init")
                                         .Method<&A::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&A::Update>("Update", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game::Scene
