// The player's side of a level's end: the automatic end once every saveable critter is out of play,
// the everything-died failure, the end-of-level and restart keys with the reload, and the victory and
// failure buttons with their desktop layout.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/Key.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game
{
using SessionSteps::RulesOf;
using SessionSteps::Shown;

namespace
{

// Messages may be absent, so a null one is skipped; callers can pass whole lists of members
// without testing each.
void SetShown(Message* msg, bool visible)
{
    if (msg != nullptr)
    {
        msg->Visible = visible;
    }
}

void Hide(CommandButton* button)
{
    if (button != nullptr)
    {
        button->set_Visible(false);
    }
}

// A button that does not exist counts as not clicked, so the click handling further down needs no
// null tests of its own.
bool Clicked(const CommandButton* button)
{
    return button != nullptr && button->WasClicked;
}

// Shows the button without losing a click that its update registered in this frame.
void ShowKeepingClick(CommandButton* button)
{
    if (button == nullptr)
    {
        return;
    }
    // The click has to be read before set_Visible and written back after it. The Clicked tests
    // later in the same update would otherwise miss it, because the rows are shown again before
    // clicks are handled.
    const bool clicked = button->WasClicked;
    button->set_Visible(true);
    button->WasClicked = clicked;
}

// Returns the first elevator in list order, or null when the list is null or holds none. Null
// entries are skipped.
Elevator* FirstElevator(const Level* level)
{
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj != nullptr && obj->Kind == LevelObjectKind::Elevator)
        {
            // The cast has no runtime check; it rests entirely on the Kind test just above.
            return reinterpret_cast<Elevator*>(obj);
        }
    }
    return nullptr;
}

// Sends the exit elevator off; false when the level has none.
bool SendElevatorOff(const Level* level, Ruleset* rules)
{
    Elevator* elevator = FirstElevator(level);
    if (elevator == nullptr)
    {
        return false;
    }
    // Nothing is touched until an elevator has been found, so a false result leaves both the level
    // and the rules as they were.
    elevator->set_LevelEnding(true);
    rules->sp_IconFadeTimer = 10.0f;
    return true;
}

void PlayMenuClick()
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndMenuClick);
    }
}

// The transitions are started on the shell's behaviour while Transition itself is no behaviour.
Transition* Transitions();

void StartTransition(Managed::Coroutine routine)
{
    Transitions()->Run(routine);
}

// Creates the shared instance on first use and hands out the same one afterwards. SettleLevel, by
// contrast, only uses an instance that already exists.
Transition* Transitions()
{
    if (Transition::Instance == nullptr)
    {
        Transition::Instance = Transition::New();
    }
    return Transition::Instance;
}

// Gives 0 when the message or its font is absent; a row placed below it then starts 16 pixels
// under the message's top edge.
float TextHeight(const Message* msg)
{
    return msg != nullptr && msg->Font != nullptr ? msg->Font->Measurestring(msg->Text).y : 0.0f;
}

// The row's button stands at x already once laid out; later frames only refresh its visibility.
bool LaidOut(const CommandButton* button, float x)
{
    // Exact float comparison works here because x is recomputed from the same widths and centre on
    // each frame and so comes out identical. When a text or button width or the title-safe centre
    // changes, the values differ and the row is laid out again.
    return button->Position.x == x;
}
} // namespace

// Returns true only in the call that sends the elevator off. AutoLevelEndDelay is both timer and
// marker: it counts up to 1 while nothing is left in play, and -1 means the elevator has already
// been sent.
bool MKIngame::CheckAutomaticLevelEnd(Level* level)
{
    Ruleset* rules = RulesOf(level);
    if (rules == nullptr)
    {
        return false;
    }
    // At least one critter must be saved, as a level with none is left to CheckEverythingDied. The
    // -1 test keeps the timer from starting to count again after the elevator has gone.
    if (rules->get_Tracker_CrittersSaved() >= 1 && !level->SpecialLevel &&
        level->RulesetType != RulesetType::Multiplayer && AutoLevelEndDelay != -1.0f)
    {
        int32_t inPlay = 0;
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            const LevelObject* obj = (*objects)[k];
            // Captured, permanent and dead critters do not hold the level open; a single other
            // critter does.
            if (obj != nullptr && obj->Kind == LevelObjectKind::Critter && !obj->Captured && !obj->Permanent &&
                !obj->CritterDeadCheck)
            {
                ++inPlay;
            }
        }
        if (inPlay == 0)
        {
            // Runs on game time, so MKMain::GT stretches or shortens the delay. With GT at 1 and
            // frames of 0.02 seconds the end comes after about 50 frames. While a critter is in
            // play the timer just keeps its value.
            AutoLevelEndDelay += VorlaEngine::Time::get_deltaTime() * MKMain::GT;
        }
    }
    // The delay is tested first, so the elevator is not touched early. In a level without an
    // elevator the call fails, the delay stays at 1 or more, and the attempt is repeated on the
    // next call.
    if (AutoLevelEndDelay >= 1.0f && SendElevatorOff(level, rules))
    {
        AutoLevelEndDelay = -1.0f;
        return true;
    }
    return false;
}

// Works in two phases. The first shows the failure panel once no living critter remains and sets
// waitForDeadMessage. The second, in a later call, notices that msgFailureQuit has been hidden,
// clears the rest of the panel and requests the level's end through EndLevelCheck.
void MKIngame::CheckEverythingDied(Level* level)
{
    const Ruleset* rules = RulesOf(level);
    // waitForDeadMessage keeps the panel from being raised twice, EndLevelCheck from being raised
    // over a level already ending, and msgResetLevel from being raised during a restart.
    if (rules != nullptr && rules->get_Tracker_CrittersSaved() == 0 &&
        level->RulesetType == RulesetType::Singleplayer && !waitForDeadMessage && !EndLevelCheck &&
        !level->SpecialLevel && !Shown(msgResetLevel))
    {
        deadCheck = 0;
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            const LevelObject* obj = (*objects)[k];
            // This count goes by Dead, whereas the automatic end goes by Captured and
            // CritterDeadCheck. Permanent critters are left out in both.
            if (obj != nullptr && obj->Kind == LevelObjectKind::Critter &&
                !reinterpret_cast<const Critter*>(obj)->Dead && !obj->Permanent)
            {
                ++deadCheck;
            }
        }
        if (deadCheck == 0)
        {
            SetShown(msgEverythingDied, true);
            SetShown(msgFailureRestart, true);
            SetShown(msgFailureQuit, true);
            waitForDeadMessage = true;
        }
    }
    // Hiding msgFailureQuit is the signal that the player has answered. RestartLevel hides it too,
    // but clears waitForDeadMessage as well, so a restart does not end up here as a quit.
    if (waitForDeadMessage && !Shown(msgFailureQuit))
    {
        SetShown(msgFailureRestart, false);
        SetShown(msgEverythingDied, false);
        EndLevelCheck = true;
        waitForDeadMessage = false;
    }
}

// The key must be held for half a second, in a one-player game with at least one critter saved.
// The result is true only when an elevator was actually sent off.
bool MKIngame::CheckEndLevelKey(Level* level)
{
    Ruleset* rules = RulesOf(level);
    if (rules != nullptr && rules->get_NumPlayers() == 1 && rules->get_Tracker_CrittersSaved() >= 1 &&
        VorlaEngine::Input::GetKey(Key::get_EndLevel()))
    {
        // Unscaled time, unlike the automatic end, so the hold lasts equally long whatever the
        // game speed.
        YbuttonTimer += VorlaEngine::Time::get_deltaTime();
        if (YbuttonTimer >= 0.5f)
        {
            // Zeroed before the elevator is sent, so a key that stays down needs another full half
            // second before it acts again.
            YbuttonTimer = 0.0f;
            PlayMenuClick();
            return SendElevatorOff(level, rules);
        }
        return false;
    }
    // Releasing the key, or losing one of the conditions, discards the progress made so far.
    YbuttonTimer = 0.0f;
    return false;
}

// Counts a quarter second of unscaled time with the key down. Once msgResetLevel shows, both the
// counting and the trigger stop, so one restart does not set off another.
void MKIngame::CheckRestartKey(Level* level)
{
    if (VorlaEngine::Input::GetKey(Key::get_Restart()) && !Shown(msgResetLevel))
    {
        RestartTimer += VorlaEngine::Time::get_deltaTime();
    }
    if (RestartTimer >= 0.25f && !Shown(msgResetLevel))
    {
        RestartLevel(level, true);
    }
}

// Shared by the restart key and the failure panel's button. It clears the end panels, shows the
// reset message, schedules the reload when the game state is Ingame, and finally places the HUD's
// reset bar under the message.
void MKIngame::RestartLevel(Level* level, bool fromKey)
{
    if (fromKey)
    {
        RestartTimer = 0.0f;
    }
    waitForDeadMessage = false;
    for (Message* msg :
         {msgFailureQuit, msgFailureRestart, msgEverythingDied, msgSpecialRetry, msgSpecialComplete, msgSpecialQuit})
    {
        SetShown(msg, false);
    }
    Hide(btnRestart);
    Hide(btnQuit);
    if (fromKey)
    {
        Hide(btnMenu);
        Hide(btnNext);
    }
    else
    {
        // Only the button path counts as ending the level voluntarily; SettleLevel demands this
        // flag before it stores a special level's record.
        bVoluntarilyEndedLevel = true;
    }
    MKHUD::ResetTimer = 0.0f;
    // The shell's current session is preferred and this object is the fallback, so the message
    // also appears when the shell has no session set.
    MKIngame* session = MKMain::MKIngame != nullptr ? MKMain::MKIngame : this;
    SetShown(session->msgResetLevel, true);

    if (MKMain::GameState == GameState::Ingame)
    {
        const bool multiplayer = level->RulesetType == RulesetType::Multiplayer;
        const bool customByKey = !multiplayer && !level->SpecialLevel && MKMainMenu::menuLastActive == 2 && fromKey;
        // The fixed text is used only when a custom level is restarted by key; other restarts use
        // the level's own name. Either one has to pass the name rule below.
        Managed::String* name = customByKey ? Managed::NewString(SessionTexts::kRestartCustomLevel) : level->Name;
        // The name came with the level, from outside: it reaches the loader only as a plain name.
        const bool accepted = name != nullptr && LevelNameRule::Accepts(Managed::StringView(name), u"");
        // On refusal nothing is scheduled. The reset message is taken down again, since leaving it
        // up would keep CheckRestartKey and CheckEverythingDied blocked, and a message box tells
        // the player instead.
        if (!accepted)
        {
            SetShown(session->msgResetLevel, false);
            MKHUD::set_CurrentMessageBox(StorageHandler::mboxCantSL_Levels);
            return;
        }
        if (multiplayer)
        {
            // A selected source of 0 means campaign; any other value means custom.
            const LoadLevelType type =
                MKMultiplayerMenu::selectedSource != 0 ? LoadLevelType::Custom : LoadLevelType::Campaign;
            StorageHandler::ScheduleLoadLevel(name, type, true);
        }
        else if (level->SpecialLevel)
        {
            StorageHandler::ScheduleLoadLevel(name, LoadLevelType::Special, false);
        }
        else if (MKMainMenu::menuLastActive != 2)
        {
            StorageHandler::ScheduleLoadLevel(name);
        }
        else
        {
            StorageHandler::ScheduleLoadLevel(name, LoadLevelType::Custom, false);
        }
    }

    const Message* reset = session->msgResetLevel;
    // The position is truncated to whole pixels. A message at (100.7, 50.2) measuring 80 by 20.5
    // gives XMin 100, YMin 70 and ResetWidth 80. The width goes into its own field, not into the
    // rectangle.
    if (reset != nullptr && reset->Font != nullptr)
    {
        const VorlaEngine::Vector2 size = reset->Font->Measurestring(reset->Text);
        MKHUD::rectReset.m_XMin = float(int32_t(reset->Position.x));
        MKHUD::rectReset.m_YMin = float(int32_t(reset->Position.y + size.y));
        MKHUD::rectReset.m_Height = 32.0f;
        MKHUD::ResetWidth = int32_t(size.x);
    }
}

// Lays the row out once on PC, keeps it visible on later frames, then handles clicks. The click
// handling stands outside the PC block and so applies on other platforms too.
void MKIngame::UpdateVictoryButtons(Level* level)
{
    Ruleset* rules = RulesOf(level);
    Message* end = rules != nullptr ? rules->spEndMessage : nullptr;
    // The pointers used below are checked here once; end in particular is dereferenced later with
    // no further test.
    if (!Shown(end) || MKMain::GameState == GameState::Preview || MKMainMenu::menuLastActive == 2 ||
        MKMainMenu::IsLevelOfTheWeek || btnNext == nullptr || btnMenu == nullptr || btnInsufficient == nullptr ||
        msgVictoryNext == nullptr || msgVictoryMenu == nullptr || msgVictoryIns == nullptr)
    {
        return;
    }
    if (MKMain::IsOnPC)
    {
        const float c = MKMain::TITLESAFEAREA.center().x;
        const float h = TextHeight(end);
        if (!IsNextLevelAvailable())
        {
            // Centres button, 16-pixel gap and text as one row. With the centre at 640, a text 200
            // wide and a button 48 wide, x is 640 - 264 / 2 = 508; the text starts at 572 and ends
            // at 772, as far from the centre as the button's left edge.
            const float x = c - (msgVictoryIns->Dimensions.x + float(btnInsufficient->Width) + 16.0f) / 2.0f;
            if (!LaidOut(btnInsufficient, x))
            {
                // Logged once, as the row is laid out, not on every frame the panel shows.
                VorlaEngine::Debug::Log(Managed::NewString(SessionTexts::kDebugInsufficient));
                msgVictoryIns->Position.y = end->Position.y + h + 16.0f;
                btnInsufficient->Position.x = x;
                // Aligns the middles of button and text: a text at y 300 and 40 high with a button
                // 48 high puts the button at 296.
                btnInsufficient->Position.y = msgVictoryIns->Position.y + msgVictoryIns->Dimensions.y / 2.0f -
                                              float(btnInsufficient->Height) / 2.0f;
                msgVictoryIns->Position.x = btnInsufficient->Position.x + float(btnInsufficient->Width) + 16.0f;
                btnInsufficient->set_Visible(true);
                msgVictoryIns->Visible = true;
                // The cursor is moved only on the frame of the layout. Doing it on each frame
                // would take the mouse away from the player.
                InputManager::CenterMouseOnButton(btnInsufficient);
            }
        }
        else
        {
            const float x = c - (msgVictoryNext->Dimensions.x + float(btnNext->Width) + 16.0f) / 2.0f;
            if (!LaidOut(btnNext, x))
            {
                msgVictoryNext->Position.y = end->Position.y + h + 16.0f;
                btnNext->Position.x = x;
                btnNext->Position.y =
                    msgVictoryNext->Position.y + msgVictoryNext->Dimensions.y / 2.0f - float(btnNext->Height) / 2.0f;
                msgVictoryNext->Position.x = btnNext->Position.x + float(btnNext->Width) + 16.0f;
                btnMenu->Position.x = btnNext->Position.x;
                // With the next button at y 296 and both buttons 48 high, the menu button lands at
                // 360, leaving 16 pixels between them.
                btnMenu->Position.y = btnNext->Position.y + 16.0f + float(btnMenu->Height);
                msgVictoryMenu->Position.x = msgVictoryNext->Position.x;
                msgVictoryMenu->Position.y =
                    btnMenu->Position.y + float(btnMenu->Height) / 2.0f - msgVictoryMenu->Dimensions.y / 2.0f;
                btnNext->set_Visible(true);
                btnMenu->set_Visible(true);
                InputManager::CenterMouseOnButton(btnNext);
            }
        }
        // In this branch the message's own visibility decides whether the two buttons are kept up;
        // the layout above does not set it.
        if (msgVictoryNext->Visible)
        {
            ShowKeepingClick(btnNext);
            ShowKeepingClick(btnMenu);
        }
        if (msgVictoryIns->Visible)
        {
            ShowKeepingClick(btnInsufficient);
        }
    }
    // Hiding the end message matters most: the test at the top then returns early, so the row is
    // not laid out or shown again.
    const auto hideRow = [&]
    {
        end->Visible = false;
        Hide(btnInsufficient);
        Hide(btnNext);
        Hide(btnMenu);
    };
    if (Clicked(btnNext))
    {
        hideRow();
        // Going on to the next level needs no transition from here. AdvanceLevelEnd picks the flag
        // up, closes the circle and settles the level.
        EndLevelCheck = true;
    }
    if (Clicked(btnMenu) || Clicked(btnInsufficient))
    {
        hideRow();
        EndLevelCheck = true;
        // Tells SettleLevel that the player is leaving, which makes it schedule a save of the
        // campaign progress.
        QuitLevelFromMenu = true;
        StartTransition(Transitions()->TransitionFull());
    }
}

// One pair of buttons serves two panels, the everything-died failure and the completed special
// level. The panel on screen decides which texts stand beside them.
void MKIngame::UpdateFailureButtons(Level* level)
{
    const bool everythingDied = Shown(msgEverythingDied);
    if ((!everythingDied && !Shown(msgSpecialComplete)) || btnQuit == nullptr || btnRestart == nullptr)
    {
        return;
    }
    Message* quit = everythingDied ? msgFailureQuit : msgSpecialQuit;
    Message* restart = everythingDied ? msgFailureRestart : msgSpecialRetry;
    if (MKMain::IsOnPC && quit != nullptr && restart != nullptr)
    {
        const float c = MKMain::TITLESAFEAREA.center().x;
        // The quit row is placed first, centred like the victory row, and the restart row is
        // derived from it. Changing this order would give the restart button a stale position.
        const float x = c - (quit->Dimensions.x + float(btnQuit->Width) + 16.0f) / 2.0f;
        if (!LaidOut(btnQuit, x))
        {
            btnQuit->Position.x = x;
            btnQuit->Position.y = quit->Position.y + quit->Dimensions.y / 2.0f - float(btnQuit->Height) / 2.0f;
            quit->Position.x = btnQuit->Position.x + float(btnQuit->Width) + 16.0f;
            btnRestart->Position.x = btnQuit->Position.x;
            restart->Position.x = btnRestart->Position.x + float(btnRestart->Width) + 16.0f;
            // Restart stands above quit: with quit at y 400 and a restart button 48 high it goes
            // to 336, which leaves a 16-pixel gap.
            btnRestart->Position.y = btnQuit->Position.y - 16.0f - float(btnRestart->Height);
            restart->Position.y =
                btnRestart->Position.y + float(btnRestart->Height) / 2.0f - restart->Dimensions.y / 2.0f;
            InputManager::CenterMouseOnButton(btnRestart);
        }
        ShowKeepingClick(btnRestart);
        ShowKeepingClick(btnQuit);
    }
    if (Clicked(btnQuit))
    {
        // msgEverythingDied is not in this list; CheckEverythingDied takes it down once it sees
        // msgFailureQuit hidden.
        for (Message* msg : {msgFailureQuit, msgSpecialComplete, msgSpecialQuit, msgSpecialRetry})
        {
            SetShown(msg, false);
        }
        Hide(btnRestart);
        Hide(btnQuit);
        bVoluntarilyEndedLevel = true;
        EndLevelCheck = true;
        MKMainMenu* menu = MKMain::MKMainMenu;
        // The level of the week is tested before menuLastActive, so it returns to the main menu
        // whichever list was last active. A value of 2 leads back to the custom levels, others
        // take the full transition.
        if (MKMainMenu::IsLevelOfTheWeek)
        {
            MKHUD::set_CurrentMessageBox(nullptr);
            QuitLevelFromMenu = true;
            StartTransition(Transitions()->TransitionEndCustomLevel(menu != nullptr ? menu->MainMenu : nullptr));
        }
        else if (MKMainMenu::menuLastActive != 2)
        {
            StartTransition(Transitions()->TransitionFull());
        }
        else
        {
            StartTransition(
                Transitions()->TransitionEndCustomLevel(menu != nullptr ? menu->menuCustomLevels : nullptr));
        }
    }
    else if (Clicked(btnRestart))
    {
        // The special score is checked before RestartLevel schedules the reload.
        if (level->SpecialLevel)
        {
            CheckSpecialLevelScores();
        }
        VorlaEngine::Debug::Log(Managed::NewString(SessionTexts::kDebugRestartButton));
        RestartLevel(level, false);
    }
}

void MKIngame::UpdateEndButtons()
{
    Level* level = LevelCurrent;
    if (level == nullptr)
    {
        return;
    }
    UpdateVictoryButtons(level);
    UpdateFailureButtons(level);
}
} // namespace Game
