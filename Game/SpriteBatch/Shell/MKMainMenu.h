#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct MessageBox;

// The main menu, as far as the input manager reads it: its About box.
struct MKMainMenu : Managed::Object
{
    // The last main-menu page a level was started from: 0 campaign, 1 special levels, 2 custom levels.
    static int32_t menuLastActive;

    MessageBox* mboxInAbout;

    static MKMainMenu* New();
};
} // namespace Game
