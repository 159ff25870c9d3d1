/*
 * Lays out a list menu and keeps its scrolled window round the selection. Entries are placed one
 * pitch apart, a pitch being TextHeight plus TextSpacing, counted from BoundStart. CheckBoundaries
 * and ResetPosition change only the window, so UpdateEntryPositions has to follow them before the
 * entries' positions match it again. FitToVerticalArea makes that call itself.
 */
#include "Game/SpriteBatch/Shell/MenuSystem.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/SpriteFont.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <algorithm>
#include <cmath>

namespace Game
{
MenuEntry MenuEntry::Make(Managed::String* text)
{
    MenuEntry entry;
    entry.Text = text;
    return entry;
}

MenuSystem* MenuSystem::New(int32_t maxDisplayEntries)
{
    auto* menu = reinterpret_cast<MenuSystem*>(Managed::NewObject(Managed::ClassOf<MenuSystem>()));
    menu->MenuEntryList = Managed::NewList<MenuEntry>();
    menu->MaxDisplayEntries = maxDisplayEntries;
    menu->TextSpacing = 8.0f;
    return menu;
}

// The setter stores any number and the limit is applied here, so a selection outlives a list that
// shrinks: a stored 9 reads as 3 with four entries. A missing list counts as empty.
int32_t MenuSystem::get_CurrentSelection() const
{
    const int32_t count = MenuEntryList != nullptr ? MenuEntryList->Count() : 0;
    return count > 0 ? std::clamp(currentSelection, 0, count - 1) : 0;
}

void MenuSystem::FitToVerticalArea(float UpperY, float LowerY, bool AdjustMaxDisplayEntries)
{
    const float pitch = TextHeight + TextSpacing;
    // The pitch test avoids a division by zero and a negative row count.
    if (AdjustMaxDisplayEntries && pitch > 0.0f)
    {
        // Only whole rows count: a band of 410 with pitch 40 gives 10. A band shorter than one
        // pitch gives 0, which the window methods treat as 1.
        MaxDisplayEntries = int32_t(std::trunc((LowerY - UpperY) / pitch));
    }
    // Centres the full block of MaxDisplayEntries rows, however many entries exist, so a shorter
    // list fills it from the top. From 100 to 500 with pitch 40 and 3 rows, the offset is 300 - 60
    // = 240.
    OffsetY = (LowerY - UpperY) * 0.5f + UpperY - pitch * float(MaxDisplayEntries) * 0.5f;
    UpdateEntryPositions();
}

void MenuSystem::UpdateEntryPositions()
{
    const float pitch = TextHeight + TextSpacing;
    // Entries outside the window get positions too: with BoundStart 2, entry 2 lies at OffsetY and
    // entry 0 two pitches above it.
    for (int32_t i = 0; i < MenuEntryList->Count(); ++i)
    {
        (*MenuEntryList)[i].Position = VorlaEngine::Vector2(OffsetX, OffsetY + float(i - BoundStart) * pitch);
    }
}

void MenuSystem::CheckBoundaries()
{
    const int32_t count = MenuEntryList->Count();
    const int32_t shown = std::max(MaxDisplayEntries, 1);
    const int32_t selection = get_CurrentSelection();
    if (selection < BoundStart)
    {
        BoundStart = selection;
    }
    else if (selection >= BoundStart + shown)
    {
        // Scrolls just far enough to make the selection the last shown row: with 8 shown and
        // selection 10, the window starts at 3 and ends at 11.
        BoundStart = selection - shown + 1;
    }
    // Stops the window from running past the end of the list. The max with 0 comes last because
    // count - shown is negative for a short list: 5 entries with 8 shown start at 0 and end at 5.
    BoundStart = std::max(0, std::min(BoundStart, count - shown));
    BoundEnd = std::min(BoundStart + shown, count);
}

void MenuSystem::ResetPosition()
{
    currentSelection = 0;
    BoundStart = 0;
    // The window shows at least one row when there is an entry, and is empty for an empty list.
    BoundEnd = std::min(std::max(MaxDisplayEntries, 1), MenuEntryList->Count());
}

namespace
{
using M = MenuSystem;

Managed::Class* const s_MenuEntry = Managed::ClassBuilder<MenuEntry>(kGameImage, "Game", "MenuEntry")
                                        .Field<&MenuEntry::Position>("Position")
                                        .Field<&MenuEntry::Text>("Text")
                                        .Field<&MenuEntry::Special>("Special")
                                        .Register();

Managed::Class* const s_MenuSystem = Managed::ClassBuilder<M>(kGameImage, "Game", "MenuSystem")
                                         .Field<&M::MenuEntryList>("MenuEntryList")
                                         .Field<&M::OffsetX>("OffsetX")
                                         .Field<&M::OffsetY>("OffsetY")
                                         .Field<&M::TextSpacing>("TextSpacing")
                                         .Field<&M::TextHeight>("TextHeight")
                                         .Field<&M::MaxDisplayEntries>("MaxDisplayEntries")
                                         .Field<&M::ContainsUnlockables>("ContainsUnlockables")
                                         .Field<&M::BoundStart>("BoundStart")
                                         .Field<&M::BoundEnd>("BoundEnd")
                                         .Field<&M::TransitionIn>("TransitionIn")
                                         .Field<&M::TransitionOut>("TransitionOut")
                                         .Field<&M::TransitionOffset>("TransitionOffset")
                                         .Field<&M::spriteFont>("spriteFont", Managed::kFieldPrivate)
                                         .Field<&M::active>("active", Managed::kFieldPrivate)
                                         .Field<&M::currentSelection>("currentSelection", Managed::kFieldPrivate)
                                         .Method<&M::FitToVerticalArea>("FitToVerticalArea")
                                         .Method<&M::UpdateEntryPositions>("UpdateEntryPositions")
                                         .Method<&M::CheckBoundaries>("CheckBoundaries")
                                         .Method<&M::ResetPosition>("ResetPosition")
                                         .Register();
} // namespace
} // namespace Game
