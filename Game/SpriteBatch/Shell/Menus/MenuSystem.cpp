/*
 * Runs a scrolling text menu: it keeps a list of entries, a selection and a window of visible
 * rows, and turns keys, mouse wheel, pointer and scroll bar into changes of these. Update handles
 * the slide in or out first, then the bounces and the scroll bar, and takes menu input last. The
 * window is held in dispS and dispE (end exclusive), and code that moves it must rebuild RectList
 * for the pointer tests and place the bar again. Clicked and Draw read the state that Update left.
 * Menus hand the slide to one another through the shared flags in MKMain.
 */
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/GuideLink.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game
{
namespace
{
using Extensions::MyExtensions;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

constexpr int32_t kKeyDown = 274;
constexpr int32_t kKeyUp = 273;
constexpr int32_t kKeyInsert = 277;
constexpr int32_t kKeyDelete = 127;
// The slide's speed in design pixels a second.
constexpr float kSlideSpeed = 4096.0f;

// Measured for the row height and the half height; any caption-like text will do.
constexpr const char* kSampleText = "Sample";

// Drops the fraction towards zero, so 9.4 gives 9 and -2.7 gives -2. Layout values pass through
// here to land on whole pixels.
int32_t Truncate(float value)
{
    return int32_t(value);
}

bool MessageBoxShown()
{
    // A box can exist while hidden, and only a visible one holds the menu back.
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    return box != nullptr && box->get_Visible();
}

Managed::String* SampleText()
{
    return Managed::NewString(kSampleText);
}

// The height of the picture under the menus that is shown now; 0 without one.
float MenuBottomHeight()
{
    Managed::ArrayOf<VorlaEngine::Texture2D*>* pictures = MKMain::texMenuBottom;
    const int32_t index = MKMain::MenuBottomIndex;
    // The index is checked against the array as well as for null, because both are shared state in
    // MKMain that can change apart from each other.
    if (pictures == nullptr || index < 0 || index >= pictures->Length() || (*pictures)[index] == nullptr)
    {
        return 0.0f;
    }
    return float((*pictures)[index]->get_height());
}

// How far the bottom picture moves during a slide. The screen height caps it, so a taller picture
// starts at the top edge of the screen and not above it.
float MenuBottomTravel()
{
    return std::min(MKMain::SCREENAREA.height(), MenuBottomHeight());
}

// Draws another picture than the one shown; a set of fewer than two keeps the index.
void RedrawMenuBottom()
{
    Managed::ArrayOf<VorlaEngine::Texture2D*>* pictures = MKMain::texMenuBottom;
    const int32_t count = pictures != nullptr ? pictures->Length() : 0;
    // With a single picture the loop below could never draw a different index and would not end.
    if (count < 2)
    {
        return;
    }
    const int32_t previous = MKMain::MenuBottomIndex;
    int32_t next = previous;
    while (next == previous)
    {
        next = VorlaEngine::Random::Range(0, count);
    }
    MKMain::MenuBottomIndex = next;
}

// Narrows each UTF-16 unit to one char, so an ASCII name comes through unchanged and other
// characters do not.
Managed::String* AxisName(const std::u16string& name)
{
    return Managed::NewString(std::string(name.begin(), name.end()));
}
} // namespace

// Sets the defaults in an order that matters: the lists, the row count and the font must be in
// place before set_OffsetY, because that call positions the scroll bar from the entry count and
// the row heights.
void MenuSystem::Construct(MenuSystem* self, int32_t rows)
{
    self->delayInit = 200;
    self->MenuEntryList = Managed::NewList<MenuEntry>();
    self->RectList = Managed::NewList<Rect>();
    self->Color = VorlaEngine::Color(0.5f, 0.0f, 0.0f, 1.0f);
    self->ColorDim = VorlaEngine::Color::black();
    self->ColorDisabled = VorlaEngine::Color::black();
    self->ColorDropShadow = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 48.0f / 255.0f);
    self->DropShadow = true;
    self->offset2 = Vector2(2.0f, 2.0f);
    self->FirstUnlock = 999;
    self->UnlockStatus = UnlockStatus::NotUnlocking;
    self->pTest = 1;
    self->TextSpacing = 8.0f;
    self->MaxDisplayEntries = rows;
    // The window may end past the list; get_dispEnd cuts it to the entry count, so an empty menu
    // can already hold a full window.
    self->dispE = rows;
    self->set_SpriteFont(MKMain::Font48);
    self->OffsetX = 0.0f;
    self->set_OffsetY(0.0f);
    self->TextHeight = WidgetDrawing::Measure(self->spriteFont, SampleText()).y;
}

MenuSystem* MenuSystem::New(int32_t rows)
{
    // Allocates the managed object and then runs Construct on it by hand. The same Construct is
    // registered as the class's constructor below, so both ways of making a menu share their
    // defaults.
    auto* menu = reinterpret_cast<MenuSystem*>(Managed::NewObject(Managed::ClassOf<MenuSystem>()));
    Construct(menu, rows);
    return menu;
}

// Keeps HalfHeight in step with the font. TextHeight is not measured again here;
// UpdateEntryPositions does that.
void MenuSystem::set_SpriteFont(Game::SpriteFont* value)
{
    spriteFont = value;
    HalfHeight = WidgetDrawing::Measure(value, SampleText()).y * 0.5f;
}

// The bar's top is derived from offsetY, so the two have to change together.
void MenuSystem::set_OffsetY(float value)
{
    offsetY = value;
    PositionScrollBar();
}

// Reads the selection clamped to the list, since the raw field can lie past the end after the list
// shrinks: a stored 7 with 5 entries reads as 4. An empty list gives -1, so check for that before
// using the result as an index.
int32_t MenuSystem::get_CurrentSelection() const
{
    const int32_t count = Count();
    if (currentSelection < 0)
    {
        return 0;
    }
    return currentSelection < count ? currentSelection : count - 1;
}

// Stores the clamped value only. The window, the bounce and the scroll bar stay as they were, so a
// caller that wants the row in view follows up with CheckBoundaries or MoveSelectionToTop.
void MenuSystem::set_CurrentSelection(int32_t value)
{
    // On an empty list this stores 0, which reads back as -1.
    currentSelection = std::max(std::min(value, Count() - 1), 0);
}

// First visible index. ShowLastPage leaves dispS negative when the list is shorter than the window
// (3 entries and 5 rows give -2), and this reads it as 0.
int32_t MenuSystem::get_dispStart() const
{
    return std::max(dispS, 0);
}

// One past the last visible index, never more than the entry count.
int32_t MenuSystem::get_dispEnd() const
{
    return std::min(dispE, Count());
}

// Height of the rows that can be seen at once: 3 entries in a 10-row menu take 3 lines, and 30
// entries take 10.
float MenuSystem::get_VerticalHeightFloat() const
{
    return get_Line() * float(std::min(Count(), MaxDisplayEntries));
}

int32_t MenuSystem::get_VerticalHeightInt() const
{
    return Truncate(get_VerticalHeightFloat());
}

float MenuSystem::get_BottomFloat() const
{
    return offsetY + get_VerticalHeightFloat();
}

// Truncates twice, first the height and then the sum. With offsetY 10.6 and a height of 20.7 this
// gives 30, while BottomFloat gives 31.3.
int32_t MenuSystem::get_BottomInt() const
{
    return Truncate(offsetY + float(get_VerticalHeightInt()));
}

// Shared tail of the four move methods. The bounce restarts so that the new row begins at its
// resting place, and the window is settled before the bar because the bar's place is computed from
// the first visible row.
void MenuSystem::AfterMove()
{
    BounceAmount = 0.0f;
    BounceTime = 0.0f;
    CheckBoundaries();
    PositionScrollBar();
}

// Moves one entry up and wraps from the first to the last. The raw field is used here, so the wrap
// test is "zero or less" and also covers a negative value.
void MenuSystem::MoveUp()
{
    if (MKHUD::MessageBoxOpen || MKMain::bTransitioning)
    {
        return;
    }
    // justPlayedClick stays set until Update clears it a moment later, which keeps quick repeated
    // moves from stacking the sound. The sound comes before the empty check, so an empty list
    // still clicks.
    if (!justPlayedClick && !FastScrolling)
    {
        MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        justPlayedClick = true;
    }
    if (Count() == 0)
    {
        return;
    }
    currentSelection = currentSelection <= 0 ? Count() - 1 : currentSelection - 1;
    AfterMove();
}

void MenuSystem::MoveDown()
{
    if (MKHUD::MessageBoxOpen || MKMain::bTransitioning)
    {
        return;
    }
    if (!justPlayedClick)
    {
        MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        justPlayedClick = true;
    }
    if (Count() == 0)
    {
        return;
    }
    ++currentSelection;
    // Stepping past the end wraps to the first entry; with 5 entries, 4 becomes 5 and then 0. The
    // test also brings back a selection left beyond a shortened list.
    if (currentSelection >= Count())
    {
        currentSelection = 0;
    }
    AfterMove();
}

// Jumps up by one window of rows. Passing the top lands on the last entry, not the first: with 12
// entries and 5 rows, 3 becomes -2 and then 11.
void MenuSystem::PageUp()
{
    if (MKHUD::MessageBoxOpen || MKMain::bTransitioning)
    {
        return;
    }
    if (!justPlayedClick && !FastScrolling)
    {
        MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        justPlayedClick = true;
    }
    if (Count() == 0)
    {
        return;
    }
    currentSelection -= MaxDisplayEntries;
    if (currentSelection < 0)
    {
        currentSelection = Count() - 1;
    }
    AfterMove();
}

// Jumps down by one window of rows. Passing the end lands on the first entry: with 12 entries and
// 5 rows, 9 becomes 14 and then 0.
void MenuSystem::PageDown()
{
    if (MKHUD::MessageBoxOpen || MKMain::bTransitioning)
    {
        return;
    }
    if (!justPlayedClick)
    {
        MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        justPlayedClick = true;
    }
    if (Count() == 0)
    {
        return;
    }
    currentSelection += MaxDisplayEntries;
    if (currentSelection >= Count())
    {
        currentSelection = 0;
    }
    AfterMove();
}

// Puts the window on the last rows: 12 entries and 5 rows give 7 to 12. dispE must be set first,
// because get_dispEnd on the next line reads it.
void MenuSystem::ShowLastPage()
{
    dispE = Count();
    dispS = get_dispEnd() - MaxDisplayEntries;
}

// Shifts the window just far enough to show the selection. With 12 entries, 5 rows and the window
// at 0 to 5, moving to entry 5 gives 1 to 6, and wrapping to entry 11 gives 7 to 12.
void MenuSystem::CheckBoundaries()
{
    // During a drag the bar decides the window; following the selection here would pull the window
    // back from under the pointer.
    if (ScrollBarIsDragging)
    {
        return;
    }
    // Logged before any shift, so the row shown is the one from before this call.
    VorlaEngine::Debug::Log(Managed::NewString("MenuSystem: selection " + std::to_string(currentSelection) +
                                               ", first row shown " + std::to_string(get_dispStart())));
    const int32_t count = Count();
    if (currentSelection < get_dispStart())
    {
        dispS = currentSelection;
        dispE = currentSelection + MaxDisplayEntries;
        RefreshRectList();
    }
    // The end is exclusive, so a selection equal to it is already one row below the window.
    if (currentSelection >= get_dispEnd())
    {
        dispE = currentSelection + 1;
        dispS = currentSelection - MaxDisplayEntries + 1;
        RefreshRectList();
    }
    // Restores a full window at the top. An empty list with selection 0 trips the test above and
    // gets a negative dispS there; this step sets it back to 0.
    if (currentSelection == 0)
    {
        dispS = 0;
        dispE = MaxDisplayEntries;
        RefreshRectList();
    }
    // Skipped for a list shorter than the window, which would otherwise get a negative start.
    if (currentSelection == count - 1 && count >= MaxDisplayEntries)
    {
        ShowLastPage();
        RefreshRectList();
    }
}

// Makes the selection the first visible row if more than a window of entries remains from there.
// With 12 entries and 5 rows, selection 3 gives 3 to 8, the last entry 11 gives the last page 7 to
// 12, and 7 to 10 leave the window alone.
void MenuSystem::MoveSelectionToTop()
{
    const int32_t count = Count();
    if (currentSelection + MaxDisplayEntries < count)
    {
        dispS = currentSelection;
        dispE = currentSelection + MaxDisplayEntries;
    }
    else if (currentSelection == count - 1 && currentSelection - MaxDisplayEntries >= 0)
    {
        dispS = currentSelection - MaxDisplayEntries + 1;
        dispE = currentSelection + 1;
    }
    else
    {
        return;
    }
    RefreshRectList();
    PositionScrollBar();
}

// Back to the first entry and the first page. It touches only indices and the bar, so it also
// works on an empty list.
void MenuSystem::ResetPosition()
{
    currentSelection = 0;
    dispS = 0;
    dispE = MaxDisplayEntries;
    PositionScrollBar();
}

// Centres the rows between two heights, after fitting the row count to them if asked. For 100 to
// 700 with a line of 64, 600 / 64 gives 9 rows and offsetY becomes 300 + 100 - 288 = 112, which
// leaves 12 pixels above and below. The window indices are not touched; ResetPosition applies a
// changed row count to them.
void MenuSystem::FitToVerticalArea(float UpperY, float LowerY, bool AdjustMaxDisplayEntries)
{
    const float line = get_Line();
    // A line height of zero would divide by zero, so the row count is then kept.
    if (AdjustMaxDisplayEntries && line > 0.0f)
    {
        MaxDisplayEntries = Truncate((LowerY - UpperY) / line);
    }
    offsetY = (LowerY - UpperY) * 0.5f + UpperY - line * float(MaxDisplayEntries) * 0.5f;
    PositionScrollBar();
    UpdateEntryPositions();
}

// Places the entries by list index as if the whole list were laid out from offsetY, without regard
// to scrolling. Draw therefore takes only x from a row's Position and works out y from its place
// in the window.
void MenuSystem::UpdateEntryPositions()
{
    const float line = get_Line();
    for (int32_t i = 0; i < Count(); ++i)
    {
        // This is a copy, so the changed entry has to be written back to the list.
        MenuEntry entry = (*MenuEntryList)[i];
        entry.Position = Vector2(OffsetX, offsetY + float(i) * line);
        (*MenuEntryList)[i] = entry;
    }
    TextHeight = WidgetDrawing::Measure(spriteFont, SampleText()).y;
}

// Rebuilds the pointer rectangles for the visible rows. Rectangle k belongs to entry
// get_dispStart() + k, and Update and Clicked rely on that mapping, so call this after every
// change of the window.
void MenuSystem::RefreshRectList()
{
    const int32_t count = Count();
    if (count == 0)
    {
        return;
    }
    UpdateEntryPositions();
    RectList->Clear();
    const float line = get_Line();
    int32_t k = 0;
    for (int32_t i = get_dispStart(); i < get_dispEnd() && i < count; ++i, ++k)
    {
        const MenuEntry& entry = (*MenuEntryList)[i];
        const Vector2 size = WidgetDrawing::Measure(spriteFont, entry.Text);
        // The rectangle starts 3 pixels to the right of the text position and is 6 pixels less
        // high than the measured text, so a 64-pixel caption gets a 58-pixel target.
        RectList->Add(Rect(float(Truncate(entry.Position.x) + 3), float(Truncate(offsetY + float(k) * line)),
                           float(Truncate(size.x)), float(Truncate(size.y) - 6)));
    }
}

// Maps the first visible row to the bar's top. With 11 entries, first row 6, offsetY 100 and a
// height of 480, it is 100 + 6 / 12 * 480 = 340. The extra 1 avoids dividing by zero on an empty
// list, and UpdateScrollBar uses the same count + 1 to go the other way.
void MenuSystem::PositionScrollBar()
{
    rectScrollBar.set_y(
        float(Truncate(offsetY + float(get_dispStart()) / float(Count() + 1) * get_VerticalHeightFloat())));
}

// Advances the menu by one frame. Each stage can end the call early, so the order decides what
// still runs during a slide, a bounce or a message box.
void MenuSystem::Update()
{
    const float frameTime = VorlaEngine::Time::get_deltaTime();
    const Rect& screen = MKMain::SCREENAREA;
    if (TransitionOut)
    {
        TransitionOffset.x += frameTime * kSlideSpeed * MKMain::GT;
        // r is the part of the slide that is done, from 0 at rest to 1 with the menu 16 pixels
        // past the right edge. The title rises and the bottom picture sinks with it: for a safe
        // area starting at 36, the title goes from 164 - 64 = 100 to -64.
        const float r = TransitionOffset.x / (screen.xMax() + 16.0f - OffsetX);
        testT = MKMain::TITLESAFEAREA.y() + 128.0f;
        MKHUD::vecTitlePos.y = testT * (1.0f - r) - 64.0f;
        MKMain::vecMenuBottom.y = screen.yMax() - MenuBottomTravel() * (1.0f - r);
        // The menu is off the screen: it switches itself off, lets the waiting menu start its
        // slide in, and applies the new game state if one was requested. The bottom picture
        // changes now because it has just sunk out of view.
        if (OffsetX + TransitionOffset.x >= screen.xMax() + 16.0f)
        {
            TransitionOut = false;
            active = false;
            MKMain::bMenuTransitionIn = true;
            if (MKMain::bAssignNewGameState)
            {
                MKMain::set_GameState(MKMain::TransitionState);
            }
            RedrawMenuBottom();
        }
    }
    if (TransitionIn)
    {
        // An incoming menu waits here until an outgoing one has raised this flag, so the two
        // slides follow each other and do not overlap.
        if (MKMain::bMenuTransitionIn)
        {
            TransitionOffset.x -= frameTime * kSlideSpeed * MKMain::GT;
            const float r = TransitionOffset.x / (screen.xMax() + 16.0f - OffsetX);
            testT = MKMain::TITLESAFEAREA.y() + 128.0f;
            // Follows the same path as the slide out, run backwards: -64 when r is 1, and 64 below
            // the top of the safe area when r is 0.
            MKHUD::vecTitlePos.y = MKMain::TITLESAFEAREA.y() + 64.0f - testT * r;
            // The last step can carry the offset below zero and make r negative. This limit keeps
            // the picture from rising above its resting place in that frame.
            const float highest = screen.yMax() - MenuBottomTravel();
            MKMain::vecMenuBottom.y = std::max(screen.yMax() - MenuBottomTravel() * (1.0f - r), highest);
            if (TransitionOffset.x <= 0.0f)
            {
                TransitionOffset.x = 0.0f;
                MKMain::bMenuTransitionIn = false;
                TransitionIn = false;
                MKMain::MenuTransitioning = false;
            }
        }
        // Still sliding or still waiting, so the menu takes no input and does not bounce.
        if (TransitionIn)
        {
            return;
        }
    }
    // Drops an offset left over from an earlier slide, so the menu is not drawn shifted once no
    // transition is running.
    if (!TransitionOut && TransitionOffset.x != 0.0f && !MKMain::MenuTransitioning)
    {
        TransitionOffset.x = 0.0f;
    }
    if (get_Transitioning() || StaticList)
    {
        return;
    }

    // Lets the next move sound through after 0.1 of GT-scaled time.
    if (justPlayedClick)
    {
        justPlayedClickTimer += frameTime * MKMain::GT;
        if (justPlayedClickTimer > 0.1f)
        {
            justPlayedClick = false;
            justPlayedClickTimer = 0.0f;
        }
    }

    BounceTime += frameTime;
    // The absolute sine makes the selected caption hop between 0 and 32 pixels to the side, one
    // hop about every 0.63 seconds (pi / 5).
    BounceAmount = std::fabs(std::sin(BounceTime * 5.0f) * 32.0f);

    Updating = false;
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i)
    {
        MenuEntry entry = (*MenuEntryList)[i];
        // UpdateBounceAmount is both the switch and the clock of an entry's own bounce: a positive
        // value starts it, and zero means at rest.
        if (entry.UpdateBounceAmount <= 0.0f)
        {
            continue;
        }
        const float t = entry.UpdateBounceAmount + frameTime;
        // The flag makes the unlock sound play once per bounce, in its first frame.
        if (entry.JustUpdated)
        {
            MenuSounds::Play(AudioManager::sndLevelUnlock);
            entry.JustUpdated = false;
        }
        const float v = std::sin(t * 5.0f) * 32.0f;
        // The first negative sine, after about 0.63 on the entry's clock, marks the end of the
        // single hop, and clearing both values stops it.
        if (v < 0.0f)
        {
            entry.UpdateBounceAmount = 0.0f;
            entry.BouncePosition = 0.0f;
        }
        else
        {
            entry.UpdateBounceAmount = t;
            entry.BouncePosition = v;
        }
        (*MenuEntryList)[i] = entry;
        // A bounce outside the window runs on but does not hold back input, since nobody can see
        // it.
        if (i >= get_dispStart() && i < get_dispEnd())
        {
            Updating = true;
        }
    }

    // Runs ahead of the checks below, so they do not stop the scroll bar.
    UpdateScrollBar();

    // Menu input waits for visible bounces, unlocks, the guide and message boxes. OldRectCount is
    // set only at the end of a full pass, so a change in the entry count during such a wait is
    // still noticed afterwards.
    if (Updating || UnlockStatus != UnlockStatus::NotUnlocking || GuideLink::get_GuideIsVisible() || MessageBoxShown())
    {
        return;
    }
    RectCount = count;

    if (MKMain::IsOnPC && !MKMain::bTransitioning && !MKMain::MenuTransitioning)
    {
        // The wheel moves the window a row a notch, up for a notch away from the player, and stops at
        // the list's ends; a list that fits its rows does not move. The row that comes under the
        // still pointer is then the selection, as if the pointer had moved onto it.
        const float wheel = VorlaEngine::Input::GetAxis(AxisName(InputManager::GetSettings().MouseWheelAxis));
        bool scrolled = false;
        if (wheel != 0.0f && count > MaxDisplayEntries && MaxDisplayEntries > 0)
        {
            // With 12 entries and 5 rows the start stays within 0 to 7, so a notch down at 7
            // changes nothing. The test above guarantees that the upper limit is positive, as
            // std::clamp needs a range that is not reversed.
            const int32_t start = std::clamp(get_dispStart() + (wheel > 0.0f ? -1 : 1), 0, count - MaxDisplayEntries);
            if (start != get_dispStart())
            {
                dispS = start;
                dispE = start + MaxDisplayEntries;
                // CheckBoundaries is left out on purpose of the wheel: it would pull the window
                // back to the selection, which may now lie outside it.
                PositionScrollBar();
                RefreshRectList();
                scrolled = true;
            }
        }
        if (RectCount != OldRectCount)
        {
            RefreshRectList();
        }
        // Only a moved pointer or a scrolled window can select by hovering. Otherwise a resting
        // pointer would take the selection back each frame after a key press.
        const bool moved =
            MKMain::MousePoint.x != MKMain::OldMousePoint.x || MKMain::MousePoint.y != MKMain::OldMousePoint.y;
        if (!Transition::IsTransitioning && !MKMain::MenuTransitioning && (moved || scrolled))
        {
            for (int32_t k = 0; k < RectList->Count(); ++k)
            {
                // Turns the rectangle's place into a list index, which holds only while RectList
                // matches the current window.
                const int32_t index = get_dispStart() + k;
                if (MyExtensions::Contains2((*RectList)[k], MKMain::MousePoint) && index != get_CurrentSelection())
                {
                    currentSelection = index;
                    BounceAmount = 0.0f;
                    BounceTime = 0.0f;
                    MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
                    justPlayedClick = true;
                    break;
                }
            }
        }
    }

    const auto shown = [](const MenuSystem* menu)
    {
        return menu != nullptr && menu->active;
    };
    const bool versusList = shown(MKMultiplayerMenu::menuCustomLevels) ||
                            shown(MKMultiplayerMenu::menuOfficialLevels) || shown(MKMultiplayerMenu::menuPowerups);
    // 2 needs both an active second player and one of the three lists on show; a menu that was
    // never created counts as not shown.
    pTest = MKMain::Player2Active && versusList ? 2 : 1;

    // Keys come after hovering, so a key pressed in the same frame moves on from the hovered row.
    // Each key acts once per press, and the move methods do their own checks for message boxes and
    // transitions.
    if (VorlaEngine::Input::GetKeyDownInt(kKeyDown))
    {
        MoveDown();
    }
    if (VorlaEngine::Input::GetKeyDownInt(kKeyUp))
    {
        MoveUp();
    }
    if (VorlaEngine::Input::GetKeyDownInt(kKeyInsert))
    {
        PageUp();
    }
    if (VorlaEngine::Input::GetKeyDownInt(kKeyDelete))
    {
        PageDown();
    }
    OldRectCount = RectCount;
}

// Sizes the bar, handles dragging and clicks on the track, and turns the bar's place back into a
// window. A list that fits its rows has no bar and leaves at once.
void MenuSystem::UpdateScrollBar()
{
    const int32_t count = Count();
    if (!MKMain::IsOnPC || count <= MaxDisplayEntries)
    {
        return;
    }
    const float line = get_Line();
    rectScrollBar.set_x(MKMain::TITLESAFEAREA.xMax() + 16.0f);
    rectScrollBar.set_width(16.0f);
    // The more entries lie outside the window, the shorter the bar, down to about one line. With 5
    // rows of 60, 7 entries give 300 - 120 = 180, and 12 entries give 300 - 240 = 60.
    rectScrollBar.set_height(float(Truncate(line * float(MaxDisplayEntries)) -
                                   Truncate(line * float(std::min(count - MaxDisplayEntries, MaxDisplayEntries - 1)))));
    if (MKMain::MenuTransitioning || MKMain::bTransitioning)
    {
        return;
    }
    const Point mouse = MKMain::MousePoint;
    const bool pressed = VorlaEngine::Input::GetMouseButtonDown(0);
    const bool held = VorlaEngine::Input::GetMouseButton(0);
    // A drag has to start on the bar but then lasts until the button is released, even if the
    // pointer slips off.
    if (pressed && MyExtensions::Contains2(rectScrollBar, mouse))
    {
        ScrollBarIsDragging = true;
    }
    if (!held)
    {
        ScrollBarIsDragging = false;
    }
    if (held && ScrollBarIsDragging)
    {
        // Moves by the pointer's step since the last frame, so the bar keeps its place under the
        // pointer where it was grabbed.
        rectScrollBar.set_y(rectScrollBar.y() + float(mouse.y - MKMain::OldMousePoint.y));
    }

    const float heightInt = float(get_VerticalHeightInt());
    // The track with its border as the click target. Draw sets barWidth, so the border here
    // follows what was drawn.
    rectTemp = Rect(rectScrollBar.x() - float(barWidth), float(Truncate(offsetY) - barWidth),
                    rectScrollBar.width() + float(2 * barWidth), heightInt + float(2 * barWidth));
    // A click on the track beside the bar centres the bar on the pointer and jumps there. With 11
    // entries, 5 rows, offsetY 100 and a height of 300, a bar top of 250 gives 150 / 300 * 12 = 6,
    // the last possible start.
    if (pressed && MyExtensions::Contains2(rectTemp, mouse) && !MyExtensions::Contains2(rectScrollBar, mouse))
    {
        rectScrollBar.set_y(float(mouse.y - Truncate(rectScrollBar.height() * 0.5f)));
        dispS =
            std::min(Truncate((rectScrollBar.y() - offsetY) / heightInt * float(count + 1)), count - MaxDisplayEntries);
        // Uses the clamped start, because a click near the top can make dispS negative and would
        // otherwise shorten the window.
        dispE = get_dispStart() + MaxDisplayEntries;
        if (get_dispEnd() >= count)
        {
            ShowLastPage();
        }
        RefreshRectList();
    }

    // Keeps the bar on its track after a drag or a jump. It must come before the drag code below,
    // which computes the window from the bar's place.
    const float top = float(Truncate(offsetY));
    const float bottom = offsetY + line * float(MaxDisplayEntries) - rectScrollBar.height();
    rectScrollBar.set_y(std::max(std::min(rectScrollBar.y(), bottom), top));

    const bool highlighted = MyExtensions::Contains2(rectScrollBar, mouse) || ScrollBarIsDragging;
    // Here a message box counts even while hidden, and the bar then stays in its plain colour.
    ScrollBarColor =
        highlighted && MKHUD::get_CurrentMessageBox() == nullptr ? MKHUD::cDarkGray : VorlaEngine::Color::grey();

    if (ScrollBarIsDragging)
    {
        float p = (rectScrollBar.y() - offsetY) / heightInt * float(count + 1);
        // In the lower half the result leans to the later row, which helps a drag reach the end:
        // with 12 entries, 6.2 becomes 6.7 and rounds to 7, while 5.2 stays 5.
        if (p > float(count / 2))
        {
            p += 0.5f;
        }
        // This limit is one beyond the last full page, 8 for 12 entries and 5 rows. The end then
        // reaches the count, and ShowLastPage settles the window at 7 to 12.
        dispS = std::min(int32_t(std::round(p)), count + 1 - MaxDisplayEntries);
        dispE = get_dispStart() + MaxDisplayEntries;
        if (get_dispEnd() >= count)
        {
            ShowLastPage();
        }
        RefreshRectList();
    }
}

// True only in the frame in which the left button goes down on the selected row. Hovering in
// Update is what selects the row under the pointer, so call this after Update.
bool MenuSystem::Clicked()
{
    if (MessageBoxShown() || !MKMain::IsOnPC || !VorlaEngine::Input::GetMouseButtonDown(0))
    {
        return false;
    }
    const int32_t selection = get_CurrentSelection();
    // Wheel and bar can scroll the selection out of view, and then there is no row to click. An
    // empty list ends here too, as its selection reads -1.
    if (selection < get_dispStart() || selection >= get_dispEnd() || RectList->Count() == 0)
    {
        return false;
    }
    const int32_t row = selection - get_dispStart();
    // RectList can hold fewer rows than the window until it is rebuilt, hence the range test
    // before the lookup.
    return row < RectList->Count() && MyExtensions::Contains2((*RectList)[row], MKMain::MousePoint);
}

// Draws the scroll bar, the visible rows and, off the PC, the scroll arrows. Besides drawing it
// sets barWidth, which UpdateScrollBar uses for its click target.
void MenuSystem::Draw()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (batch == nullptr)
    {
        return;
    }
    const int32_t count = Count();
    const float line = get_Line();
    if (MKMain::IsOnPC && !MKMain::MenuTransitioning && count > MaxDisplayEntries)
    {
        barWidth = 4;
        const int32_t heightInt = get_VerticalHeightInt();
        // The track leaves 4 pixels around the 16-pixel bar, which makes it 24 wide. The four
        // one-pixel fills below are its top, bottom, left and right edges.
        const Rect track(rectScrollBar.x() - 4.0f, float(Truncate(offsetY) - 4), 24.0f, float(heightInt + 8));
        const VorlaEngine::Color frame = VorlaEngine::Color::grey();
        WidgetDrawing::Fill(track, MKHUD::cGrayMedium);
        WidgetDrawing::Fill(Rect(track.x(), track.y(), track.width(), 1.0f), frame);
        WidgetDrawing::Fill(Rect(track.x(), float(Truncate(offsetY + float(heightInt)) + 4), track.width(), 1.0f),
                            frame);
        WidgetDrawing::Fill(Rect(track.x(), track.y(), 1.0f, track.height()), frame);
        WidgetDrawing::Fill(Rect(rectScrollBar.xMax() + 4.0f, track.y(), 1.0f, track.height()), frame);
        WidgetDrawing::Fill(rectScrollBar, ScrollBarColor);
    }

    const int32_t selection = get_CurrentSelection();
    // Counts rows within the window, so the first visible entry sits at offsetY whatever its index
    // is.
    temp2 = 0;
    for (int32_t i = get_dispStart(); i < get_dispEnd() && i < count; ++i)
    {
        const MenuEntry& entry = (*MenuEntryList)[i];
        float x = entry.Position.x;
        if (i == selection)
        {
            // While an unlock runs, the selected row stands still unless it has a bounce of its
            // own.
            const bool held = UnlockStatus != UnlockStatus::NotUnlocking && entry.UpdateBounceAmount <= 0.0f;
            x += held ? 0.0f : BounceAmount;
        }
        else
        {
            x += entry.BouncePosition;
        }
        textDrawPos = Vector2(x, offsetY + float(temp2) * line);
        ++temp2;
        // The slide is added only here, so textDrawPos keeps the row's place without it.
        const Vector2 at(textDrawPos.x + TransitionOffset.x, textDrawPos.y + TransitionOffset.y);
        if (DropShadow)
        {
            // With outlines turned on, an outline at the caption's own place replaces the shifted
            // shadow.
            if (MKMainMenu::get_DrawOutlines())
            {
                if (MKMain::MKHUD != nullptr)
                {
                    MKMain::MKHUD->DrawOutline(spriteFont, entry.Text, at, MKHUD::cWhite, 1.0f);
                }
            }
            else if (spriteFont != nullptr && entry.Text != nullptr)
            {
                batch->Drawstring(spriteFont, entry.Text, Vector2(at.x + offset2.x, at.y + offset2.y), ColorDropShadow,
                                  0.0f, entry.Origin, entry.CurrentScale, SpriteEffects::None, 0.5f);
            }
        }
        // Disabled wins over selected, so a disabled row keeps its colour under the selection. A
        // static list highlights no row.
        VorlaEngine::Color caption = ColorDim;
        if (!entry.Enabled)
        {
            caption = ColorDisabled;
        }
        else if (i == selection && !StaticList)
        {
            caption = Color;
        }
        if (spriteFont != nullptr && entry.Text != nullptr)
        {
            batch->Drawstring(spriteFont, entry.Text, at, caption, 0.0f, entry.Origin, entry.CurrentScale,
                              SpriteEffects::None, 0.25f);
        }
        if (entry.WorkshopItem && !MKMain::MenuTransitioning && MKHUD::texSteamWorkshopIcon != nullptr)
        {
            // Scales the icon with the text height: 48 pixels give 0.75, which puts it 352 * 0.75
            // = 264 pixels left of the right margin.
            const float s = WidgetDrawing::Measure(spriteFont, entry.Text).y / 64.0f;
            batch->Draw(MKHUD::texSteamWorkshopIcon,
                        Vector2(MKMain::SCREENAREA.width() - OffsetX - 352.0f * s, textDrawPos.y), nullptr,
                        MKHUD::cWhite, 0.0f, Vector2(0.0f, 0.0f), s, SpriteEffects::None, 0.5f);
        }
    }

    // Off the PC no scroll bar is drawn, and arrows show that more rows lie above or below.
    if (!get_Transitioning() && !MKMain::IsOnPC)
    {
        if (dispS >= 1 && count > 0 && MKHUD::texArrowUp != nullptr)
        {
            // Positions ignore scrolling, so entry 0 always marks the top row and entry
            // MaxDisplayEntries - 1 the bottom row, whichever entries are shown there.
            const Vector2 first = (*MenuEntryList)[0].Position;
            tempVec = Vector2(first.x + 8.0f, first.y - 24.0f);
            batch->Draw(MKHUD::texArrowUp, tempVec, MKHUD::cWhite);
        }
        const int32_t lastRow = MaxDisplayEntries - 1;
        if (get_dispEnd() < count && lastRow >= 0 && lastRow < count && MKHUD::texArrowDown != nullptr)
        {
            const Vector2 last = (*MenuEntryList)[lastRow].Position;
            tempVec = Vector2(last.x + 8.0f, last.y + line - 8.0f);
            batch->Draw(MKHUD::texArrowDown, tempVec, MKHUD::cWhite);
        }
    }
}

namespace
{
// These initialisers run when the program loads its statics and register the types with the
// managed layer. The strings are the registered names and do not follow a renamed C++ member by
// themselves.
Managed::Class* const s_UnlockStatus =
    Managed::ClassBuilder<UnlockStatus>(kGameImage, "Game", "UnlockStatus").Register();

Managed::Class* const s_MenuEntry = Managed::ClassBuilder<MenuEntry>(kGameImage, "Game", "MenuEntry")
                                        .Field<&MenuEntry::Position>("Position")
                                        .Field<&MenuEntry::Enabled>("Enabled")
                                        .Field<&MenuEntry::Special>("Special")
                                        .Field<&MenuEntry::UpdateBounceAmount>("UpdateBounceAmount")
                                        .Field<&MenuEntry::BouncePosition>("BouncePosition")
                                        .Field<&MenuEntry::PrevBouncePosition>("PrevBouncePosition")
                                        .Field<&MenuEntry::JustUpdated>("JustUpdated")
                                        .Field<&MenuEntry::WorkshopItem>("WorkshopItem")
                                        .Field<&MenuEntry::Text>("Text")
                                        .Field<&MenuEntry::DefaultScale>("DefaultScale")
                                        .Field<&MenuEntry::CurrentScale>("CurrentScale")
                                        .Field<&MenuEntry::Origin>("Origin")
                                        .Register();

using M = MenuSystem;

// Only what is listed here is registered. Helpers such as get_dispStart, ShowLastPage and
// AfterMove are plain C++ and can change without touching this table.
Managed::Class* const s_MenuSystem = Managed::ClassBuilder<M>(kGameImage, "Game", "MenuSystem")
                                         .Field<&M::active>("active", Managed::kFieldPrivate)
                                         .Field<&M::StaticList>("StaticList")
                                         .Field<&M::rectScrollBar>("rectScrollBar")
                                         .Field<&M::ScrollBarIsDragging>("ScrollBarIsDragging")
                                         .Field<&M::ScrollBarColor>("ScrollBarColor")
                                         .Field<&M::justPlayedClick>("justPlayedClick")
                                         .Field<&M::justPlayedClickTimer>("justPlayedClickTimer")
                                         .Field<&M::BounceAmount>("BounceAmount")
                                         .Field<&M::BounceTime>("BounceTime")
                                         .Field<&M::JoyDownTime>("JoyDownTime")
                                         .Field<&M::JoyUpTime>("JoyUpTime")
                                         .Field<&M::DPadDownTime>("DPadDownTime")
                                         .Field<&M::DPadUpTime>("DPadUpTime")
                                         .Field<&M::PDownTime>("PDownTime")
                                         .Field<&M::PUpTime>("PUpTime")
                                         .Field<&M::delayInit>("delayInit")
                                         .Field<&M::MenuEntryList>("MenuEntryList")
                                         .Field<&M::HalfHeight>("HalfHeight")
                                         .Field<&M::spriteFont>("spriteFont", Managed::kFieldPrivate)
                                         .Field<&M::Color>("Color")
                                         .Field<&M::ColorDim>("ColorDim")
                                         .Field<&M::ColorDisabled>("ColorDisabled")
                                         .Field<&M::ColorDropShadow>("ColorDropShadow")
                                         .Field<&M::DropShadow>("DropShadow")
                                         .Field<&M::offsetY>("offsetY", Managed::kFieldPrivate)
                                         .Field<&M::textDrawPos>("textDrawPos")
                                         .Field<&M::currentSelection>("currentSelection", Managed::kFieldPrivate)
                                         .Field<&M::dispS>("dispS", Managed::kFieldPrivate)
                                         .Field<&M::dispE>("dispE", Managed::kFieldPrivate)
                                         .Field<&M::offset0>("offset0")
                                         .Field<&M::offset2>("offset2")
                                         .Field<&M::RectList>("RectList")
                                         .Field<&M::RectCount>("RectCount")
                                         .Field<&M::OldRectCount>("OldRectCount")
                                         .Field<&M::Updating>("Updating")
                                         .Field<&M::FastScrolling>("FastScrolling")
                                         .Field<&M::FastScrollTimer>("FastScrollTimer")
                                         .Field<&M::FirstUnlock>("FirstUnlock")
                                         .Field<&M::ContainsUnlockables>("ContainsUnlockables")
                                         .Field<&M::FilterBestResults>("FilterBestResults")
                                         .Field<&M::tempVec>("tempVec")
                                         .Field<&M::UnlockStatus>("UnlockStatus")
                                         .Field<&M::TransitionOffset>("TransitionOffset")
                                         .Field<&M::TransitionOut>("TransitionOut")
                                         .Field<&M::TransitionIn>("TransitionIn")
                                         .Field<&M::pTest>("pTest")
                                         .Field<&M::firstUnbeaten>("firstUnbeaten")
                                         .Field<&M::checkUpdates>("checkUpdates")
                                         .Field<&M::a>("a")
                                         .Field<&M::testT>("testT")
                                         .Field<&M::temp2>("temp2")
                                         .Field<&M::rectTemp>("rectTemp")
                                         .Field<&M::barWidth>("barWidth")
                                         .Field<&M::OffsetX>("OffsetX")
                                         .Field<&M::TextSpacing>("TextSpacing")
                                         .Field<&M::TextHeight>("TextHeight")
                                         .Field<&M::MaxDisplayEntries>("MaxDisplayEntries")
                                         .Constructor<&M::Construct>()
                                         .Method<&M::get_Active>("get_Active")
                                         .Method<&M::set_Active>("set_Active")
                                         .Method<&M::get_CurrentSelection>("get_CurrentSelection")
                                         .Method<&M::set_CurrentSelection>("set_CurrentSelection")
                                         .Method<&M::set_OffsetY>("set_OffsetY")
                                         .Method<&M::set_SpriteFont>("set_SpriteFont")
                                         .Method<&M::MoveUp>("MoveUp")
                                         .Method<&M::MoveDown>("MoveDown")
                                         .Method<&M::PageUp>("PageUp")
                                         .Method<&M::PageDown>("PageDown")
                                         .Method<&M::CheckBoundaries>("CheckBoundaries")
                                         .Method<&M::MoveSelectionToTop>("MoveSelectionToTop")
                                         .Method<&M::ResetPosition>("ResetPosition")
                                         .Method<&M::FitToVerticalArea>("FitToVerticalArea")
                                         .Method<&M::UpdateEntryPositions>("UpdateEntryPositions")
                                         .Method<&M::RefreshRectList>("RefreshRectList")
                                         .Method<&M::PositionScrollBar>("PositionScrollBar")
                                         .Method<&M::Update>("Update")
                                         .Method<&M::UpdateScrollBar>("UpdateScrollBar")
                                         .Method<&M::Clicked>("Clicked")
                                         .Method<&M::Draw>("Draw")
                                         .Register();
} // namespace
} // namespace Game
