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

// A closed caption that opens into its list of choices. At most one box of the process is open
// (OpenBox). Hovering rows while open moves the selection; ValueChanged is raised for one frame once
// the box has closed on a different choice, never for a change made from code.
struct DropDownBox : Managed::Object
{
    static DropDownBox* OpenBox;
    bool Visible;
    Managed::List<Managed::String*>* Entries;
    int32_t currentSelection;
    Managed::String* nullStr;
    SpriteFont* Font;
    VorlaEngine::Vector2 Position;
    int32_t Width;
    int32_t Height;
    // The row pitch of the open list.
    float spacing;
    VorlaEngine::Rect testRect;
    VorlaEngine::Rect rectDownArrow;
    VorlaEngine::Rect rectDownArrowFrame;
    VorlaEngine::Color ColorBack;
    VorlaEngine::Color ColorHighlight;
    VorlaEngine::Color ColorHighlightText;
    VorlaEngine::Color ColorBorder;
    VorlaEngine::Color ColorText;
    int32_t BorderWidth;
    VorlaEngine::Rect rectBorder;
    VorlaEngine::Vector2 testVector;
    VorlaEngine::Vector2 textOffset;
    bool IsOpen;
    bool openValueChanged;
    bool valueChanged;
    int32_t oldValue;

    static void Construct(DropDownBox* self, SpriteFont* font);
    static DropDownBox* New(SpriteFont* font);

    void AddEntry(Managed::String* str);
    void SetWidthToLongestEntry(int32_t buffer);

    int32_t get_CurrentSelection() const { return currentSelection; }

    void set_CurrentSelection(int32_t value);
    // The empty string without entries.
    Managed::String* get_Currentstring() const;

    bool get_ValueChanged() const { return valueChanged; }

    int32_t Count() const { return Entries != nullptr ? Entries->Count() : 0; }

    VorlaEngine::Rect get_rectMainArea() const;
    VorlaEngine::Rect get_rectDropdownArea() const;
    VorlaEngine::Rect get_RectDownArrow() const;
    VorlaEngine::Rect get_RectDownArrowFrame() const;

    void Update();
    void Draw();
    // Closes the open box, if any, as a press outside it would; the next press is the screen's again.
    static void CloseOpenBox();
};
} // namespace Game
