#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct ExitButton;
class MenuSystem;
struct MessageBox;

// The main menu, as far as the input manager and the custom-level lists reach it: its About box and
// its custom-level list with that list's delete buttons.
struct MKMainMenu : Managed::Object
{
    MessageBox* mboxInAbout;
    MenuSystem* menuCustomLevels;
    Managed::ArrayOf<ExitButton*>* IconButtonDelete;

    static MKMainMenu* New();
};
} // namespace Game
