#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
struct SpriteFont;

// Where an owner's unlock sequence stands; anything but NotUnlocking blocks the list's input.
enum class UnlockStatus : int32_t
{
    NotUnlocking = 0,
    Unlocking = 1,
    Reset = 2,
};

// One row of a list menu. A value: change a copy, then write it back into the list at its index.
struct MenuEntry
{
    VorlaEngine::Vector2 Position;
    bool Enabled = true;
    // Carried for the owning screen.
    bool Special = false;
    // Seconds into the unlock bounce; above 0 while it runs.
    float UpdateBounceAmount = 0.0f;
    float BouncePosition = 0.0f;
    float PrevBouncePosition = 0.0f;
    // The unlock sound plays on the next bounce step.
    bool JustUpdated = false;
    bool WorkshopItem = false;
    Managed::String* Text = nullptr;
    float DefaultScale = 1.0f;
    float CurrentScale = 1.0f;
    VorlaEngine::Vector2 Origin;

    MenuEntry() = default;

    explicit MenuEntry(Managed::String* text)
        : Text(text)
    {
    }

    MenuEntry(Managed::String* text, bool enabled, bool special)
        : Enabled(enabled)
        , Special(special)
        , Text(text)
    {
    }
};

// The scrolling list menu of the front end: entries, a selection, a window of MaxDisplayEntries rows,
// a scroll bar for the mouse, the slide of whole menus in and out, the selection and unlock bounces
// and the mouse, wheel and key input that moves the selection. Design pixels, y downwards.
// The window [dispStart, dispEnd) is at most MaxDisplayEntries long; dispS may be negative and dispE
// may pass the count, the properties clamp them.
struct MenuSystem : Managed::Object
{
    bool active;
    // No selection: no highlight, no bounce, no input.
    bool StaticList;
    // The scroll-bar thumb.
    VorlaEngine::Rect rectScrollBar;
    bool ScrollBarIsDragging;
    VorlaEngine::Color ScrollBarColor;
    // The move sound played less than 0.1 s ago.
    bool justPlayedClick;
    float justPlayedClickTimer;
    float BounceAmount;
    float BounceTime;
    float JoyDownTime;
    float JoyUpTime;
    float DPadDownTime;
    float DPadUpTime;
    float PDownTime;
    float PUpTime;
    int32_t delayInit;
    Managed::List<MenuEntry>* MenuEntryList;
    float HalfHeight;
    Game::SpriteFont* spriteFont;
    VorlaEngine::Color Color;
    VorlaEngine::Color ColorDim;
    VorlaEngine::Color ColorDisabled;
    VorlaEngine::Color ColorDropShadow;
    bool DropShadow;
    float offsetY;
    VorlaEngine::Vector2 textDrawPos;
    int32_t currentSelection;
    int32_t dispS;
    int32_t dispE;
    VorlaEngine::Vector2 offset0;
    // The shadow's offset from the caption.
    VorlaEngine::Vector2 offset2;
    // The hit rectangles of the visible rows: entry k is the row of index dispStart + k.
    Managed::List<VorlaEngine::Rect>* RectList;
    int32_t RectCount;
    int32_t OldRectCount;
    // A visible entry is doing its unlock bounce.
    bool Updating;
    // Silences the move sound of MoveUp and PageUp.
    bool FastScrolling;
    float FastScrollTimer;
    int32_t FirstUnlock;
    bool ContainsUnlockables;
    bool FilterBestResults;
    VorlaEngine::Vector2 tempVec;
    Game::UnlockStatus UnlockStatus;
    // Added to every caption while sliding; only x moves.
    VorlaEngine::Vector2 TransitionOffset;
    bool TransitionOut;
    bool TransitionIn;
    // Players whose input is polled.
    int32_t pTest;
    int32_t firstUnbeaten;
    int32_t checkUpdates;
    int32_t a;
    float testT;
    int32_t temp2;
    // The scroll-bar track.
    VorlaEngine::Rect rectTemp;
    int32_t barWidth;
    float OffsetX;
    float TextSpacing;
    float TextHeight;
    int32_t MaxDisplayEntries;

    // An empty menu showing `rows` rows in MKMain's 48-point font.
    static void Construct(MenuSystem* self, int32_t rows);
    static MenuSystem* New(int32_t rows);

    bool get_Active() const { return active; }

    void set_Active(bool value) { active = value; }

    Game::SpriteFont* get_SpriteFont() const { return spriteFont; }

    void set_SpriteFont(Game::SpriteFont* value);

    float get_OffsetX() const { return OffsetX; }

    void set_OffsetX(float value) { OffsetX = value; }

    float get_OffsetY() const { return offsetY; }

    void set_OffsetY(float value);

    int32_t get_MaxDisplayEntries() const { return MaxDisplayEntries; }

    void set_MaxDisplayEntries(int32_t value) { MaxDisplayEntries = value; }

    int32_t Count() const { return MenuEntryList != nullptr ? MenuEntryList->Count() : 0; }

    // -1 for an empty list.
    int32_t get_CurrentSelection() const;
    // Clamped into the list.
    void set_CurrentSelection(int32_t value);
    int32_t get_dispStart() const;
    int32_t get_dispEnd() const;

    void set_dispStart(int32_t value) { dispS = value; }

    void set_dispEnd(int32_t value) { dispE = value; }

    int32_t get_BoundStart() const { return get_dispStart(); }

    int32_t get_BoundEnd() const { return get_dispEnd(); }

    void set_BoundStart(int32_t value) { dispS = value; }

    void set_BoundEnd(int32_t value) { dispE = value; }

    bool get_Transitioning() const { return TransitionIn || TransitionOut; }

    float get_Line() const { return TextHeight + TextSpacing; }

    float get_VerticalHeightFloat() const;
    int32_t get_VerticalHeightInt() const;
    float get_BottomFloat() const;
    int32_t get_BottomInt() const;

    // Each move wraps at the ends and does nothing while a message box or a level transition is
    // up, or on an empty list.
    void MoveUp();
    void MoveDown();
    void PageUp();
    void PageDown();
    // Moves the window so that it holds the selection.
    void CheckBoundaries();
    void MoveSelectionToTop();
    void ResetPosition();

    // Centres the rows in the band [UpperY, LowerY], first fitting the row count to it if asked.
    void FitToVerticalArea(float UpperY, float LowerY, bool AdjustMaxDisplayEntries);
    void UpdateEntryPositions();
    void RefreshRectList();
    void PositionScrollBar();

    void Update();
    void UpdateScrollBar();
    // The left button went down on the selected row this frame.
    bool Clicked();
    void Draw();

private:
    void AfterMove();
    void ShowLastPage();
};
} // namespace Game
