#include "Game/SpriteBatch/Shell/MKMainMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
int32_t MKMainMenu::menuLastActive = 0;

namespace
{
Managed::Class* const s_MKMainMenu = Managed::ClassBuilder<MKMainMenu>(kGameImage, "Game", "MKMainMenu")
                                         .Field<&MKMainMenu::mboxInAbout>("mboxInAbout")
                                         .StaticField<int32_t>("menuLastActive", &MKMainMenu::menuLastActive)
                                         .Register();
} // namespace

MKMainMenu* MKMainMenu::New()
{
    return reinterpret_cast<MKMainMenu*>(Managed::NewObject(s_MKMainMenu));
}
} // namespace Game
