/*
 * Runs and draws the editor's list of levels, where row 0 is the new-level row and the rows after
 * it carry delete, share and workshop buttons. UpdateLevelList refreshes the list, updates the
 * menu and then the row buttons, and after that handles choosing a row, an entered name, going
 * back and the delete question. LoadRow either asks for a name or loads a level and switches the
 * status to Editing. Rows, tags and button arrays share one index, and the small accessors turn an
 * index out of range into null or a negative tag.
 */
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Editor/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/Editor/LoadingWheel.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"

#include <algorithm>
#include <string>

// The level editor's level list: choosing, creating, deleting and sharing the player's own levels.
namespace Game
{
namespace
{
namespace T = LevelEditorTexts;

constexpr int32_t kEscape = 27;
// A row's tag tells what it is: -1 is the new-level row and zero or more a saved level.
constexpr int32_t kNewLevelRow = -1;

// Works for the three button arrays alike. A missing array or a row outside it gives null, so
// callers test a single pointer.
template <class Button>
Button* ButtonAt(Managed::ArrayOf<Button*>* buttons, int32_t row)
{
    return buttons != nullptr && row >= 0 && row < buttons->Length() ? (*buttons)[row] : nullptr;
}

// A row the tags do not reach gives -2, one below the new-level tag. LoadRow can then ignore it
// instead of asking for a name.
int32_t RowTag(int32_t row)
{
    Managed::List<int32_t>* tags = MKLevelEditor::ListSPorMP;
    return tags != nullptr && row >= 0 && row < tags->Count() ? (*tags)[row] : kNewLevelRow - 1;
}

Managed::String* RowText(int32_t row)
{
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    return menu != nullptr && row >= 0 && row < menu->Count() ? (*menu->MenuEntryList)[row].Text : nullptr;
}

// The input of the list may be taken: no box is current, or the current one is not showing.
bool ListTakesInput()
{
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    // With no box current the menu must be active; with a hidden box current, the menu's state is
    // not asked.
    return (menu != nullptr && menu->get_Active() && box == nullptr) || (box != nullptr && !box->get_Visible());
}

// A service operation that never ended reads as a failure, not as done.
void ServiceFailed(Managed::String* levelNameWithCloudPath, bool)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString(
        "MKLevelEditor: the workshop did not finish with " +
        (levelNameWithCloudPath != nullptr ? Managed::ToUtf8(levelNameWithCloudPath) : std::string())));
    Message* notice = Message::New(Managed::NewString(T::kServiceFailed), MKMain::Font24, MKHUD::cRed, 3.0f,
                                   HorizontalPosition::Center, VerticalPosition::Bottom);
    MKHUD::AddMessage(notice);
    notice->Visible = true;
}

// Shows a wheel beside a row while the workshop works on its level. The row buttons call it just
// before the service call, so the wheel is already tracking when the operation begins.
void StartWheel(CommandButton* share, float rowY, Managed::String* text, bool deleting)
{
    const VorlaEngine::Vector2 m = MKMain::get_ScreenMatrixMultiplier();
    float nearPlane = 0.0f;
    if (MainCamera::Instance != nullptr && MainCamera::Instance->Camera != nullptr)
    {
        nearPlane = MainCamera::Instance->Camera->get_nearClipPlane();
    }
    // Menu positions count from the opposite vertical edge, so y is flipped before scaling: with a
    // height of 720 and a row at 300, it is 720 - 300 - 16 = 404 times m.y. The depth lies 100
    // units beyond the near plane, or at 100 when there is no camera.
    const VorlaEngine::Vector3 at((share->Position.x - 64.0f) * m.x, (MKMain::SCREENAREA.height() - rowY - 16.0f) * m.y,
                                  nearPlane + 100.0f);
    // Red marks a deletion and green an upload.
    const VorlaEngine::Color colour =
        deleting ? VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f) : VorlaEngine::Color(0.0f, 1.0f, 0.0f, 1.0f);
    // Without a wheel nothing is tracked, and ServiceFailed is not registered for this operation.
    if (LoadingWheel* wheel = LoadingWheel::Create(at, 32.0f * m.y, colour))
    {
        Managed::String* path =
            Managed::NewString(std::string(WorkshopNames::kRemoteLevelPrefix) + Managed::ToUtf8(text));
        wheel->Track(path, deleting, &ServiceFailed);
    }
}
} // namespace

void MKLevelEditor::UpdateLevelList()
{
    // A request to refresh the list waits while a save is running. The flag is cleared after the
    // refresh, so the request is kept until then.
    if (StorageHandler::UpdateCustomLevels && !StorageHandler::get_SaveInProcess())
    {
        MKMain::UpdateCustomLevels();
        StorageHandler::UpdateCustomLevels = false;
    }
    MenuSystem* menu = menuLevelEditor;
    if (menu == nullptr)
    {
        return;
    }
    if (menu->get_Active())
    {
        menu->Update();
    }
    // Row buttons rest while any box is current, hidden ones included, which is stricter than the
    // test for list input below.
    if (menu->get_Active() && MKHUD::get_CurrentMessageBox() == nullptr)
    {
        UpdateRowButtons();
    }

    if (ListTakesInput())
    {
        if (InputManager::EnterDown() || menu->Clicked())
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            LoadRow(menu->get_CurrentSelection());
        }
        // A name has been entered. retval carries it to StartNewLevel, which Update calls right
        // after this method because the two flags now have the values it waits for.
        if (strLevelName != nullptr && Managed::StringView(strLevelName).size() > 0)
        {
            retval = Evaluatestring(strLevelName, true);
            NLstartingNewLevel = true;
            NLwaitingOnText = false;
            strLevelName = Managed::NewString("");
        }
        // The back message and Escape do the same. WasClicked is reset so that one click does not
        // leave the list twice.
        if ((msgBack != nullptr && msgBack->WasClicked) || VorlaEngine::Input::GetKeyDownInt(kEscape))
        {
            if (msgBack != nullptr)
            {
                msgBack->WasClicked = false;
            }
            menu->ResetPosition();
            Game::MKMainMenu* mainMenu = MKMain::MKMainMenu;
            // Without a main menu there is nowhere to go, so just the list position is reset and
            // the click sound plays.
            if (mainMenu != nullptr && mainMenu->MainMenu != nullptr)
            {
                mainMenu->MainMenu->ResetPosition();
                MKMain::StartMenuTransition(menuLevelEditor, mainMenu->MainMenu, GameState::MainMenu);
            }
            MenuSounds::Play(AudioManager::sndMenuClick);
        }
    }

    // Stands after the list input on purpose: that step was judged with the delete question still
    // showing, so the same Escape does not also leave the list.
    if (MKHUD::MessageBoxOpen && mboxDeleteLevel != nullptr && MKHUD::get_CurrentMessageBox() == mboxDeleteLevel &&
        VorlaEngine::Input::GetKeyDownInt(kEscape))
    {
        MenuSounds::Play(AudioManager::sndMenuClick);
        mboxDeleteLevel->set_Visible(false);
        MKHUD::set_CurrentMessageBox(nullptr);
    }

    // Starts at row 1 or later, since row 0 has no saved level to delete. The row the question is
    // about is the one UpdateRowButtons stored in DeleteButtonLastClicked.
    for (int32_t j = std::max(menu->get_BoundStart(), 1); j < menu->get_BoundEnd(); ++j)
    {
        ExitButton* erase = ButtonAt(IconButtonDelete, j);
        if (erase != nullptr && erase->WasClicked && mboxDeleteLevel != nullptr)
        {
            mboxDeleteLevel->set_Visible(true);
            MKHUD::set_CurrentMessageBox(mboxDeleteLevel);
        }
    }
}

// Updates the buttons of the visible saved levels and acts on their clicks. UpdateLevelList calls
// it before it looks at the delete buttons, so a click there raises the question in the same
// frame.
void MKLevelEditor::UpdateRowButtons()
{
    MenuSystem* menu = menuLevelEditor;
    const bool service = SteamMgr::get_IsRunning();
    for (int32_t i = std::max(menu->get_BoundStart(), 1); i < menu->get_BoundEnd(); ++i)
    {
        ExitButton* erase = ButtonAt(IconButtonDelete, i);
        IconButton* share = ButtonAt(IconButtonShare, i);
        ImageButton* workshop = ButtonAt(IconButtonWorkshop, i);
        Managed::String* text = RowText(i);
        // A row without a delete button or text is left out entirely, so its share and workshop
        // buttons are not updated either.
        if (erase == nullptr || text == nullptr)
        {
            continue;
        }
        erase->Update();
        // Share and workshop need Steam to be running, and the workshop button responds just for
        // levels that are already shared.
        if (service && share != nullptr)
        {
            share->Update();
            if (workshop != nullptr && IsShared(i))
            {
                workshop->Update();
            }
        }
        const float rowY = (*menu->MenuEntryList)[i].Position.y;
        if (service && share != nullptr && share->WasClicked)
        {
            if (get_iSharedLevels() < SteamMgr::get_Instance()->MaxSharedLevels)
            {
                StartWheel(share, rowY, text, false);
                // A level that is already shared gets an update of its published entry; otherwise
                // its file is written to the cloud under the row's text.
                if (IsShared(i))
                {
                    SteamMgr::CreatePublishedLevelUpdate(text);
                }
                else
                {
                    SteamMgr::WriteLevelToCloud(StorageHandler::GetLevelPath(text, i), text, share);
                }
                set_iSharedLevels(get_iSharedLevels() + 1);
            }
            else
            {
                // At the limit nothing is sent and the button simply comes back up.
                share->IsDown = false;
            }
        }
        if (service && workshop != nullptr && workshop->WasClicked)
        {
            // The wheel is placed from the share button, or from the workshop button when the row
            // has no share button.
            StartWheel(share != nullptr ? share : workshop, rowY, text, true);
            SteamMgr::DeleteLevelFromCloud(Managed::StringToLowerInvariant(text));
            set_iSharedLevels(get_iSharedLevels() - 1);
        }
        if (erase->WasClicked)
        {
            // Just records the row. The level is not deleted here, because the delete question
            // comes first.
            DeleteButtonLastClicked = i;
        }
    }
}

// Opens the chosen row. The tag decides between a new level, a saved one and nothing at all; a
// failed check leaves the status as it is, so the list stays up.
void MKLevelEditor::LoadRow(int32_t row)
{
    const int32_t tag = RowTag(row);
    Managed::String* text = RowText(row);
    // The new-level row asks for a name; a row the tags or the list do not reach does nothing.
    if (tag == kNewLevelRow)
    {
        // An unnamed level stands in LevelCurrent while the name is typed; StartNewLevel later
        // replaces it with a named one.
        auto* level = reinterpret_cast<Level*>(Managed::NewObject(Managed::ClassOf<Level>()));
        Level::Construct(level, RulesetType::Singleplayer);
        LevelCurrent = level;
        if (mboxInputLevelName != nullptr && mboxInputLevelName->Message != nullptr)
        {
            // A refusal of a blank name shown last time gives way to the question again.
            mboxInputLevelName->Message->Text = Managed::NewString(T::kLevelNamePrompt);
        }
        MKHUD::set_CurrentMessageBox(mboxInputLevelName);
        MKMain::UIShowTextbox();
        // The flags now mean that a name is awaited. Update does not call StartNewLevel until both
        // have flipped.
        NLstartingNewLevel = false;
        NLwaitingOnText = true;
        return;
    }
    if (tag < 0 || text == nullptr)
    {
        return;
    }
    // The path is used to check that there is a file for the row; the load below goes by the row's
    // text.
    Managed::String* path = StorageHandler::GetLevelPath(text, row);
    if (path == nullptr || Managed::StringView(path).empty())
    {
        VorlaEngine::Debug::Log(
            Managed::NewString("MKLevelEditor: no level file for the row " + Managed::ToUtf8(text)));
        return;
    }
    Level* level = StorageHandler::LoadLevel(text);
    // A null level gives a null list here, and the loop then does not run.
    Managed::List<LevelObject*>* objects = level != nullptr ? level->ListAllObjects : nullptr;
    Managed::List<VorlaEngine::Color>* colours = MKIngame::ColorList;
    for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
    {
        LevelObject* object = (*objects)[k];
        if (object == nullptr)
        {
            continue;
        }
        // Critters become Toggleable on loading, whatever the level held.
        if (object->Kind == LevelObjectKind::Critter && !object->Toggleable)
        {
            object->Toggleable = true;
        }
        // The colour is rebuilt from ColorIndex and replaces the one that was loaded. With 8
        // colours, index 3 gives the fourth, while -1, 8 or an object that is not Colorable gives
        // white.
        const bool coloured =
            object->Colorable && colours != nullptr && object->ColorIndex >= 0 && object->ColorIndex < colours->Count();
        object->Color = coloured ? (*colours)[object->ColorIndex] : MKHUD::cWhite;
    }
    // Set before the status, because the editing steps work on LevelCurrent and Update can reach
    // them later in this same frame.
    LevelCurrent = level;
    set_LevelEditorStatus(LevelEditorStatus::Editing);
}

void MKLevelEditor::DrawLevelList()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    MenuSystem* menu = menuLevelEditor;
    // Leaves before the batch begins. Past this point there is no return, so the begin below is
    // matched by the End at the bottom.
    if (batch == nullptr || menu == nullptr)
    {
        return;
    }
    MKMain::BeginSpritebatch();
    Game::MKMainMenu* mainMenu = MKMain::MKMainMenu;
    // The title is left out while the main menu is still on its way out.
    if (mainMenu == nullptr || mainMenu->MainMenu == nullptr || !mainMenu->MainMenu->TransitionOut)
    {
        WidgetDrawing::DrawTitle(MKHUD::texTitleLevelEditor);
    }
    menu->Draw();
    // During a menu transition the title and the rows are enough; the count, tooltips and buttons
    // wait until it is over.
    if (!MKMain::MenuTransitioning)
    {
        if (SteamMgr::get_IsRunning() && strNumSharedLevels != nullptr && MKMain::Font24 != nullptr)
        {
            const VorlaEngine::Vector2 at(vecSharedLevels.x + vecSharedAlert.x, vecSharedLevels.y + vecSharedAlert.y);
            if (MKMain::MKHUD != nullptr)
            {
                // The outline goes first so that the text lies on top of it.
                MKMain::MKHUD->DrawOutline(MKMain::Font24, strNumSharedLevels, at, MKHUD::cWhite, 1.0f);
            }
            batch->Drawstring(MKMain::Font24, strNumSharedLevels, at, MKHUD::cMaroon);
        }
        DrawTooltips();
        // Row buttons disappear while a save runs, which is also when the list is not refreshed.
        if (!StorageHandler::get_SaveInProcess())
        {
            DrawRowButtons();
        }
    }
    batch->End();
}

void MKLevelEditor::DrawTooltips()
{
    if (MKMain::Font24 == nullptr || vecButtonTooltip == nullptr || vecButtonTooltip->Length() < 3)
    {
        return;
    }
    MenuSystem* menu = menuLevelEditor;
    // Generic over the three button array types. It answers whether some visible, highlighted
    // button of that kind is among the rows on this page.
    const auto firstLit = [&](auto* buttons)
    {
        for (int32_t i = std::max(menu->get_BoundStart(), 1); i < menu->get_BoundEnd(); ++i)
        {
            CommandButton* button = ButtonAt(buttons, i);
            if (button != nullptr && button->get_Visible() && button->IsHighlighted())
            {
                return true;
            }
        }
        return false;
    };
    // The order delete, share, workshop matters: k also selects the tooltip text and its stored
    // position.
    const bool lit[3] = {firstLit(IconButtonDelete), firstLit(IconButtonShare), firstLit(IconButtonWorkshop)};
    for (int32_t k = 0; k < 3; ++k)
    {
        if (!lit[k])
        {
            continue;
        }
        Managed::String* tip = Managed::NewString(T::kButtonTooltips[k]);
        // A reference into the array, so the position worked out below is kept for later frames.
        // An x of 0 means it has not been worked out yet.
        VorlaEngine::Vector2& at = (*vecButtonTooltip)[k];
        if (at.x == 0.0f)
        {
            // Centres the text: a width of 200 around a centre of 640 starts at 540. The height
            // comes from one reference text, so the three tooltips sit at the same level, 8 units
            // above the back message.
            const float width = WidgetDrawing::Measure(MKMain::Font24, tip).x;
            const float height = WidgetDrawing::Measure(MKMain::Font24, Managed::NewString(T::kTooltipReference)).y;
            at = VorlaEngine::Vector2(MKMain::SCREENAREA.center().x - width * 0.5f,
                                      (msgBack != nullptr ? msgBack->Position.y : 0.0f) - 8.0f - height);
        }
        if (MKMain::MKHUD != nullptr)
        {
            MKMain::MKHUD->DrawOutline(MKMain::Font24, tip, at, MKHUD::cBlack, 1.0f);
        }
        MKMain::SpriteBatch->Drawstring(MKMain::Font24, tip, at, MKHUD::cRed);
    }
}

// Places and draws the buttons of the rows on this page. h is the row in the list and w its line
// on the screen; they differ once the list has scrolled.
void MKLevelEditor::DrawRowButtons()
{
    MenuSystem* menu = menuLevelEditor;
    const bool service = SteamMgr::get_IsRunning();
    // The screen row of the first saved level: row 0 is the new-level row only on the first page.
    int32_t w = menu->get_BoundStart() == 0 ? 1 : 0;
    for (int32_t h = menu->get_BoundStart(); h < menu->get_BoundEnd(); ++h)
    {
        // The new-level row is skipped without advancing w, because w already starts at 1 on the
        // page that holds it.
        if (RowTag(h) < 0)
        {
            continue;
        }
        ExitButton* erase = ButtonAt(IconButtonDelete, h);
        IconButton* share = ButtonAt(IconButtonShare, h);
        ImageButton* workshop = ButtonAt(IconButtonWorkshop, h);
        if (erase == nullptr)
        {
            // A level without a delete button still takes up a line, so w advances to keep the
            // buttons below level with their rows.
            ++w;
            continue;
        }
        // With an offset of 100, w 2, spacing 10, height 30, half height 15 and scale 0.5, y is
        // 100 + 2 * 40 + 15 - 16 = 179.
        const float y = menu->get_OffsetY() + float(w) * (menu->TextSpacing + menu->TextHeight) + menu->HalfHeight -
                        32.0f * erase->Scale;
        for (CommandButton* button : {static_cast<CommandButton*>(erase), static_cast<CommandButton*>(share),
                                      static_cast<CommandButton*>(workshop)})
        {
            if (button != nullptr)
            {
                // Shown first for all three; the workshop button is hidden again below when its
                // level is not shared. DrawTooltips runs before this method and reads the
                // visibility left by an earlier frame.
                button->set_Visible(true);
                button->Position.y = y;
            }
        }
        erase->Draw();
        if (service && share != nullptr)
        {
            share->Draw();
        }
        if (workshop != nullptr)
        {
            if (service && IsShared(h))
            {
                workshop->Draw();
            }
            else
            {
                workshop->set_Visible(false);
            }
        }
        ++w;
    }
}
} // namespace Game
