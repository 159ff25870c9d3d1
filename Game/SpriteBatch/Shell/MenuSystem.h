#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
struct SpriteFont;

// One line of a list menu, copied in and out of the menu's list.
struct MenuEntry
{
    VorlaEngine::Vector2 Position;
    Managed::String* Text = nullptr;
    // In the campaign menu: the entry is the last level of a stage.
    bool Special = false;

    static MenuEntry Make(Managed::String* text);
};

// The scrolling list menu, as far as the custom-level lists lay it out; the widgets issue grows it.
class MenuSystem : public Managed::Object
{
public:
    Managed::List<MenuEntry>* MenuEntryList;
    float OffsetX;
    float OffsetY;
    float TextSpacing;
    float TextHeight;
    int32_t MaxDisplayEntries;
    bool ContainsUnlockables;
    // First shown entry, and one past the last shown one.
    int32_t BoundStart;
    int32_t BoundEnd;
    // The slide of the shell's menu transitions.
    bool TransitionIn;
    bool TransitionOut;
    VorlaEngine::Vector2 TransitionOffset;

    // An empty, inactive menu showing at most that many entries, text spacing 8.
    static MenuSystem* New(int32_t maxDisplayEntries);

    // An empty, inactive menu showing one entry.
    static MenuSystem* New() { return New(1); }

    SpriteFont* get_SpriteFont() const { return spriteFont; }

    void set_SpriteFont(SpriteFont* font) { spriteFont = font; }

    bool get_Active() const { return active; }

    void set_Active(bool value) { active = value; }

    // CurrentSelection, read clamped to the entries; 0 for an empty menu.
    int32_t get_CurrentSelection() const;

    void set_CurrentSelection(int32_t value) { currentSelection = value; }

    // Centres the block of rows in the band from UpperY to LowerY, fitting MaxDisplayEntries to it
    // when asked, and places the entries.
    void FitToVerticalArea(float UpperY, float LowerY, bool AdjustMaxDisplayEntries);
    // Places the shown entries top to bottom from (OffsetX, OffsetY), one row per TextHeight +
    // TextSpacing.
    void UpdateEntryPositions();
    // Brings the shown range back round the selection.
    void CheckBoundaries();
    // Selection and first shown entry back to 0.
    void ResetPosition();

    // Behind the properties above.
    SpriteFont* spriteFont;
    bool active;
    int32_t currentSelection;
};
} // namespace Game
