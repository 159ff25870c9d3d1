#include "Game/SpriteBatch/Shell/MenuSystem.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
MenuSystem* MenuSystem::New()
{
    return reinterpret_cast<MenuSystem*>(Managed::NewObject(Managed::ClassOf<MenuSystem>()));
}

namespace
{
Managed::Class* const s_MenuSystem = Managed::ClassBuilder<MenuSystem>(kGameImage, "Game", "MenuSystem")
                                         .Field<&MenuSystem::OffsetX>("OffsetX")
                                         .Field<&MenuSystem::OffsetY>("OffsetY")
                                         .Field<&MenuSystem::Active>("Active")
                                         .Field<&MenuSystem::TransitionIn>("TransitionIn")
                                         .Field<&MenuSystem::TransitionOut>("TransitionOut")
                                         .Field<&MenuSystem::TransitionOffset>("TransitionOffset")
                                         .Register();
} // namespace
} // namespace Game
