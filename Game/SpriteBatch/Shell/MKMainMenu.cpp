/*
 * Holds the static state of the main menu and makes it known to the managed runtime under the
 * names given in the builder chain. The statics start out null, zero or false and are plain shared
 * storage. LastActiveMenu turns the number in menuLastActive into one of the menu pointers held by
 * the instance. New allocates through the class handle that the registration leaves in
 * s_MKMainMenu.
 */
#include "Game/SpriteBatch/Shell/MKMainMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/CommandButton.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
int32_t MKMainMenu::menuLastActive = 0;
bool MKMainMenu::NotifySpecialLevelUnlock = false;
bool MKMainMenu::IsLevelOfTheWeek = false;
Managed::List<int32_t>* MKMainMenu::SPCampaignCostList = nullptr;

namespace
{
// Runs during static initialisation and passes only the addresses of the statics, so
// SPCampaignShadowList may be defined further down. The quoted names are separate from the C++
// ones: renaming a member leaves its registered name as it was.
Managed::Class* const s_MKMainMenu =
    Managed::ClassBuilder<MKMainMenu>(kGameImage, "Game", "MKMainMenu")
        .StaticField<int32_t>("menuLastActive", &MKMainMenu::menuLastActive)
        .StaticField<Managed::List<Managed::String*>*>("SPCampaignShadowList", &MKMainMenu::SPCampaignShadowList)
        .Field<&MKMainMenu::mboxInAbout>("mboxInAbout")
        .Field<&MKMainMenu::SPCampaignMenu>("SPCampaignMenu")
        .Field<&MKMainMenu::menuSpecialLevels>("menuSpecialLevels")
        .Field<&MKMainMenu::menuCustomLevels>("menuCustomLevels")
        .Method<&MKMainMenu::get_DrawOutlines>("get_DrawOutlines")
        .Field<&MKMainMenu::MainMenu>("MainMenu")
        .StaticField<bool>("NotifySpecialLevelUnlock", &MKMainMenu::NotifySpecialLevelUnlock)
        .StaticField<bool>("IsLevelOfTheWeek", &MKMainMenu::IsLevelOfTheWeek)
        .StaticField<Managed::List<int32_t>*>("SPCampaignCostList", &MKMainMenu::SPCampaignCostList)
        .Field<&MKMainMenu::IconButtonDelete>("IconButtonDelete")
        .Register();
} // namespace

Managed::List<Managed::String*>* MKMainMenu::SPCampaignShadowList = nullptr;

MenuSystem* MKMainMenu::LastActiveMenu() const
{
    switch (menuLastActive)
    {
        case 0:
            return SPCampaignMenu;
        case 1:
            return menuSpecialLevels;
        case 2:
            return menuCustomLevels;
        default:
            return nullptr;
    }
}

bool MKMainMenu::get_DrawOutlines()
{
    return MKMain::DrawOutlines;
}

MKMainMenu* MKMainMenu::New()
{
    // Needs s_MKMainMenu to be set already, so a static initialiser in another source file can't
    // rely on calling this.
    return reinterpret_cast<MKMainMenu*>(Managed::NewObject(s_MKMainMenu));
}
} // namespace Game
