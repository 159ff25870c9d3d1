#include "Game/SpriteBatch/Shell/MKMainMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
bool MKMainMenu::get_DrawOutlines()
{
    return MKMain::DrawOutlines;
}

namespace
{
Managed::Class* const s_MKMainMenu = Managed::ClassBuilder<MKMainMenu>(kGameImage, "Game", "MKMainMenu")
                                         .Field<&MKMainMenu::mboxInAbout>("mboxInAbout")
                                         .Method<&MKMainMenu::get_DrawOutlines>("get_DrawOutlines")
                                         .Register();
} // namespace

MKMainMenu* MKMainMenu::New()
{
    return reinterpret_cast<MKMainMenu*>(Managed::NewObject(s_MKMainMenu));
}
} // namespace Game
