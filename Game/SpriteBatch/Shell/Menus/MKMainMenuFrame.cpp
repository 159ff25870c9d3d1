// The title screen's frame: the first-frame set-up of its four lists and the per-frame input, the
// choice of an entry, the ring of level lists and the way back to the main list.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKAchievements.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/PCOperations.h"
#include "Game/SpriteBatch/Shell/Menus/Tweet.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

namespace Game
{
namespace
{
namespace T = MenuTexts;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr int32_t kEscape = 27;
constexpr int32_t kPageUp = 280;
constexpr int32_t kPageDown = 281;
// The game state a started level switches to.
constexpr int32_t kInPlay = int32_t(GameState::Ingame);

// Choices are named by action and not by row number, because SetUpFirstFrame leaves out some rows
// and the numbers shift.
enum class MainAction : int32_t
{
    Campaign,
    LevelOfTheWeek,
    Achievements,
    Workshop,
    LevelEditor,
    Options,
    Exit,
};

// The main list's captions and what choosing each does; built on first use from constant texts.
const std::unordered_map<std::u16string, MainAction>& MainActions()
{
    // Built once, on the first call, and kept for the rest of the run. The keys are copies of the
    // caption text, so a lookup compares characters and not string objects.
    static const std::unordered_map<std::u16string, MainAction> actions = []
    {
        std::unordered_map<std::u16string, MainAction> made;
        made.reserve(11);
        const auto add = [&](Managed::String* caption, MainAction action)
        {
            made.emplace(std::u16string(Managed::StringView(caption)), action);
        };
        add(Managed::NewString(MKMainMenu::strSingleplayer), MainAction::Campaign);
        add(Managed::NewString(MKMainMenu::strLevelOfTheWeek), MainAction::LevelOfTheWeek);
        add(Managed::NewString(MKMainMenu::strAchievements), MainAction::Achievements);
        add(MKMainMenu::strWorkshop(), MainAction::Workshop);
        add(Managed::NewString(MKMainMenu::strLevelEditor), MainAction::LevelEditor);
        add(Managed::NewString(MKMainMenu::strOptions), MainAction::Options);
        add(Managed::NewString(MKMainMenu::strExit), MainAction::Exit);
        return made;
    }();
    return actions;
}

void PlayClick()
{
    MenuSounds::Play(AudioManager::sndMenuClick);
}

bool Clicked(Message* message)
{
    return message != nullptr && message->WasClicked;
}

void Show(Message* message, bool visible)
{
    if (message != nullptr)
    {
        message->Visible = visible;
    }
}

float Height(SpriteFont* font, const char* text)
{
    return WidgetDrawing::Measure(font, Managed::NewString(text)).y;
}

float Width(SpriteFont* font, const char* text)
{
    return WidgetDrawing::Measure(font, Managed::NewString(text)).x;
}

void AddEntry(MenuSystem* menu, Managed::String* caption)
{
    menu->MenuEntryList->Add(MenuEntry(caption, true, false));
}

// The selected row of a list, or null for an empty list.
MenuEntry* Selected(MenuSystem* menu)
{
    // A missing menu becomes -1, so the range check below covers it along with an empty list.
    const int32_t selection = menu != nullptr ? menu->get_CurrentSelection() : -1;
    if (selection < 0 || selection >= menu->Count())
    {
        return nullptr;
    }
    // This points into the list's own storage, so use it before rows are added or removed.
    return &(*menu->MenuEntryList)[selection];
}

// Starts the transition's level load; without a transition object nothing can start.
bool StartLoad(Managed::String* path, Managed::String* name, bool isResourcePath)
{
    if (Transition::Instance == nullptr)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("MKMainMenu: no transition to load a level with"));
        return false;
    }
    Transition::Instance->Run(
        Transition::Instance->TransitionWaitForLevelLoad(path, name, isResourcePath, GameState(kInPlay)));
    // True means the load has been started, not that the level is ready. Update leaves the frame
    // at once when it gets true.
    return true;
}

bool Contains(Managed::ArrayOf<Message*>* messages, int32_t i)
{
    return messages != nullptr && i >= 0 && i < messages->Length() && (*messages)[i] != nullptr;
}
} // namespace

MKMainMenu::Settings& MKMainMenu::GetSettings()
{
    // One shared instance, made on the first call; callers get a reference, so a change made
    // through it is seen everywhere.
    static Settings settings;
    return settings;
}

// Runs in two halves. The first sets visibility and updates the lists, and goes on during a screen
// transition; the second, after the bTransitioning check, acts on clicks and keys. Within the
// second half the order is delete buttons, web links, entry choice, ring, back, and an earlier
// step can end the frame before the later ones see the same click.
void MKMainMenu::Update()
{
    if (MainMenu == nullptr || SPCampaignMenu == nullptr || menuCustomLevels == nullptr || menuSpecialLevels == nullptr)
    {
        return;
    }
    // An empty main list marks the first frame. Set-up always adds several rows, so it doesn't run
    // again while they stay in the list.
    if (MainMenu->Count() == 0)
    {
        SetUpFirstFrame();
    }

    // Placed before the message box check, so the links follow the main list even while a box
    // holds up the rest of the frame.
    for (Message* link : {msgLinkBlog, msgLinkTwitter, msgLinkFacebook})
    {
        Show(link, MainMenu->get_Active());
    }

    // A modal box freezes the screen; the level editor's information box is the one exception.
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // Only a visible box with the Okay prompt stops the frame. The delete box is made with
    // OkayAndCancel and doesn't match this test.
    if (box != nullptr && box != MKLevelEditor::mboxLevelEditorInfo && box->get_Visible() &&
        box->Prompt == MessageBoxPrompt::Okay)
    {
        return;
    }

    // All six hints go off and then the active list's pair comes on. Each hint is named after the
    // list it leads to, so the pairs must agree with the order in MoveRing: campaign, special,
    // custom, and round to campaign again.
    Message* const hints[] = {msgCampaignRT, msgCampaignLT, msgSpecialRT, msgSpecialLT, msgCustomRT, msgCustomLT};
    for (Message* hint : hints)
    {
        Show(hint, false);
    }
    if (SPCampaignMenu->get_Active())
    {
        Show(msgSpecialRT, true);
        Show(msgCustomLT, true);
    }
    else if (menuSpecialLevels->get_Active())
    {
        Show(msgCustomRT, true);
        Show(msgCampaignLT, true);
    }
    else if (menuCustomLevels->get_Active())
    {
        Show(msgSpecialLT, true);
        Show(msgCampaignRT, true);
    }

    if (MainMenu->get_Active())
    {
        MainMenu->Update();
    }
    if (menuCustomLevels->get_Active())
    {
        menuCustomLevels->Update();
    }
    if (menuSpecialLevels->get_Active())
    {
        menuSpecialLevels->Update();
    }
    else
    {
        for (int32_t i = 0; msgSpecialLock != nullptr && i < msgSpecialLock->Length(); ++i)
        {
            Show((*msgSpecialLock)[i], false);
        }
    }

    if (SPCampaignMenu->get_Active())
    {
        SPCampaignMenu->Update();
        CheckMessages();
    }
    // Called whichever list is active, and ahead of the transition check, so the unlock timing
    // keeps receiving the frame time throughout.
    UpdateCampaignUnlocks(VorlaEngine::Time::get_deltaTime());

    if (menuSpecialLevels->get_Active())
    {
        PlayerStoredInfo* info = MKMain::PlayerInfo;
        Managed::ArrayOf<bool>* unlocked = info != nullptr ? info->SpecialUnlocked : nullptr;
        Managed::List<MenuEntry>& rows = *menuSpecialLevels->MenuEntryList;
        for (int32_t i = 0; i < rows.Count(); ++i)
        {
            MenuEntry entry = rows[i];
            // Worked out afresh each frame from the profile, so a newly unlocked level opens
            // without rebuilding the list. A missing or short table leaves the row disabled, and
            // StartSpecialLevel refuses disabled rows.
            entry.Enabled = unlocked != nullptr && i < unlocked->Length() && (*unlocked)[i];
            rows[i] = entry;
        }
    }

    if (menuCustomLevels->get_Active())
    {
        // Has to come before the delete pass below, which reads the clicks gathered here.
        UpdateDeleteButtons();
    }

    // All blurbs are hidden first, then the one filed under the selected caption is shown. A row
    // without a blurb shows none.
    for (int32_t i = 0; msgBlurb != nullptr && i < msgBlurb->Length(); ++i)
    {
        Show((*msgBlurb)[i], false);
    }
    if (MainMenu->get_Active() && dictBlurb != nullptr)
    {
        if (MenuEntry* entry = Selected(MainMenu); entry != nullptr && entry->Text != nullptr)
        {
            if (Message** blurb = dictBlurb->Find(entry->Text))
            {
                Show(*blurb, true);
            }
        }
    }

    // From here on the code acts on input, which is ignored during a transition; lists and
    // messages above have already been brought up to date.
    if (MKMain::bTransitioning)
    {
        return;
    }

    if (menuCustomLevels->get_Active() && IconButtonDelete != nullptr)
    {
        for (int32_t k = 0; k < IconButtonDelete->Length(); ++k)
        {
            ExitButton* button = (*IconButtonDelete)[k];
            if (button == nullptr || !button->WasClicked)
            {
                continue;
            }
            // Cleared at once, so one click opens the box once.
            button->ResetWasClicked();
            iSubscribedFileDeleteIndex = k;
            // Buttons are numbered from the first visible row, not from the top of the list. With
            // BoundStart 8, button 2 stands for row 10.
            const int32_t row = menuCustomLevels->get_BoundStart() + k;
            // The caption is stored along with the button index, and is null if the row no longer
            // exists.
            strSubscribedFileDelete =
                row >= 0 && row < menuCustomLevels->Count() ? (*menuCustomLevels->MenuEntryList)[row].Text : nullptr;
            // Nothing is deleted here; the click only puts up the question.
            MKHUD::set_CurrentMessageBox(mboxDeleteLevel);
            // Leaving now keeps the same click from also starting the level on that row.
            return;
        }
    }

    // The order must match LinkAddresses in the settings, because the address is picked by the
    // same index.
    Message* const links[] = {msgLinkBlog, msgLinkTwitter, msgLinkFacebook};
    for (size_t i = 0; i < std::size(links); ++i)
    {
        if (Clicked(links[i]))
        {
            PCOperations::OpenWebpage(Managed::NewString(GetSettings().LinkAddresses[i]));
            PlayClick();
            break;
        }
    }

    if (!Transition::IsTransitioning)
    {
        // The Enter key counts as a choice in whichever list is active; a mouse choice is reported
        // by the list itself.
        const bool chosen = InputManager::EnterDown() || MainMenu->Clicked() || SPCampaignMenu->Clicked() ||
                            menuSpecialLevels->Clicked() || menuCustomLevels->Clicked();
        if (chosen)
        {
            PlayClick();
            // The first active list in this order takes the choice. HandleMainChoice returns
            // nothing, so the comma expression supplies false and the frame carries on after a
            // main list choice.
            const bool started = MainMenu->get_Active()            ? (HandleMainChoice(), false)
                                 : SPCampaignMenu->get_Active()    ? StartCampaignLevel()
                                 : menuCustomLevels->get_Active()  ? StartCustomLevel()
                                 : menuSpecialLevels->get_Active() ? StartSpecialLevel()
                                                                   : false;
            if (started)
            {
                return;
            }
        }
    }

    // The ring joins only the three level lists, so it is closed on the main list. It also waits
    // for a running menu slide, since a second step would start from a list still on the move.
    const bool ringFree = !MainMenu->get_Active() && !MKMain::MenuTransitioning;
    if (ringFree && (Clicked(msgCampaignRT) || Clicked(msgCustomRT) || Clicked(msgSpecialRT) ||
                     VorlaEngine::Input::GetKeyDownInt(kPageDown)))
    {
        MoveRing(true);
    }
    else if (ringFree && (Clicked(msgCampaignLT) || Clicked(msgCustomLT) || Clicked(msgSpecialLT) ||
                          VorlaEngine::Input::GetKeyDownInt(kPageUp)))
    {
        MoveRing(false);
    }

    // Going back is refused while a campaign unlock is in progress, and does nothing on the main
    // list.
    if ((Clicked(msgBack) || VorlaEngine::Input::GetKeyDownInt(kEscape)) && !MainMenu->get_Active() &&
        SPCampaignMenu->UnlockStatus == UnlockStatus::NotUnlocking)
    {
        MainMenu->ResetPosition();
        // The first active level list is the one that slides out; the loop stops there so that
        // only one transition is started.
        for (MenuSystem** list : {&SPCampaignMenu, &menuCustomLevels, &menuSpecialLevels})
        {
            if ((*list)->get_Active())
            {
                MKMain::StartMenuTransition(*list, MainMenu);
                break;
            }
        }
        Show(msgBeatStage, false);
        PlayClick();
    }

    // Gives the ring messages their click sound. At most one sound is played, even if several
    // report a click.
    for (Message* hint : hints)
    {
        if (Clicked(hint))
        {
            PlayClick();
            break;
        }
    }
}

// The order matters: rows first, because the layout needs their count; then the share button,
// which shifts the list sideways; then the blurbs, which hang below the final position of the last
// row.
void MKMainMenu::SetUpFirstFrame()
{
    mboxDeleteLevel = MessageBox::New(Managed::NewString(T::kDeleteSubscribed), MKMain::Font48,
                                      MessageBoxPrompt::OkayAndCancel, 640, 480);

    AddEntry(MainMenu, Managed::NewString(strSingleplayer));
    // This is tested only during set-up, so a level of the week that becomes known later gets no
    // row. The Steam test for the workshop row works the same way.
    if (!MKMain::isWebPlayer && LevelOfTheWeek != nullptr)
    {
        AddEntry(MainMenu, Managed::NewString(strLevelOfTheWeek));
    }
    AddEntry(MainMenu, Managed::NewString(strAchievements));
    if (SteamMgr::get_IsRunning())
    {
        AddEntry(MainMenu, strWorkshop());
    }
    AddEntry(MainMenu, Managed::NewString(strLevelEditor));
    AddEntry(MainMenu, Managed::NewString(strOptions));
    if (!MKMain::isWebPlayer)
    {
        AddEntry(MainMenu, Managed::NewString(strExit));
    }

    LayOutMainList();
    if (Tweet::Exists)
    {
        PlaceShareButton();
    }

    const int32_t count = MainMenu->Count();
    // The row positions are final by now. Without rows, the list's own top stands in for the last
    // row.
    const float lastY = count > 0 ? (*MainMenu->MenuEntryList)[count - 1].Position.y : MainMenu->get_OffsetY();
    for (int32_t i = 0; msgBlurb != nullptr && i < msgBlurb->Length(); ++i)
    {
        if (Message* blurb = (*msgBlurb)[i])
        {
            // All blurbs share one place, a line and a half below the last row, since only one
            // shows at a time. A last row at 600 with a line of 40 puts them at 660.
            // LayOutMainList reads the first blurb's earlier height, so it has to run before this.
            blurb->Position.y = lastY + MainMenu->get_Line() * 1.5f;
        }
    }

    BuildCampaignList();
    LayOutSpecialList();
}

void MKMainMenu::LayOutMainList()
{
    MenuSystem* menu = MainMenu;
    const int32_t count = menu->Count();
    menu->set_SpriteFont(MKMain::Font36);
    // Row height comes from a fixed reference text, so it doesn't vary with the captions in the
    // list.
    menu->TextHeight = Height(MKMain::Font36, T::kReferenceText);
    menu->TextSpacing = -3.0f;
    menu->UpdateEntryPositions();
    // Centres the column by the width of one reference caption, and the rows share that left edge.
    // A centre of 640 and a width of 200 give 540.
    menu->set_OffsetX(MKMain::TITLESAFEAREA.center().x - Width(MKMain::Font36, T::kMainReferenceCaption) * 0.5f);
    const float firstBlurbY = Contains(msgBlurb, 0) ? (*msgBlurb)[0]->Position.y : 0.0f;
    // Stacks the rows upwards from the first blurb: a blurb at 620 and seven rows of 40 start the
    // list at 340. Without a blurb the base is 0.
    menu->set_OffsetY(firstBlurbY - menu->get_Line() * float(count));
    // The display limit equals the row count, so the whole main list fits without scrolling.
    menu->set_MaxDisplayEntries(count);
    menu->UpdateEntryPositions();
    const float c = MKMain::SCREENAREA.center().y;
    const float h = menu->get_VerticalHeightFloat();
    // The rows get the part of the centred block below the 256-high title. With c = 360 and h =
    // 300 the block runs from 82 to 638 and the rows from 338 to 638. Draw places the title by the
    // same sum.
    menu->FitToVerticalArea(c - (h + 256.0f) * 0.5f + 256.0f, c + (h + 256.0f) * 0.5f, false);
    menu->ResetPosition();
    menu->set_Active(true);
}

void MKMainMenu::PlaceShareButton()
{
    Tweet* share = Tweet::Instance;
    MainCamera* camera = MainCamera::Instance;
    if (share == nullptr || camera == nullptr || camera->Camera == nullptr)
    {
        return;
    }
    // Moves the list to the left, for example from 540 to 351. The button's point is computed from
    // the new offset, so this step must come first.
    MainMenu->set_OffsetX(MainMenu->get_OffsetX() * 0.65f);
    MainMenu->UpdateEntryPositions();
    const float h = MainMenu->get_VerticalHeightFloat();
    // Layout uses a design width of 1280. On a screen 1920 wide the factor is 1.5, and it is
    // applied to both axes.
    const float toScreen = float(VorlaEngine::Screen::get_width()) / 1280.0f;
    const Vector2 p(MainMenu->get_OffsetX() + Width(MKMain::Font36, T::kMainReferenceCaption) * 0.5f,
                    MainMenu->get_OffsetY() + h * 0.5f);
    const Vector3 viewport = camera->Camera->ScreenToViewportPoint(Vector3(p.x * toScreen, p.y * toScreen, 100.0f));
    // Design pixels run downwards and across from the left; the viewport runs up, so both flip.
    const Vector3 world =
        camera->Camera->ViewportToWorldPoint(Vector3(1.0f - viewport.x, 1.0f - viewport.y, viewport.z));
    VorlaEngine::Transform* transform = share->get_transform();
    transform->set_position(world);
    // Called while the transform stands at its resting point, before the button is moved away
    // below.
    share->GenerateRect();
    // The resting point is kept in posDefault, because the next step parks the button 2000 units
    // to the side.
    share->posDefault = world;
    transform->set_position(Vector3(world.x + 2000.0f, world.y, world.z));
}

void MKMainMenu::LayOutSpecialList()
{
    MenuSystem* menu = menuSpecialLevels;
    // The caption order is the level index: the same number picks the score, the unlock flag and
    // the level name. Reordering the captions means reordering those too.
    for (const char* caption : T::kSpecialCaptions)
    {
        AddEntry(menu, Managed::NewString(caption));
    }
    menu->set_OffsetX(MKMain::TITLESAFEAREA.x() + 96.0f);
    menu->set_SpriteFont(MKMain::Font30);
    menu->TextHeight = Height(MKMain::Font30, T::kReferenceText);
    menu->TextSpacing = 6.0f;
    menu->UpdateEntryPositions();
    // Leaves 80 above for the list title and 144 below. A safe area from 36 to 684 gives the rows
    // 116 to 540.
    menu->FitToVerticalArea(MKMain::TITLESAFEAREA.y() + 80.0f, MKMain::TITLESAFEAREA.yMax() - 144.0f, false);
    menu->UpdateEntryPositions();
    // Filled and laid out now but kept inactive until a menu transition brings it in.
    menu->set_Active(false);
    for (int32_t i = 0; msgSpecialLock != nullptr && i < msgSpecialLock->Length(); ++i)
    {
        if (Message* lock = (*msgSpecialLock)[i])
        {
            // Puts the lock messages at the bottom of the list. DrawSpecialList hangs the level's
            // picture 24 below message 0, so it moves with them.
            lock->Position.y = menu->get_BottomFloat();
            MKHUD::AddMessage(lock);
        }
    }
}

// Pairs the visible rows with a small set of reusable buttons: button k serves whichever row is k
// places below the first visible one. Scrolling changes the row behind a button, not the button.
void MKMainMenu::UpdateDeleteButtons()
{
    MenuSystem* menu = menuCustomLevels;
    if (IconButtonDelete == nullptr)
    {
        return;
    }
    const int32_t start = menu->get_BoundStart();
    // Clamped to the row count, so a page that is not full doesn't read past the last row.
    const int32_t end = std::min(menu->get_BoundEnd(), menu->Count());
    for (int32_t i = start; i < end; ++i)
    {
        const int32_t k = i - start;
        // Rows beyond the number of button slots get no delete button.
        if (k >= IconButtonDelete->Length())
        {
            break;
        }
        // A reference to the slot itself, so a button made below is stored in the array and found
        // again next frame.
        ExitButton*& button = (*IconButtonDelete)[k];
        if (button == nullptr)
        {
            button = ExitButton::New();
        }
        const MenuEntry& entry = (*menu->MenuEntryList)[i];
        // Only workshop items can be deleted from here. Other rows hide their button but keep its
        // slot, so the numbering still matches the rows.
        if (!entry.WorkshopItem)
        {
            button->set_Visible(false);
            continue;
        }
        if (!button->get_Visible())
        {
            button->set_Visible(true);
        }
        // A click waits for the delete pass further down the frame.
        const bool clickedBefore = button->WasClicked;
        button->Update();
        // Joins the earlier click with the new one, so Update can't lose a click that has not been
        // handled yet.
        button->WasClicked = button->WasClicked || clickedBefore;
        // Mirrors the list's left margin on the right side: a width of 1280 and an offset of 96
        // put the button at 1120.
        button->Position = Vector2(MKMain::SCREENAREA.width() - menu->get_OffsetX() - 64.0f, entry.Position.y);
        if (!MKMain::MenuTransitioning)
        {
            button->Draw();
        }
    }
}

// Finds the action by the caption's text. An empty list, a row without text or an unknown caption
// does nothing.
void MKMainMenu::HandleMainChoice()
{
    MenuEntry* entry = Selected(MainMenu);
    if (entry == nullptr || entry->Text == nullptr)
    {
        return;
    }
    const auto& actions = MainActions();
    const auto found = actions.find(std::u16string(Managed::StringView(entry->Text)));
    if (found == actions.end())
    {
        return;
    }
    switch (found->second)
    {
        case MainAction::Campaign:
            MKMain::StartMenuTransition(MainMenu, SPCampaignMenu);
            // Index 0 is the campaign list in MoveRing. It must be set here, because MoveRing
            // takes the list to leave from this number and not from the active flags.
            menuLastActive = 0;
            break;
        case MainAction::LevelOfTheWeek:
            if (Transition::Instance != nullptr && LevelOfTheWeek != nullptr)
            {
                // Set before the load starts, and only when there is both a transition to run and
                // a level to load.
                IsLevelOfTheWeek = true;
                Transition::Instance->Run(
                    Transition::Instance->TransitionWaitForLevelLoad(LevelOfTheWeek, GameState(kInPlay)));
            }
            break;
        case MainAction::Achievements:
            if (MKMain::MKAchieve != nullptr && MKMain::MKAchieve->msgBack != nullptr)
            {
                MKMain::MKAchieve->msgBack->Visible = true;
            }
            if (MKAchievements::decoyMenu != nullptr)
            {
                // The screens outside this menu are reached with a game state as well as a target
                // list, unlike the move to the campaign list.
                MKMain::StartMenuTransition(MainMenu, MKAchievements::decoyMenu, GameState::Achievements);
            }
            break;
        case MainAction::Workshop:
            SteamMgr::ShowWorkshop();
            break;
        case MainAction::LevelEditor:
            if (MKLevelEditor::menuLevelEditor != nullptr)
            {
                MKMain::StartMenuTransition(MainMenu, MKLevelEditor::menuLevelEditor, GameState::LevelEditor);
            }
            break;
        case MainAction::Options:
            if (MKMain::MKOptions != nullptr && MKMain::MKOptions->menuOptions != nullptr)
            {
                MKMain::StartMenuTransition(MainMenu, MKMain::MKOptions->menuOptions, GameState::Options);
            }
            break;
        case MainAction::Exit:
            MKMain::set_GameState(GameState::Exiting);
            break;
    }
}

// The row number is also the index into SPCampaignShadowList, which holds the name to load, so the
// two lists must stay in step. A locked row is refused unless bDebugUnlocked is set, and a row
// with no partner in the shadow list is refused too.
bool MKMainMenu::StartCampaignLevel()
{
    MenuEntry* entry = Selected(SPCampaignMenu);
    const int32_t selection = SPCampaignMenu->get_CurrentSelection();
    if (entry == nullptr || (!entry->Enabled && !bDebugUnlocked) || SPCampaignShadowList == nullptr ||
        selection >= SPCampaignShadowList->Count())
    {
        return false;
    }
    return StartLoad(Managed::NewString(StorageNames::kCampaignPrefix), (*SPCampaignShadowList)[selection], true);
}

// Gives the folder for a custom level, and only if the row's caption passes as a file name. On
// false the folder is left untouched, so callers must test the result first.
bool MKMainMenu::CustomLevelFolder(const MenuEntry& entry, Managed::String*& folder)
{
    if (MKMain::Instance == nullptr || MKMain::Instance->ApplicationCustomPath == nullptr || entry.Text == nullptr)
    {
        return false;
    }
    // Workshop items and the player's own levels live in different folders. The slash is added
    // only for the latter; kSubscribedFolder is used exactly as it is defined.
    const std::string sub = entry.WorkshopItem ? std::string(StorageNames::kSubscribedFolder)
                                               : std::string(StorageNames::kSingleFolder) + "/";
    const std::string path = Managed::ToUtf8(MKMain::Instance->ApplicationCustomPath) + sub;
    std::string file;
    // Called for its verdict on the name. The full path it builds isn't used, since StartLoad
    // takes folder and name separately.
    if (!LevelNameRule::LevelFilePath(path, Managed::StringView(entry.Text), MKLevelEditor::IllegalChars,
                                      StorageNames::kLevelExtension, file))
    {
        return false;
    }
    folder = Managed::NewString(path);
    return true;
}

bool MKMainMenu::StartCustomLevel()
{
    MenuEntry* entry = Selected(menuCustomLevels);
    // The placeholder row that stands in for an empty list looks like an entry but has no level
    // behind it.
    if (entry == nullptr || entry->Text == nullptr ||
        Managed::StringView(entry->Text) == Managed::StringView(Managed::NewString(StorageNames::kNoLevelsPlaceholder)))
    {
        return false;
    }
    Managed::String* folder = nullptr;
    if (!CustomLevelFolder(*entry, folder))
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("MKMainMenu: refused custom level name"));
        return false;
    }
    // False marks an ordinary folder on disk; the campaign and special levels pass true for a
    // resource path.
    return StartLoad(folder, entry->Text, false);
}

bool MKMainMenu::StartSpecialLevel()
{
    MenuEntry* entry = Selected(menuSpecialLevels);
    const int32_t selection = menuSpecialLevels->get_CurrentSelection();
    // Relies on Enabled, which Update refreshes while this list is active. The range check guards
    // the fixed name table against a list with more rows than names.
    if (entry == nullptr || !entry->Enabled || selection < 0 || selection >= T::kSpecialCount)
    {
        return false;
    }
    return StartLoad(Managed::NewString(StorageNames::kSpecialPrefix),
                     Managed::NewString(T::kSpecialLevelNames[selection]), true);
}

// Steps to the neighbouring level list and records it as the current one. Callers make sure that
// no menu transition is running.
void MKMainMenu::MoveRing(bool forward)
{
    // The position in this array is the meaning of menuLastActive: 0 campaign, 1 special, 2
    // custom. The hints in Update follow the same order.
    MenuSystem** lists[] = {&SPCampaignMenu, &menuSpecialLevels, &menuCustomLevels};
    if (menuLastActive < 0 || menuLastActive > 2)
    {
        return;
    }
    // Adding 2 modulo 3 is one step back without going negative: from 0 it gives 2, and from 1 it
    // gives 0. Forward from 2 wraps to 0.
    const int32_t to = (menuLastActive + (forward ? 1 : 2)) % 3;
    MKMain::StartMenuTransition(*lists[menuLastActive], *lists[to]);
    menuLastActive = to;
}

// Puts the shared state back to its starting values, since static members outlive a single menu
// object. Until the campaign lists are built again, StartCampaignLevel refuses to start anything.
void MKMainMenu::ResetStatics()
{
    customLevelsUpdated = false;
    SetSpecialRules = false;
    menuLastActive = 0;
    // Rows count from 0, so -1 can't be mistaken for a real selection.
    PendingCampaignSelection = -1;
    SPCampaignShadowList = nullptr;
    SPCampaignCostList = nullptr;
    SPCampaignLevelList = nullptr;
    NotifySpecialLevelUnlock = false;
    NotifyUsedAimingTools = false;
    LevelOfTheWeek = nullptr;
    IsLevelOfTheWeek = false;
    currentMenuNumber = -1;
}
} // namespace Game
