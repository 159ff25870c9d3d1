#include "Game/SpriteBatch/Shell/MKMultiplayerMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
MenuSystem* MKMultiplayerMenu::menuCustomLevels = nullptr;
int32_t MKMultiplayerMenu::selectedSource = 0;
int32_t MKMultiplayerMenu::selectedLevel = 0;

namespace
{
using M = MKMultiplayerMenu;

Managed::Class* const s_MKMultiplayerMenu = Managed::ClassBuilder<M>(kGameImage, "Game", "MKMultiplayerMenu")
                                                .StaticClass()
                                                .StaticField<MenuSystem*>("menuCustomLevels", &M::menuCustomLevels)
                                                .StaticField<int32_t>("selectedSource", &M::selectedSource)
                                                .StaticField<int32_t>("selectedLevel", &M::selectedLevel)
                                                .Register();
} // namespace
} // namespace Game
