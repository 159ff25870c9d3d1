#include "Game/SpriteBatch/Shell/MKMultiplayerMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
MenuSystem* MKMultiplayerMenu::menuMultiplayer = nullptr;
MenuSystem* MKMultiplayerMenu::menuOfficialLevels = nullptr;
MenuSystem* MKMultiplayerMenu::menuCustomLevels = nullptr;
MenuSystem* MKMultiplayerMenu::menuPowerups = nullptr;

namespace
{
using M = MKMultiplayerMenu;

Managed::Class* const s_MKMultiplayerMenu = Managed::ClassBuilder<M>(kGameImage, "Game", "MKMultiplayerMenu")
                                                .StaticField<MenuSystem*>("menuMultiplayer", &M::menuMultiplayer)
                                                .StaticField<MenuSystem*>("menuOfficialLevels", &M::menuOfficialLevels)
                                                .StaticField<MenuSystem*>("menuCustomLevels", &M::menuCustomLevels)
                                                .StaticField<MenuSystem*>("menuPowerups", &M::menuPowerups)
                                                .Register();
} // namespace
} // namespace Game
