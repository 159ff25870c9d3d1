#include "Game/SpriteBatch/Shell/MenuSystem.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
namespace
{
Managed::Class* const s_MenuSystem = Managed::ClassBuilder<MenuSystem>(kGameImage, "Game", "MenuSystem")
                                         .Field<&MenuSystem::CurrentSelection>("CurrentSelection")
                                         .Field<&MenuSystem::OffsetX>("OffsetX")
                                         .Field<&MenuSystem::OffsetY>("OffsetY")
                                         .Field<&MenuSystem::Active>("Active")
                                         .Field<&MenuSystem::TransitionIn>("TransitionIn")
                                         .Field<&MenuSystem::TransitionOut>("TransitionOut")
                                         .Field<&MenuSystem::TransitionOffset>("TransitionOffset")
                                         .Method<&MenuSystem::get_CurrentSelection>("get_CurrentSelection")
                                         .Method<&MenuSystem::set_Active>("set_Active")
                                         .Register();
} // namespace

MenuSystem* MenuSystem::New()
{
    return reinterpret_cast<MenuSystem*>(Managed::NewObject(s_MenuSystem));
}
} // namespace Game
