#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
struct SpriteFont;

// A menu of the shell's screens, as far as the storage handler and the input manager reach it: its
// selection and whether it takes input; the menus issue grows it.
struct MenuSystem : Managed::Object
{
    int32_t CurrentSelection;
    bool Active;
    Game::SpriteFont* spriteFont;
    // Half the line height of a reference text in the font.
    float HalfHeight;
    // Left edge and top of the entries, gap between rows and row height, design pixels.
    float OffsetX;
    float OffsetY;
    float TextSpacing;
    float TextHeight;
    int32_t MaxDisplayEntries;

    int32_t get_CurrentSelection() const { return CurrentSelection; }

    void set_Active(bool value) { Active = value; }

    static MenuSystem* New();
    // An empty, inactive menu showing at most that many entries, in Font48 with rows 8 apart.
    static MenuSystem* New(int32_t maxDisplayEntries);

    Game::SpriteFont* get_SpriteFont() const { return spriteFont; }

    void set_SpriteFont(Game::SpriteFont* value);

    // Places the entries from the offsets; the least menu holds none yet.
    void UpdateEntryPositions() {}

    // Selection back to the first entry.
    void ResetPosition() { CurrentSelection = 0; }
};
} // namespace Game
