#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
// A menu of the shell's screens, as far as the storage handler and the input manager reach it: its
// selection and whether it takes input; the menus issue grows it.
struct MenuSystem : Managed::Object
{
    int32_t CurrentSelection;
    bool Active;

    int32_t get_CurrentSelection() const { return CurrentSelection; }

    void set_Active(bool value) { Active = value; }

    static MenuSystem* New();
};
} // namespace Game
