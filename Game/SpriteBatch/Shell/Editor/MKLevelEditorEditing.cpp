/*
 * Drives one frame of the level editor, from message boxes that block it down to single edits on
 * the objects under the mouse. Update goes to the level list while the status is Startup and to
 * UpdateEditing once it is Editing. UpdateEditing repairs stale references, then serves the
 * palette, the object held for placing, dragging and the edit keys, in that order, with early
 * returns that keep one input from doing two things. The steps share LevelCurrent, lvlActiveObject
 * (to be placed), lvlMovingObject (being dragged) and the NL flags, which carry text entry across
 * frames.
 */
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The level editor's frame: the steps that run in every status around the level list and the
// editing view.
namespace Game
{
namespace
{
constexpr int32_t kEscape = 27;
// The letter keys use the codes of the lower-case characters: 'r' is 114.
constexpr int32_t kKeyR = 114;
constexpr int32_t kKeyZ = 122;
constexpr int32_t kKeyQ = 113;
constexpr int32_t kKeyC = 99;
constexpr int32_t kDelete = 127;
constexpr int32_t kPageUp = 280;
constexpr int32_t kPageDown = 281;
constexpr int32_t kF5 = 286;
constexpr int32_t kMouse0 = 323;
// A placement is allowed while the level holds at most this many objects.
constexpr int32_t kPlaceWhileAtMost = 120;
constexpr float kTooManySeconds = 3.0f;
constexpr float kSnap = 16.0f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
constexpr int32_t kLastStyle = int32_t(LevelStyle::Storm);
constexpr const char* kCounterOpen = " (";
constexpr const char* kCounterClose = ")";

// Compares the whole text, case included. A null menu or a row without text gives no match, so
// with no menu the counter loop in StartNewLevel ends at once.
bool NameListed(MenuSystem* menu, std::u16string_view name)
{
    for (int32_t i = 0; menu != nullptr && i < menu->Count(); ++i)
    {
        Managed::String* text = (*menu->MenuEntryList)[i].Text;
        if (text != nullptr && Managed::StringView(text) == name)
        {
            return true;
        }
    }
    return false;
}

// A null entry answers false, so loops over the object list can pass entries in unchecked and use
// the object after a true answer.
bool UnderCursor(LevelObject* object)
{
    return object != nullptr && Extensions::MyExtensions::Contains2(object->BoundingRect, MKMain::MousePoint);
}

bool Down(int32_t key)
{
    return VorlaEngine::Input::GetKeyDownInt(key);
}

// Cuts toward zero to a multiple of 16: 37 / 16 is about 2.3, cut to 2, which gives 32. The
// callers pass posArrow, which is clamped to zero or more, so the result never lies past the
// arrow.
float Snapped(float v)
{
    return std::trunc(v / kSnap) * kSnap;
}

// A plain pass over the list that skips null entries. The list itself must exist; UpdateEditing
// checks that before it calls RepairReferences.
bool HasId(Level* level, int32_t id)
{
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        LevelObject* object = (*level->ListAllObjects)[i];
        if (object != nullptr && object->UniqueID == id)
        {
            return true;
        }
    }
    return false;
}

void Show(Message* message, bool visible)
{
    if (message != nullptr)
    {
        message->Visible = visible;
    }
}
} // namespace

void MKLevelEditor::Update()
{
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // A visible box with an Okay prompt stops the whole frame, the list included. The info box is
    // let through because its Escape handling sits further down in this method.
    if (box != nullptr && box != mboxLevelEditorInfo && box->get_Visible() && box->Prompt == MessageBoxPrompt::Okay)
    {
        return;
    }
    // The four messages belong to the list, so they show in Startup and are hidden in any other
    // status.
    const bool listing = levelEditorStatus == LevelEditorStatus::Startup;
    for (Message* message : {msgBack, msgShare, msgDelete, msgLoad})
    {
        Show(message, listing);
    }
    if (listing)
    {
        UpdateLevelList();
    }
    // The list step above can leave the flags in this state once a name has been entered, so the
    // new level starts in the same frame. While NLwaitingOnText is true the name is still awaited
    // and nothing starts.
    if (NLstartingNewLevel && !NLwaitingOnText)
    {
        StartNewLevel();
    }
    // An open box keeps UpdateEditing from running, so keys and clicks meant for the box do not
    // change the level. Escape closes just the info box here.
    if (MKHUD::MessageBoxOpen)
    {
        if (mboxLevelEditorInfo != nullptr && mboxLevelEditorInfo->get_Visible() &&
            VorlaEngine::Input::GetKeyDownInt(kEscape))
        {
            MKHUD::set_CurrentMessageBox(nullptr);
        }
        return;
    }
    // Reads the status again instead of reusing listing: LoadRow or StartNewLevel may have
    // switched to Editing earlier in this frame, and editing then begins at once.
    if (levelEditorStatus != LevelEditorStatus::Editing)
    {
        return;
    }
    UpdateEditing();
}

// Turns the entered name in retval into a new single-player level and opens it. NLstartingNewLevel
// is cleared so that Update does not start another one on the next frame.
void MKLevelEditor::StartNewLevel()
{
    NLstartingNewLevel = false;
    NLwaitingOnText = false;
    const std::u16string base = retval != nullptr ? std::u16string(Managed::StringView(retval)) : std::u16string();
    std::u16string name = base;
    // Each try adds the counter to base and not to the previous try, so suffixes do not pile up.
    // With "Cave" and "Cave (1)" listed, the loop rejects both and stops at "Cave (2)".
    for (int32_t n = 1; NameListed(menuLevelEditor, name); ++n)
    {
        const std::string counter = kCounterOpen + std::to_string(n) + kCounterClose;
        // The counter consists of digits, a space and brackets, all ASCII, so widening it
        // character by character to UTF-16 is exact.
        name = base + std::u16string(counter.begin(), counter.end());
    }
    auto* level = reinterpret_cast<Level*>(Managed::NewObject(Managed::ClassOf<Level>()));
    Level::Construct(level, RulesetType::Singleplayer);
    level->Name = Managed::NewString(std::u16string_view(name));
    // The named level replaces the unnamed one that LoadRow put here. It is in place before the
    // status changes, because the editing steps work on LevelCurrent.
    LevelCurrent = level;
    set_LevelEditorStatus(LevelEditorStatus::Editing);
}

void MKLevelEditor::Draw()
{
    if (levelEditorStatus == LevelEditorStatus::Startup)
    {
        DrawLevelList();
    }
    else
    {
        DrawEditing();
    }
}

// Clears references to objects that are no longer in the level. UpdateEditing runs it ahead of the
// edits, so the Delete key can remove an object and leave the IDs that named it to be cleared on a
// later frame.
void MKLevelEditor::RepairReferences()
{
    Level* level = LevelCurrent;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        // An Activator of 0 means no link and is not looked up. Each linked object costs one HasId
        // pass over the list.
        if (object != nullptr && object->Activator != 0 && !HasId(level, object->Activator))
        {
            object->Activator = 0;
        }
    }
    // Holds pointers to the four fields so that the reset writes into the level. The empty value
    // is -1 here, and 0 is looked up like any other ID, unlike in Activator.
    for (int32_t* slot :
         {&level->MP_TargetPlayer1, &level->MP_TargetPlayer2, &level->MP_Elevator1, &level->MP_Elevator2})
    {
        if (*slot >= 0 && !Exists(*slot))
        {
            *slot = -1;
        }
    }
    // Fills the first slot of a pair before the second: (-1, 7) becomes (7, -1). It follows the
    // reset above, so a first slot that was just emptied is refilled from the second.
    if (level->RulesetType == RulesetType::Multiplayer)
    {
        for (auto slots : {std::pair{&level->MP_TargetPlayer1, &level->MP_TargetPlayer2},
                           std::pair{&level->MP_Elevator1, &level->MP_Elevator2}})
        {
            if (*slots.first < 0 && *slots.second >= 0)
            {
                *slots.first = *slots.second;
                *slots.second = -1;
            }
        }
    }
}

void MKLevelEditor::UpdateEditing()
{
    Level* level = LevelCurrent;
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // The flag is set before the save is scheduled, so that the saved progress can include it and
    // the notice is not raised again on the next frame.
    if (info != nullptr && !info->Notice_LevelEditorFirstTime)
    {
        info->Notice_LevelEditorFirstTime = true;
        StorageHandler::ScheduleSavePlayerProgress();
        MKHUD::set_CurrentMessageBox(mboxEditorFirstTime);
    }
    RepairReferences();
    // While a name or text is being typed, letters such as r, z or c would otherwise also act as
    // edit keys on the objects under the mouse.
    for (MessageBox* entry : {mboxInputLevelName, mboxInputText})
    {
        if (entry != nullptr && entry->get_Visible())
        {
            return;
        }
    }

    // Button 1 has two uses: it drops the object held for placing or, with none held, opens or
    // closes the palette.
    if (VorlaEngine::Input::GetMouseButtonDown(1))
    {
        if (lvlActiveObject != nullptr)
        {
            lvlActiveObject = nullptr;
        }
        else
        {
            IconWindowOpen = !IconWindowOpen;
        }
    }
    // The return uses up this Escape. Without it, the same press would go on to open the info box
    // near the end of this method.
    if (Down(kEscape) && lvlActiveObject != nullptr)
    {
        lvlActiveObject = nullptr;
        return;
    }
    // The icon messages are hidden before the palette check, so they do not stay on after the
    // palette closes.
    for (int32_t i = 0; iconLvlMsg != nullptr && i < iconLvlMsg->Length(); ++i)
    {
        Show((*iconLvlMsg)[i], false);
    }
    // An open palette takes the rest of the frame: no placing, dragging, edit keys or test play
    // behind it.
    if (IconWindowOpen)
    {
        UpdatePalette();
        return;
    }

    const float width = MKMain::SCREENAREA.width();
    const float height = MKMain::SCREENAREA.height();
    // The mouse can lie outside the screen area. Clamping keeps posArrow, and so the position
    // given to a placed or dragged object, within it.
    posArrow = VorlaEngine::Vector2(std::clamp(float(MKMain::MousePoint.x), 0.0f, width),
                                    std::clamp(float(MKMain::MousePoint.y), 0.0f, height));
    rectArrow.set_x(std::trunc(posArrow.x));
    rectArrow.set_y(std::trunc(posArrow.y));
    // With ExactStep on, an arrow at (37, 50) places at (32, 48); with it off, the position is
    // used as it is.
    posArrowTemp = ExactStep ? VorlaEngine::Vector2(Snapped(posArrow.x), Snapped(posArrow.y)) : posArrow;
    if (lvlActiveObject != nullptr)
    {
        // The held object follows the arrow and a click clones it for the level. lvlActiveObject
        // itself stays held, so further clicks can place more of the same.
        lvlActiveObject->set_Position(posArrowTemp);
        if (VorlaEngine::Input::GetMouseButtonDown(0))
        {
            // The count is tested before the clone: with 120 objects a click still places, with
            // 121 it shows the message for three seconds instead.
            if (level->ListAllObjects->Count() <= kPlaceWhileAtMost)
            {
                lvlActiveObject->Clone(level);
            }
            else if (msgTooMany != nullptr)
            {
                msgTooMany->Visible = true;
                msgTooMany->TimerActive = true;
                msgTooMany->DisplayTime = kTooManySeconds;
            }
        }
    }

    const bool held = VorlaEngine::Input::GetKeyInt(kMouse0);
    // While RecentChange is set, a button that is down cannot start a drag. The first frame with
    // the button up clears the flag and ends here, so a press carried over from before the change
    // does not grab an object.
    if (InputManager::RecentChange && !held)
    {
        InputManager::RecentChange = false;
        return;
    }
    if (lvlActiveObject != nullptr || !held || InputManager::RecentChange)
    {
        lvlMovingObject = nullptr;
    }
    else
    {
        // The object is picked once per drag and kept until the drag ends, so passing over other
        // objects does not swap it.
        if (lvlMovingObject == nullptr)
        {
            std::vector<LevelObject*> under;
            for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
            {
                if (UnderCursor((*level->ListAllObjects)[i]))
                {
                    under.push_back((*level->ListAllObjects)[i]);
                }
            }
            // compare returns a three-way result, so a value below zero puts a first. The stable
            // sort keeps list order between equals, and front() is the object that ranks first
            // under the cursor.
            const DrawOrderComparison compare = GetDrawOrderComparison();
            std::stable_sort(under.begin(), under.end(),
                             [compare](LevelObject* a, LevelObject* b) { return compare(a, b) < 0; });
            lvlMovingObject = under.empty() ? nullptr : under.front();
        }
        if (lvlMovingObject != nullptr)
        {
            // A drag snaps to the 16-unit grid even when ExactStep is off, unlike placing.
            posArrowTemp = VorlaEngine::Vector2(Snapped(posArrow.x), Snapped(posArrow.y));
            lvlMovingObject->set_Position(posArrowTemp);
        }
    }
    EditUnderCursor();

    if (Down(kEscape) && mboxLevelEditorInfo != nullptr)
    {
        mboxLevelEditorInfo->set_Visible(true);
        MKHUD::set_CurrentMessageBox(mboxLevelEditorInfo);
    }
    // Debug and Forest do not last in the editor: stepping onto either gives Swamp the next time
    // this runs. The replacement comes first so that the step below starts from a style that may
    // stay.
    if (level->LevelStyle == LevelStyle::Debug || level->LevelStyle == LevelStyle::Forest)
    {
        level->LevelStyle = LevelStyle::Swamp;
    }
    const int32_t style = int32_t(level->LevelStyle);
    // Page Down from the last style goes to 0 and Page Up from 0 goes to the last. The >= and <=
    // tests also bring a value outside the range back into it.
    if (Down(kPageDown))
    {
        level->LevelStyle = static_cast<LevelStyle>(style >= kLastStyle ? 0 : style + 1);
    }
    else if (Down(kPageUp))
    {
        level->LevelStyle = static_cast<LevelStyle>(style <= 0 ? kLastStyle : style - 1);
    }
    // Comes last, so that the test play includes the edits made in this frame.
    if (Down(kF5))
    {
        TestPlay();
    }
}

void MKLevelEditor::UpdatePalette()
{
    const bool nextShown = msgNextObjects != nullptr && msgNextObjects->Visible;
    // Kept in a local because WasClicked is cleared just below, while the closing test at the end
    // still has to know about the click.
    const bool nextClicked = nextShown && msgNextObjects->WasClicked;
    if (nextShown && (nextClicked || Down(kPageDown)))
    {
        msgNextObjects->WasClicked = false;
        // The pages are 0 and 1, so the step from 1 leads back to 0.
        Page = Page == 1 ? 0 : Page + 1;
    }
    if (!VorlaEngine::Input::GetMouseButtonDown(0))
    {
        return;
    }
    // Visits the icons of the current page; if ObjectsPerPage were 20, page 1 would run from 20 to
    // 39. The test inside stops at the smallest of the array lengths and iAvailableObjects, which
    // allows a last page that is partly filled.
    for (int32_t j = Page * ObjectsPerPage; j < (Page + 1) * ObjectsPerPage; ++j)
    {
        if (rectIcon == nullptr || j >= rectIcon->Length() || iconLvlObject == nullptr || j >= iAvailableObjects ||
            j >= iconLvlObject->Length())
        {
            break;
        }
        if (Extensions::MyExtensions::Contains2((*rectIcon)[j], MKMain::MousePoint) && (*iconLvlObject)[j] != nullptr)
        {
            // A clone is held, so that moving it does not move the palette's own entry. The loop
            // does not stop here, so where icons overlap the last match wins.
            lvlActiveObject = (*iconLvlObject)[j]->Clone();
            if (lvlActiveObject != nullptr)
            {
                lvlActiveObject->set_Position(posArrow);
            }
        }
    }
    // A click on the next-page message must leave the palette open. A click anywhere else closes
    // it, whether or not it hit an icon.
    const bool overNext =
        nextClicked || (msgNextObjects != nullptr &&
                        Extensions::MyExtensions::Contains2(msgNextObjects->clickZone, MKMain::MousePoint));
    if (!overNext)
    {
        IconWindowOpen = false;
    }
}

// Applies the edit keys to the objects under the mouse. R and C act on every match; Z continues
// past the special kinds until a plain toggle ends it; picking a link and Delete take the first
// match in list order.
void MKLevelEditor::EditUnderCursor()
{
    Level* level = LevelCurrent;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    if (Down(kKeyR))
    {
        for (int32_t i = objects->Count() - 1; i >= 0; --i)
        {
            LevelObject* object = (*objects)[i];
            if (!UnderCursor(object))
            {
                continue;
            }
            if (object->Rotatable)
            {
                object->RotateBoundingBox();
                // Four presses from 0 add up to 6.2831855, which equals kFullTurn and is set back
                // to exactly 0, so rounding errors do not build up over many turns.
                object->Rotation += kQuarterTurn;
                if (object->Rotation >= kFullTurn)
                {
                    object->Rotation = 0.0f;
                }
            }
            else if (object->Kind == LevelObjectKind::Critter)
            {
                object->SpriteEffects = object->SpriteEffects == SpriteEffects::None ? SpriteEffects::FlipHorizontally
                                                                                     : SpriteEffects::None;
            }
        }
    }
    if (Down(kKeyZ) && lvlActiveObject == nullptr)
    {
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            LevelObject* object = (*objects)[i];
            if (!UnderCursor(object))
            {
                continue;
            }
            const LevelObjectKind kind = object->Kind;
            if (kind == LevelObjectKind::Critter)
            {
                // (Enabled, Permanent): (on, off) -> (on, on) -> (off, off) -> (on, off); (off, on) stays.
                if (object->Enabled && !object->Permanent)
                {
                    object->Permanent = true;
                }
                else if (object->Enabled && object->Permanent)
                {
                    object->Enabled = false;
                    object->Permanent = false;
                }
                else if (!object->Enabled && !object->Permanent)
                {
                    object->Enabled = true;
                }
            }
            else if (kind == LevelObjectKind::BossBot)
            {
                auto* boss = static_cast<BossBot*>(object);
                // Wide enough that the step of a type a file set to the largest value cannot overflow.
                const int64_t next = int64_t(boss->BossType) + 1;
                // The last type wraps to Timebombs. A stored value such as -5 gives -4, which the
                // test below zero also sends to Timebombs.
                boss->BossType =
                    next >= BossBot::NumberOfTypes || next < 0 ? BossBotType::Timebombs : BossBotType(int32_t(next));
            }
            else if (kind == LevelObjectKind::ButtonLight)
            {
                object->Enabled = !object->Enabled;
            }
            else if (kind == LevelObjectKind::InfoPoint)
            {
                auto* point = static_cast<InfoPoint*>(object);
                // Starts a text entry that outlives this call: NLinfoPoint remembers which point
                // asked, and the block after the Z key stores the text once NLwaitingOnText is
                // false.
                lvlTextObject = point;
                NLinfoPoint = point;
                NLwaitingOnText = true;
                const bool hasText = point->Message != nullptr && !Managed::StringView(point->Message).empty();
                // A point with no message yet starts from a generated string instead of an empty
                // entry.
                GUIWrapper::TextEntry = hasText ? point->Message : MKMain::ReturnRandomstring();
                MKHUD::set_CurrentMessageBox(mboxInputText);
                MKMain::UIShowTextbox();
            }
            else if (object->Toggleable && kind != LevelObjectKind::Bomb && kind != LevelObjectKind::BossBot)
            {
                object->Enabled = !object->Enabled;
                // Ends the search, so one press toggles a single plain object even where several
                // overlap.
                break;
            }
        }
    }
    if (NLinfoPoint != nullptr && !NLwaitingOnText)
    {
        // The kind is checked before the cast because Message is reached through InfoPoint.
        if (NLinfoPoint->Kind == LevelObjectKind::InfoPoint)
        {
            static_cast<InfoPoint*>(NLinfoPoint)->Message = Evaluatestring(strTextEntry, false);
        }
        NLinfoPoint = nullptr;
    }
    if (lvlActiveObject == nullptr)
    {
        // Linking is a hold and release: Q pressed over a toggleable object picks it, and letting
        // go over a button stores that button's ID in the object's Activator.
        const bool linking = VorlaEngine::Input::GetKeyInt(kKeyQ);
        if (linking && lvlLinkObject == nullptr)
        {
            for (int32_t i = 0; i < objects->Count(); ++i)
            {
                LevelObject* object = (*objects)[i];
                const LevelObjectKind kind = object != nullptr ? object->Kind : LevelObjectKind::None;
                if (UnderCursor(object) && object->Toggleable && kind != LevelObjectKind::Critter &&
                    kind != LevelObjectKind::BossBot && kind != LevelObjectKind::Bullseye)
                {
                    lvlLinkObject = object;
                    break;
                }
            }
        }
        else if (!linking && lvlLinkObject != nullptr)
        {
            // Stays 0 when Q is released away from a button, and 0 means no link, so letting go
            // over empty space removes an existing one.
            int32_t button = 0;
            for (int32_t i = 0; i < objects->Count(); ++i)
            {
                LevelObject* object = (*objects)[i];
                if (UnderCursor(object) && object->Kind == LevelObjectKind::Button)
                {
                    button = object->UniqueID;
                    break;
                }
            }
            lvlLinkObject->Activator = button;
            lvlLinkObject = nullptr;
        }
    }
    if (Down(kKeyC))
    {
        Managed::List<VorlaEngine::Color>* colours = MKIngame::ColorList;
        for (int32_t i = objects->Count() - 1; i >= 0; --i)
        {
            LevelObject* object = (*objects)[i];
            if (!UnderCursor(object))
            {
                continue;
            }
            if (object->Colorable)
            {
                const int32_t count = colours != nullptr ? colours->Count() : 0;
                // With 8 colours, index 7 steps to 0. The count test avoids a remainder by zero,
                // and since the remainder of a negative index can be negative, the index is
                // checked again before the colour is read.
                object->ColorIndex = count > 0 ? (object->ColorIndex + 1) % count : 0;
                if (count > 0 && object->ColorIndex >= 0)
                {
                    object->Color = (*colours)[object->ColorIndex];
                }
            }
            else if (object->Kind == LevelObjectKind::WaterPipe)
            {
                auto* pipe = static_cast<WaterPipe*>(object);
                // Steps from 0 up to MaxAmount and then back to 0.
                pipe->Amount = pipe->Amount >= WaterPipe::MaxAmount ? 0 : pipe->Amount + 1;
            }
        }
    }
    if (Down(kDelete))
    {
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            LevelObject* object = (*objects)[i];
            if (!UnderCursor(object))
            {
                continue;
            }
            // TargetPlayer1 and TargetPlayer2 point at objects in the list, so they are corrected
            // before the removal. Deleting the first moves the second into its place, which leaves
            // no gap in front.
            if (object == level->TargetPlayer1)
            {
                level->TargetPlayer1 = level->TargetPlayer2;
                level->TargetPlayer2 = nullptr;
            }
            else if (object == level->TargetPlayer2)
            {
                level->TargetPlayer2 = nullptr;
            }
            objects->RemoveAt(i);
            // One object goes per press. Stopping here also avoids stepping over the entry that
            // RemoveAt moves into this index.
            break;
        }
    }
}

void MKLevelEditor::TestPlay()
{
    // A cover already running would be a second test play on top of the first.
    if (Transition::IsTransitioning || Transition::Instance == nullptr)
    {
        VorlaEngine::Debug::Log(Managed::NewString("MKLevelEditor: a transition runs; no test play"));
        return;
    }
    Level* level = LevelCurrent;
    // The rectangles are prepared before the clone below, so the copy to be saved is made from
    // prepared objects.
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        if (LevelObject* object = (*level->ListAllObjects)[i])
        {
            object->PrepBoundingRectangle();
        }
    }
    // The save works on its own copy, made here on the main thread, while editing goes on.
    Level* saved = level->Clone();
    // The copy goes to the save, and the preview below runs on the level being edited.
    StorageHandler::ScheduleSaveLevel(saved);
    MKIngame::ReleaseUnplayedLevel(saved);
    Transition::Instance->Run(Transition::Instance->TransitionLevelEditorPreview(level));
    XNAGame::CustomLevelScreenshot(level->Name);
}
} // namespace Game
