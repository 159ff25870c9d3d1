#include "Game/SpriteBatch/Shell/MKMainMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/CommandButton.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
namespace
{
Managed::Class* const s_MKMainMenu = Managed::ClassBuilder<MKMainMenu>(kGameImage, "Game", "MKMainMenu")
                                         .Field<&MKMainMenu::mboxInAbout>("mboxInAbout")
                                         .Field<&MKMainMenu::menuCustomLevels>("menuCustomLevels")
                                         .Field<&MKMainMenu::IconButtonDelete>("IconButtonDelete")
                                         .Register();
} // namespace

MKMainMenu* MKMainMenu::New()
{
    return reinterpret_cast<MKMainMenu*>(Managed::NewObject(s_MKMainMenu));
}
} // namespace Game
