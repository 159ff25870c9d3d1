#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct MessageBox;

// The main menu, as far as the input manager reads it: its About box.
struct MKMainMenu : Managed::Object
{
    MessageBox* mboxInAbout;

    // The shell's outline switch.
    static bool get_DrawOutlines();

    static MKMainMenu* New();
};
} // namespace Game
