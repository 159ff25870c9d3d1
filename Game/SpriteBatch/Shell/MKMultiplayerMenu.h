#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct MenuSystem;

// The versus set-up screen, as far as the list widget asks it: which of its lists are shown.
struct MKMultiplayerMenu : Managed::Object
{
    static MenuSystem* menuMultiplayer;
    static MenuSystem* menuOfficialLevels;
    static MenuSystem* menuCustomLevels;
    static MenuSystem* menuPowerups;
};
} // namespace Game
