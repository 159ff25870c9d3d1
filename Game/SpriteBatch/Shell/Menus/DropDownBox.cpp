/*
 * Runs a drop-down list: a caption box that opens on a press, follows the mouse over its rows and
 * closes on the next press. Update does the input and works out the change flag, Draw paints the
 * current state, and both take their rectangles from the same helpers so that hits match the
 * picture. The boxes share OpenBox and the frame of the last closing press, which keep one press
 * from working two boxes. Entries are added before the width is fitted to them, and ValueChanged
 * is read after Update.
 */
#include "Game/SpriteBatch/Shell/Menus/DropDownBox.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <limits>

namespace Game
{
// Update and CloseOpenBox change this together with the box's IsOpen. While it is set, a press
// opens no other box, so a screen that drops or hides an open box has to call CloseOpenBox first.
DropDownBox* DropDownBox::OpenBox = nullptr;

namespace
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// Measured for the row pitch.
constexpr const char* kSampleText = "Sample";

// The frame in which a press closed the open box: that press opens no other box, whichever box
// the screen updates first.
int32_t g_ClosedByPressFrame = std::numeric_limits<int32_t>::min();

// Cuts toward zero, so 20.9 gives 20 and -0.5 gives 0. Rectangles and row pitch both go through it
// to stay on whole pixels.
int32_t Truncate(float value)
{
    return int32_t(value);
}
} // namespace

// Sets up a box that already has its memory; New and the registered constructor both use it.
// Position and Width are left to the caller.
void DropDownBox::Construct(DropDownBox* self, SpriteFont* font)
{
    self->Visible = true;
    self->Entries = Managed::NewList<Managed::String*>();
    self->nullStr = Managed::NewString("");
    self->Font = font;
    self->ColorBack = VorlaEngine::Color::white();
    self->ColorHighlight = MKHUD::cMaroon;
    self->ColorHighlightText = VorlaEngine::Color::white();
    self->ColorBorder = VorlaEngine::Color::black();
    self->ColorText = VorlaEngine::Color::black();
    // Two pixels up to a screen width of 1279, one from 1280 on. The width is read once, so a
    // later resolution change does not reach an existing box.
    self->BorderWidth = VorlaEngine::Screen::get_width() <= 1279 ? 2 : 1;
    self->textOffset = Vector2(4.0f, 0.0f);
    // One sample text sets the pitch for all rows, whatever their own text measures.
    self->spacing = WidgetDrawing::Measure(font, Managed::NewString(kSampleText)).y;
    self->Height = Truncate(self->spacing);
    self->rectDownArrowFrame = Rect(0.0f, 0.0f, 32.0f, 32.0f);
    // Equal values here keep the first Update from taking the starting selection for a change.
    self->oldValue = self->currentSelection;
}

DropDownBox* DropDownBox::New(SpriteFont* font)
{
    auto* box = reinterpret_cast<DropDownBox*>(Managed::NewObject(Managed::ClassOf<DropDownBox>()));
    Construct(box, font);
    return box;
}

void DropDownBox::AddEntry(Managed::String* str)
{
    Entries->Add(str);
}

// Measures the entries present now, so it has to be called again after later additions. The
// fraction is dropped before the buffer is added: a widest entry of 93.7 and a buffer of 40 give
// 133. With no entries the width is the buffer alone.
void DropDownBox::SetWidthToLongestEntry(int32_t buffer)
{
    float widest = 0.0f;
    for (int32_t i = 0; i < Count(); ++i)
    {
        widest = std::max(widest, WidgetDrawing::Measure(Font, (*Entries)[i]).x);
    }
    Width = buffer + Truncate(widest);
}

void DropDownBox::set_CurrentSelection(int32_t value)
{
    currentSelection = value;
    // Moving the old value along hides the change from Update, so a selection set from code raises
    // no ValueChanged.
    oldValue = value;
}

Managed::String* DropDownBox::get_Currentstring() const
{
    // Covers an empty list as well as an index outside it, since the setter stores its value
    // unchecked.
    if (currentSelection < 0 || currentSelection >= Count())
    {
        return nullStr;
    }
    return (*Entries)[currentSelection];
}

Rect DropDownBox::get_rectMainArea() const
{
    return Rect(float(Truncate(Position.x)), float(Truncate(Position.y)), float(Width), float(Height));
}

// Starts right below the caption and uses the truncated pitch, as Update does to find the row.
// Position.y 50.9, Height 20 and three entries with spacing 20.5 give a top of 70 and a height of
// 60.
Rect DropDownBox::get_rectDropdownArea() const
{
    return Rect(float(Truncate(Position.x)), float(Truncate(Position.y) + Height), float(Width),
                float(Count() * Truncate(spacing)));
}

// A square as high as the caption at its right end: x 10, width 100 and height 20 put it at x 90.
Rect DropDownBox::get_RectDownArrow() const
{
    const Rect main = get_rectMainArea();
    return Rect(main.xMax() - float(Height), main.y(), float(Height), float(Height));
}

// Picks the part of the arrow texture to draw: the left frame while closed, the right one while
// open.
Rect DropDownBox::get_RectDownArrowFrame() const
{
    return Rect(IsOpen ? 32.0f : 0.0f, 0.0f, 32.0f, 32.0f);
}

void DropDownBox::Update()
{
    // A hidden box, or a message box on screen, stops hover, presses and the change flags alike;
    // an open list stays open meanwhile.
    if (!Visible || MKHUD::get_CurrentMessageBox() != nullptr)
    {
        return;
    }
    const Point mouse = MKMain::MousePoint;
    const int32_t pitch = Truncate(spacing);
    // Hover comes before the press, so a press on a row closes the list with that row already
    // selected. The pitch test prevents a division by zero, and the count test keeps the clamp
    // below from giving -1.
    if (IsOpen && pitch > 0 && Count() > 0 && Extensions::MyExtensions::Contains2(get_rectDropdownArea(), mouse))
    {
        // The list's bottom edge counts as inside, so it belongs to the last row.
        const int32_t row = Truncate(float(mouse.y - Truncate(get_rectDropdownArea().y())) / float(pitch));
        // With a list top of 120, a pitch of 20 and five rows, a mouse at y 220 gives row 5, which
        // is clamped to 4.
        currentSelection = std::min(row, Count() - 1);
    }
    if (VorlaEngine::Input::GetMouseButtonDown(0))
    {
        const int32_t frame = VorlaEngine::Time::get_frameCount();
        const bool free = OpenBox == nullptr || OpenBox == this;
        // A box updated before the open one is stopped by OpenBox; a box updated after it finds
        // OpenBox already cleared and is stopped by the frame number. An open box skips the frame
        // test so that a press on its caption can close it.
        if (Extensions::MyExtensions::Contains2(get_rectMainArea(), mouse) && free &&
            (IsOpen || g_ClosedByPressFrame != frame))
        {
            IsOpen = !IsOpen;
            OpenBox = IsOpen ? this : nullptr;
            MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        }
        else if (IsOpen)
        {
            IsOpen = false;
            OpenBox = nullptr;
            g_ClosedByPressFrame = frame;
        }
    }
    // The change is remembered while the list is open, because oldValue catches up in every
    // completed Update and the difference would be lost before the box closes.
    if (currentSelection != oldValue)
    {
        openValueChanged = true;
    }
    // Moving from row 0 to row 2 sets openValueChanged while valueChanged stays false. The Update
    // that closes the box raises valueChanged and clears the memory, so the following Update
    // lowers it again.
    if (IsOpen || !openValueChanged)
    {
        valueChanged = false;
    }
    else
    {
        valueChanged = true;
        openValueChanged = false;
    }
    oldValue = currentSelection;
}

// Leaves the change flags alone, so a selection moved while open is still reported by the box's
// next Update. The closing frame is not recorded either, so a press handled later in the same
// frame can open a box.
void DropDownBox::CloseOpenBox()
{
    if (OpenBox != nullptr)
    {
        OpenBox->IsOpen = false;
        OpenBox = nullptr;
    }
}

// Later fills cover earlier ones: backgrounds, arrow, highlight, borders, then text. Moving the
// highlight after the borders would paint over their edges.
void DropDownBox::Draw()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (!Visible || batch == nullptr)
    {
        return;
    }
    const Rect main = get_rectMainArea();
    const int32_t pitch = Truncate(spacing);
    const float listHeight = float(Count() * pitch);
    const float border = float(BorderWidth);
    WidgetDrawing::Fill(main, ColorBack);
    if (IsOpen)
    {
        WidgetDrawing::Fill(get_rectDropdownArea(), ColorBack);
    }
    if (MKHUD::texDropdownClick != nullptr)
    {
        batch->Draw(MKHUD::texDropdownClick, get_RectDownArrow(), get_RectDownArrowFrame(), MKHUD::cWhite);
    }
    if (IsOpen)
    {
        // Row 0 lies directly below the caption: with the box at y 50, Height 20 and pitch 20, row
        // 2 is highlighted at 50 + 20 + 40 = 110.
        WidgetDrawing::Fill(
            Rect(main.x(), main.y() + float(Height + pitch * currentSelection), float(Width), float(Height)),
            ColorHighlight);
        rectBorder = Rect(main.x(), main.y(), float(Width), border);
        WidgetDrawing::Fill(rectBorder, ColorBorder);
        // Divides the caption from the list; the other four strips frame both as one shape. At y
        // 50 with Height 20, a list 60 high and border 1, this line is at 70 and the bottom one at
        // 129.
        WidgetDrawing::Fill(Rect(main.x(), main.y() + float(Height), float(Width), border), ColorBorder);
        WidgetDrawing::Fill(Rect(main.x(), main.y() + float(Height) + listHeight - border, float(Width), border),
                            ColorBorder);
        WidgetDrawing::Fill(Rect(main.x(), main.y(), border, float(Height) + listHeight), ColorBorder);
        WidgetDrawing::Fill(Rect(main.x() + float(Width) - border, main.y(), border, float(Height) + listHeight),
                            ColorBorder);
    }
    else
    {
        WidgetDrawing::Fill(Rect(main.x(), main.y(), float(Width), border), ColorBorder);
        WidgetDrawing::Fill(Rect(main.x(), main.y() + float(Height) - border, float(Width), border), ColorBorder);
        WidgetDrawing::Fill(Rect(main.x(), main.y(), border, float(Height)), ColorBorder);
        WidgetDrawing::Fill(Rect(main.x() + float(Width) - border, main.y(), border, float(Height)), ColorBorder);
    }
    // Without a font the box is still painted, just without its texts.
    if (Font == nullptr)
    {
        return;
    }
    testVector = Vector2(Position.x + textOffset.x, Position.y + textOffset.y);
    batch->Drawstring(Font, get_Currentstring(), testVector, ColorText);
    if (!IsOpen)
    {
        return;
    }
    for (int32_t i = 0; i < Count(); ++i)
    {
        // The added 1 skips the caption's own line, so entry 0 is drawn one spacing below it.
        testVector = Vector2(Position.x + textOffset.x, Position.y + float(i + 1) * spacing + textOffset.y);
        batch->Drawstring(Font, (*Entries)[i], testVector, i == currentSelection ? ColorHighlightText : ColorText);
    }
}

namespace
{
using D = DropDownBox;

// The names given here are separate strings, so renaming a C++ member does not rename its
// registered counterpart.
Managed::Class* const s_DropDownBox = Managed::ClassBuilder<D>(kGameImage, "Game", "DropDownBox")
                                          .StaticField<D*>("OpenBox", &D::OpenBox)
                                          .Field<&D::Visible>("Visible")
                                          .Field<&D::Entries>("Entries")
                                          .Field<&D::currentSelection>("currentSelection", Managed::kFieldPrivate)
                                          .Field<&D::nullStr>("nullStr")
                                          .Field<&D::Font>("Font")
                                          .Field<&D::Position>("Position")
                                          .Field<&D::Width>("Width")
                                          .Field<&D::Height>("Height")
                                          .Field<&D::spacing>("spacing")
                                          .Field<&D::testRect>("testRect")
                                          .Field<&D::rectDownArrow>("rectDownArrow")
                                          .Field<&D::rectDownArrowFrame>("rectDownArrowFrame")
                                          .Field<&D::ColorBack>("ColorBack")
                                          .Field<&D::ColorHighlight>("ColorHighlight")
                                          .Field<&D::ColorHighlightText>("ColorHighlightText")
                                          .Field<&D::ColorBorder>("ColorBorder")
                                          .Field<&D::ColorText>("ColorText")
                                          .Field<&D::BorderWidth>("BorderWidth")
                                          .Field<&D::rectBorder>("rectBorder")
                                          .Field<&D::testVector>("testVector")
                                          .Field<&D::textOffset>("textOffset")
                                          .Field<&D::IsOpen>("IsOpen")
                                          .Field<&D::openValueChanged>("openValueChanged")
                                          .Field<&D::valueChanged>("valueChanged")
                                          .Field<&D::oldValue>("oldValue")
                                          .Constructor<&D::Construct>()
                                          .Method<&D::AddEntry>("AddEntry")
                                          .Method<&D::SetWidthToLongestEntry>("SetWidthToLongestEntry")
                                          .Method<&D::get_CurrentSelection>("get_CurrentSelection")
                                          .Method<&D::set_CurrentSelection>("set_CurrentSelection")
                                          .Method<&D::get_Currentstring>("get_Currentstring")
                                          .Method<&D::get_ValueChanged>("get_ValueChanged")
                                          .Method<&D::get_rectMainArea>("get_rectMainArea")
                                          .Method<&D::get_rectDropdownArea>("get_rectDropdownArea")
                                          .Method<&D::get_RectDownArrow>("get_RectDownArrow")
                                          .Method<&D::get_RectDownArrowFrame>("get_RectDownArrowFrame")
                                          .Method<&D::Update>("Update")
                                          .Method<&D::Draw>("Draw")
                                          .Register();
} // namespace
} // namespace Game
