#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct MessageBox;

// The main menu, as far as the input manager reads it: its About box.
struct MKMainMenu : Managed::Object
{
    MessageBox* mboxInAbout;

    static MKMainMenu* New();
};
} // namespace Game
