#pragma once

#include <cstdint>

namespace Game
{
class MenuSystem;

// The multiplayer menu's statics that the custom-level lists reset; the multiplayer menu issue grows
// it.
struct MKMultiplayerMenu
{
    static MenuSystem* menuCustomLevels;
    static int32_t selectedSource;
    static int32_t selectedLevel;
};
} // namespace Game
