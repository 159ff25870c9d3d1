#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct MessageBox;
struct MenuSystem;

// The main menu, as far as the input manager reads it: its About box.
struct MKMainMenu : Managed::Object
{
    MessageBox* mboxInAbout;
    // The top-level list the end of start-up slides in.
    MenuSystem* MainMenu;
    // Shows the special-level notice the first time the menu opens.
    static bool NotifySpecialLevelUnlock;

    // The menu's frame; nothing until the menu is built.
    void Update() {}

    void Draw() {}

    static MKMainMenu* New();
};
} // namespace Game
