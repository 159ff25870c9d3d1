#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
struct ExitButton;
class MenuSystem;
struct MessageBox;

// The main menu, as far as the input manager and the storage handler read it: its About box and the
// three level menus.
struct MKMainMenu : Managed::Object
{
    // The level menu shown last: 0 the campaign's, 1 the special levels', 2 the custom levels'.
    static int32_t menuLastActive;
    // The campaign's level names in order; null until the shell's bulk load fills it.
    static Managed::List<Managed::String*>* SPCampaignShadowList;
    // The level in play came from the level-of-the-week download.
    static bool IsLevelOfTheWeek;
    // Critters needed in total to open each campaign level; null until the menus are built.
    static Managed::List<int32_t>* SPCampaignCostList;

    MessageBox* mboxInAbout;
    MenuSystem* SPCampaignMenu;
    MenuSystem* menuSpecialLevels;
    MenuSystem* menuCustomLevels;

    // The menu menuLastActive names; null when it names none or that menu is not made.
    MenuSystem* LastActiveMenu() const;

    // The shell's outline switch.
    static bool get_DrawOutlines();
    // The top-level list the end of start-up slides in.
    MenuSystem* MainMenu;
    // Shows the special-level notice the first time the menu opens.
    static bool NotifySpecialLevelUnlock;

    // The menu's frame; nothing until the menu is built.
    void Update() {}

    void Draw() {}

    Managed::ArrayOf<ExitButton*>* IconButtonDelete;

    static MKMainMenu* New();
};
} // namespace Game
