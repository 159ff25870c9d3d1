/*
 * Runs the shell one frame at a time through Update, which refreshes the shared inputs, paints the
 * background layers with Draw, and then lets Dispatch run the screen that belongs to GameState.
 * GameState is read anew at each step, so a change made by one step is acted on by the later steps
 * of the same frame. During Setup a second machine, LoadState, leads from the storage request
 * through the bulk load and the record migration to the main menu, while LogoStage counts beside
 * it. Changes of state go through set_GameState, which also refreshes messages, result texts and
 * input. Menu slides are only started here, by setting flags and offsets on the two menus.
 */
#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MKMainSupport.h"
#include "Game/SpriteBatch/Shell/Menus/DropDownBox.h"
#include "Game/SpriteBatch/Shell/Menus/MKAchievements.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Game/SpriteBatch/Shell/MouseAxes.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Cursor.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

// The shell's frame driver: the chores of every frame, the dispatch to the current state's screen,
// the start-up load states with the records' migration, the logo timing and the small operations
// that change the state or slide the menus.
namespace Game
{
namespace
{
using ShellSupport::kRandomPoolSize;
using ShellSupport::NewValueArray;

// A record from before the special levels' scores existed stores one of these.
constexpr const char* kDefaultScoreText = "--";
constexpr const char* kOldDefaultScoreText = "0";

float DeltaTime()
{
    return VorlaEngine::Time::get_deltaTime();
}

bool ButtonShown(const MenuButton* button)
{
    return button != nullptr && button->get_Visible();
}

// The stored values come from the player's files, so each is kept inside its control's range.
void ShowStoredValue(ScrollBar* bar, int32_t value)
{
    if (bar != nullptr)
    {
        // std::clamp is undefined when the lower bound exceeds the upper, so the upper is raised
        // to at least the minimum. With a range of 0 to 10, a stored 25 shows as 10.
        bar->set_CurrentValue(std::clamp(value, bar->MinValue, std::max(bar->MinValue, bar->MaxValue)));
    }
}

void ShowStoredChoice(DropDownBox* box, int32_t value)
{
    // An empty box is skipped, since its highest index would be -1 and the clamp would have
    // crossed bounds.
    if (box != nullptr && box->Count() > 0)
    {
        box->set_CurrentSelection(std::clamp(value, 0, box->Count() - 1));
    }
}

// The options screen's controls show the loaded records; there is nothing to show before the
// bulk load has made the screen.
void ShowStoredSettings(MKOptionsPC* screen, const PlayerOptionsInfo& options, const PlayerStoredInfo& info)
{
    if (screen == nullptr)
    {
        return;
    }
    // A stored NaN would pass through a clamp unchanged, and converting it to int is undefined, so
    // any non-finite value becomes 0 first.
    const float sensitivity = std::isfinite(options.MouseSensitivity) ? options.MouseSensitivity : 0.0f;
    // The wide clamp keeps the conversion to int within range, and ShowStoredValue then narrows
    // the number to the bar's own limits. The fraction is dropped: 7.9 shows as 7.
    ShowStoredValue(screen->barMouse, int32_t(std::clamp(sensitivity, -1e6f, 1e6f)));
    ShowStoredValue(screen->barSFX, info.VolumeSoundFX);
    ShowStoredValue(screen->barMusic, info.VolumeMusic);
    ShowStoredValue(screen->barVoice, info.VolumeVoice);
    ShowStoredChoice(screen->dropProfanity, info.Profanity);
    ShowStoredChoice(screen->dropFlick, info.Invert);
}

// Each screen has three small hooks for the table below. The exists hook guards the other two,
// which use the screen's pointer without a test; RunScreen therefore asks it first.
bool MainMenuExists()
{
    return MKMain::MKMainMenu != nullptr;
}

void MainMenuUpdate()
{
    MKMain::MKMainMenu->Update();
}

void MainMenuDraw()
{
    MKMain::MKMainMenu->Draw();
}

bool AchievementsExists()
{
    return MKMain::MKAchieve != nullptr;
}

void AchievementsUpdate()
{
    MKMain::MKAchieve->Update();
}

void AchievementsDraw()
{
    MKMain::MKAchieve->Draw();
}

bool MultiplayerMenuExists()
{
    return MKMain::MKMultiplayerMenu != nullptr;
}

void MultiplayerMenuUpdate()
{
    MKMain::MKMultiplayerMenu->Update();
}

void MultiplayerMenuDraw()
{
    MKMain::MKMultiplayerMenu->Draw();
}

bool LevelEditorExists()
{
    return MKMain::MKLevelEditor != nullptr;
}

void LevelEditorUpdate()
{
    MKMain::MKLevelEditor->Update();
}

void LevelEditorDraw()
{
    MKMain::MKLevelEditor->Draw();
}

bool OptionsExists()
{
    return MKMain::MKOptions != nullptr;
}

void OptionsUpdate()
{
    MKMain::MKOptions->Update();
}

void OptionsDraw()
{
    MKMain::MKOptions->Draw();
}

// The screens of the menu states, in dispatch order. A state whose screen does not exist is skipped.
ScreenEntry g_ScreenEntries[] = {
    {GameState::MainMenu, &MainMenuExists, &MainMenuUpdate, &MainMenuDraw},
    {GameState::Achievements, &AchievementsExists, &AchievementsUpdate, &AchievementsDraw},
    {GameState::MultiplayerMenu, &MultiplayerMenuExists, &MultiplayerMenuUpdate, &MultiplayerMenuDraw},
    {GameState::Options, &OptionsExists, &OptionsUpdate, &OptionsDraw},
    {GameState::LevelEditor, &LevelEditorExists, &LevelEditorUpdate, &LevelEditorDraw},
};

// A state's dispatch with a missing hook does nothing, so a half-built screen stays harmless.
void RunScreen(const ScreenEntry& entry)
{
    // GameState is read afresh for each entry. If the main menu's update switches to Options, that
    // later entry still runs in this frame, while a switch from Options back to the main menu
    // waits for the next.
    if (MKMain::GameState != entry.state || entry.exists == nullptr || !entry.exists())
    {
        return;
    }
    if (entry.update != nullptr)
    {
        entry.update();
    }
    // The draw follows without a second look at the state, so a screen that has just left its
    // state is still drawn once more.
    if (entry.draw != nullptr)
    {
        entry.draw();
    }
}

// LevelTransition counts as play, so the in-game screen keeps running between levels and Dispatch
// does not drop the current level.
bool InPlayState(GameState state)
{
    return state == GameState::Ingame || state == GameState::Preview || state == GameState::LevelTransition;
}

// Grows a list to `length` entries with `filler`; a null list is left for the caller.
template <class T>
void PadList(Managed::List<T>* list, int32_t length, const T& filler)
{
    // Existing entries are kept and only the missing ones added. A list that is long enough
    // already is left unchanged.
    while (list != nullptr && list->Count() < length)
    {
        list->Add(filler);
    }
}
} // namespace

// Hands out the live table and not a copy, so a hook replaced through the pointer takes effect at
// the next Dispatch.
ScreenEntry* MKMain::ScreenEntries(int32_t& count)
{
    count = int32_t(std::size(g_ScreenEntries));
    return g_ScreenEntries;
}

// Changes the state along with what depends on it: passing messages are told to reset, the best
// results are turned into text again, and the input states are stored. Writing GameState directly
// would skip all of this.
void MKMain::set_GameState(Game::GameState value)
{
    GameState = value;
    Managed::List<Message*>* messages = MKHUD::MessageList;
    if (messages != nullptr && messages->Count() > 0)
    {
        for (int32_t i = 0; i < messages->Count(); ++i)
        {
            Message* message = (*messages)[i];
            // Persistent messages outlive the change of state, and hidden ones need no reset.
            if (message != nullptr && !message->Persistent && message->Visible)
            {
                message->ResetVisibility = true;
            }
        }
    }
    if (strPlayerBestResults == nullptr)
    {
        strPlayerBestResults = Managed::NewList<Managed::String*>();
    }
    // Cleared first, so the texts match the results index by index; without this every change of
    // state would append another full set. With no results list, the texts stay empty.
    strPlayerBestResults->Clear();
    for (int32_t i = 0; PlayerBestResults != nullptr && i < PlayerBestResults->Count(); ++i)
    {
        strPlayerBestResults->Add(Managed::NewString(std::to_string((*PlayerBestResults)[i])));
    }
    Game::InputManager::StoreInputStates();
}

void MKMain::StartMenuTransition(Game::MenuSystem*& oldSystem, Game::MenuSystem*& newSystem, Game::GameState state)
{
    // The two-menu overload clears bAssignNewGameState, so it has to run before the flag is set
    // below.
    StartMenuTransition(oldSystem, newSystem);
    TransitionState = state;
    bAssignNewGameState = true;
}

// Slides a menu in with none going out. A null menu is accepted and changes nothing, so the
// start-up code can pass a main menu that may not exist.
void MKMain::StartMenuTransition(Game::MenuSystem*& newSystem)
{
    if (newSystem == nullptr)
    {
        return;
    }
    // Adding OffsetX back to this offset gives a point 16 past the right edge of the screen: with
    // an edge at 1280 and an OffsetX of 400 the offset is 896, and 896 + 400 = 1296.
    newSystem->TransitionOffset.x = SCREENAREA.x() + SCREENAREA.width() - newSystem->OffsetX + 16.0f;
    newSystem->set_Active(true);
    newSystem->TransitionOut = false;
    newSystem->TransitionIn = true;
    // Nothing slides out, so the slide-in starts at once.
    bMenuTransitionIn = true;
    MenuTransitioning = true;
    bAssignNewGameState = false;
}

// Both menus must exist, as neither is tested. Unlike the overload for one menu, this one leaves
// bMenuTransitionIn as it is, because here a menu has to slide out as well.
void MKMain::StartMenuTransition(Game::MenuSystem*& oldSystem, Game::MenuSystem*& newSystem)
{
    oldSystem->TransitionOut = true;
    oldSystem->TransitionIn = false;
    newSystem->TransitionOffset.x = SCREENAREA.xMax() - newSystem->OffsetX + 16.0f;
    newSystem->set_Active(true);
    newSystem->TransitionOut = false;
    newSystem->TransitionIn = true;
    MenuTransitioning = true;
    bAssignNewGameState = false;
}

void MKMain::BeginSpritebatch(Game::SpriteSortMode mode, VorlaEngine::Material* mat)
{
    SpriteBatch->Begin(mode, mat);
}

// The percent is a fraction: from 10 to 30 at 0.25 gives 15. It is not clamped, so 1.5 runs on
// past the end to 40.
float MKMain::FindPointBetweenValues(float init, float final, float percent)
{
    return init - (init - final) * percent;
}

// Cuts towards zero and does not round down, so -2.7 becomes -2.
VorlaEngine::Vector2 MKMain::MakeInt(VorlaEngine::Vector2 vec)
{
    return VorlaEngine::Vector2(std::trunc(vec.x), std::trunc(vec.y));
}

void MKMain::SetupTextureInheritence()
{
    if (texStorm == nullptr || texDebug == nullptr)
    {
        return;
    }
    // Only the positions both arrays have are copied. Further entries of texStorm keep their
    // pictures. The pointers are copied, not the pictures, so both arrays then share them.
    const int32_t n = std::min(texStorm->Length(), texDebug->Length());
    for (int32_t i = 0; i < n; ++i)
    {
        (*texStorm)[i] = (*texDebug)[i];
    }
}

namespace
{
// The entries of the shared set that hold the critter pictures, in the order of the two critter arrays.
constexpr int32_t kCritterEntries[] = {5, 30, 31, 32, 35, 36, 37};
constexpr int32_t kCritterCount = static_cast<int32_t>(std::size(kCritterEntries));
// One more than the highest index in kCritterEntries, which is 37. A higher entry added there must
// raise this as well, because the length test below is what keeps the reads in range.
constexpr int32_t kCritterSetLength = 38;
} // namespace

// Switches the critter pictures by overwriting their entries in the shared set, so every user of
// texDebug sees the change. The default pictures are put aside on the first usable call, to be
// restored when the custom art is turned off.
void MKMain::SetCustomCritterArt(bool enabled)
{
    // Static, so the warning is logged once and not at every attempt.
    static bool warned = false;
    const bool usable = texDebug != nullptr && texDebug->Length() >= kCritterSetLength &&
                        texDefaultCritters != nullptr && texDefaultCritters->Length() >= kCritterCount &&
                        texCustomCritters != nullptr && texCustomCritters->Length() >= kCritterCount;
    if (!usable)
    {
        if (!warned)
        {
            warned = true;
            VorlaEngine::Debug::LogWarning(
                Managed::NewString("MKMain: the critter picture sets are too short to swap the critter art"));
        }
        return;
    }
    // An empty first slot means the defaults have not been saved. They must be saved before the
    // first swap, and only then, or custom pictures would be stored as the defaults.
    if ((*texDefaultCritters)[0] == nullptr)
    {
        for (int32_t i = 0; i < kCritterCount; ++i)
        {
            (*texDefaultCritters)[i] = (*texDebug)[kCritterEntries[i]];
        }
    }
    // Without the custom picture nothing is swapped, in either direction, though the defaults have
    // been saved by now.
    if (texCustomCritter == nullptr)
    {
        return;
    }
    Managed::ArrayOf<VorlaEngine::Texture2D*>* source = enabled ? texCustomCritters : texDefaultCritters;
    for (int32_t i = 0; i < kCritterCount; ++i)
    {
        (*texDebug)[kCritterEntries[i]] = (*source)[i];
    }
}

void MKMain::BeginSpritebatch()
{
    SpriteBatch->Begin();
}

void MKMain::BeginSpritebatch(Game::SpriteSortMode mode)
{
    SpriteBatch->Begin(mode);
}

// Chooses a new grain picture, flip and strength each time 0.07 of scaled time has passed. What is
// left over is dropped, so one call makes at most one change, however long the frame was.
void MKMain::AdvanceGrain(float gameDelta)
{
    fGrainTimer += gameDelta;
    if (fGrainTimer < 0.07f)
    {
        return;
    }
    fGrainTimer = 0.0f;
    const int32_t frames = texGrain != nullptr ? texGrain->Length() : 0;
    // The loop draws until the picture differs from the current one. With a single frame that
    // could never happen, so this test is what lets it end.
    if (frames > 1)
    {
        int32_t next = iActiveGrainImage;
        while (next == iActiveGrainImage)
        {
            next = VorlaEngine::Random::Range(0, frames);
        }
        iActiveGrainImage = next;
    }
    iActiveGrainEffect = VorlaEngine::Random::Range(0, GrainEffect != nullptr ? GrainEffect->Length() : 1);
    // Gives an opacity between about 0.50 and 0.63.
    fGrainTransparency = float(VorlaEngine::Random::Range(128, 160)) / 255.0f;
}

// Draws the current grain picture and the fixed overlay at the same strength, over everything in
// the batches before it. In play and preview the batch is opened and closed with nothing in it.
void MKMain::DrawGrainOverlay()
{
    if (Game::XNAGame::get_IsMobile() || SpriteBatch == nullptr)
    {
        return;
    }
    BeginSpritebatch();
    if (GameState != Game::GameState::Ingame && GameState != Game::GameState::Preview)
    {
        const VorlaEngine::Color w(1.0f, 1.0f, 1.0f, fGrainTransparency);
        const int32_t frames = texGrain != nullptr ? texGrain->Length() : 0;
        // An index outside the set, or a missing set, gives no picture; the overlay is still
        // drawn.
        VorlaEngine::Texture2D* frame =
            iActiveGrainImage >= 0 && iActiveGrainImage < frames ? (*texGrain)[iActiveGrainImage] : nullptr;
        if (frame != nullptr)
        {
            const int32_t effects =
                GrainEffect != nullptr && iActiveGrainEffect >= 0 && iActiveGrainEffect < GrainEffect->Length()
                    ? (*GrainEffect)[iActiveGrainEffect]
                    : 0;
            SpriteBatch->Draw(frame, SCREENAREA, static_cast<Game::SpriteBatch2*>(nullptr), w, 0.0f,
                              VorlaEngine::Vector2(0.0f, 0.0f), static_cast<Game::SpriteEffects>(effects), 0.0f);
        }
        if (texGrainOverlay != nullptr)
        {
            SpriteBatch->Draw(texGrainOverlay, SCREENAREA, w);
        }
    }
    SpriteBatch->End();
}

// Brings the loaded records up to the lengths and defaults the rest of the game reads, and hands
// them to the shell's fields and controls. It needs PlayerInfo to be set. UpdateLoadState runs it
// once, when the bulk load is done; a second run would add the saved critters to the total again.
void MKMain::MigrateRecords()
{
    UpdateCustomLevels();
    PlayerStoredInfo* info = PlayerInfo;
    Game::MKMainMenu::NotifySpecialLevelUnlock = info->Notice_AchievemintFirstTime;
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    const int32_t unlockedLength = info->SpecialUnlocked != nullptr ? info->SpecialUnlocked->Length() : 0;
    if (unlockedLength < PlayerStoredInfo::kSpecialLevelCount)
    {
        // A managed array cannot grow, so a longer one takes its place and the old flags are
        // copied over by index.
        auto* grown = NewValueArray<bool>(corlib.boolean, PlayerStoredInfo::kSpecialLevelCount);
        for (int32_t i = 0; i < unlockedLength; ++i)
        {
            (*grown)[i] = (*info->SpecialUnlocked)[i];
        }
        info->SpecialUnlocked = grown;
    }
    if (PlayerOptions == nullptr)
    {
        PlayerOptions = PlayerOptionsInfo::New();
    }
    if (PlayerOptions->MouseSensitivity > 8.0f)
    {
        PlayerOptions->MouseSensitivity = 8.0f;
    }
    ShowStoredSettings(MKOptions, *PlayerOptions, *info);
    if (!isWebPlayer)
    {
        PlayerOptions = StorageHandler::LoadPlayerOptions();
        // The record has just been replaced by the one from storage, so the upper limit has to be
        // applied again; the first cap touched the old record only.
        if (PlayerOptions->MouseSensitivity > 8.0f)
        {
            PlayerOptions->MouseSensitivity = 8.0f;
        }
    }
    // The lists have to be created here, because PadList leaves a null list alone and the code
    // below indexes them straight away.
    if (info->PlayerBestResults == nullptr)
    {
        info->PlayerBestResults = Managed::NewList<int32_t>();
    }
    if (info->SpecialScores == nullptr)
    {
        info->SpecialScores = Managed::NewList<Managed::String*>();
    }
    // Every short list is padded before any index is read, not only empty ones.
    const int32_t campaignLength = SPCampaignList != nullptr ? SPCampaignList->Count() : 0;
    // At least 60 results, or one for each campaign level when there are more: a campaign of 72
    // levels pads to 72.
    PadList<int32_t>(info->PlayerBestResults, std::max(60, campaignLength), 0);
    PadList<Managed::String*>(info->SpecialScores, 6, Managed::NewString(kDefaultScoreText));
    Managed::String* secondScore = (*info->SpecialScores)[1];
    const std::string second = secondScore != nullptr ? Managed::ToUtf8(secondScore) : std::string();
    // A score that still holds either default text gets its number and its text reset together, so
    // the two agree. A record padded just above has the default text and comes through here too.
    if (second == kDefaultScoreText || second == kOldDefaultScoreText)
    {
        info->Special_SawsSeconds = 99999;
        (*info->SpecialScores)[1] = Managed::NewString(kDefaultScoreText);
    }
    // The shell and the record share one list from here on, so a result written through either is
    // seen by both.
    PlayerBestResults = info->PlayerBestResults;
    for (int32_t i = 0; i < PlayerBestResults->Count(); ++i)
    {
        set_PlayerCrittersSaved(PlayerCrittersSaved + (*PlayerBestResults)[i]);
    }
    // Padded whether or not the defaults are set: later readers index all eight.
    const int32_t powerups = info->MP_Powerups != nullptr ? info->MP_Powerups->Length() : 0;
    if (powerups < PlayerStoredInfo::kPowerupCount)
    {
        auto* grown = NewValueArray<int32_t>(corlib.int32, PlayerStoredInfo::kPowerupCount);
        for (int32_t i = 0; i < powerups; ++i)
        {
            (*grown)[i] = (*info->MP_Powerups)[i];
        }
        info->MP_Powerups = grown;
    }
    // The defaults are written only once. The flag is set with them, so on later starts the
    // player's own choices are kept. The table has one value for each slot, and its length must
    // follow kPowerupCount.
    if (!info->MP_ChangedSettings)
    {
        info->MP_ChangedSettings = true;
        const int32_t defaults[PlayerStoredInfo::kPowerupCount] = {1, 3, 3, 2, 3, 2, 3, 2};
        for (int32_t i = 0; i < PlayerStoredInfo::kPowerupCount; ++i)
        {
            (*info->MP_Powerups)[i] = defaults[i];
        }
    }
    if (!isWebPlayer)
    {
        ShellSupport::Log("MKMain: loading the illegal characters");
        StorageHandler::LoadIllegalChars();
    }
    if (Audio != nullptr)
    {
        AudioManager::UpdateProfanitySettings();
    }
}

// One frame of the shell. Pointer, storage and audio are refreshed before anything is drawn or
// dispatched, so the screens work with this frame's values.
void MKMain::Update()
{
    // Tops the queue up to its full size at the start of the frame, replacing whatever has been
    // taken from it since.
    while (RandomValQueue->Count() < kRandomPoolSize)
    {
        RandomValQueue->Enqueue(VorlaEngine::Random::get_value());
    }
    isFocused = true;
    UpdatePointer();
    StorageHandler::Update();
    if (Audio != nullptr)
    {
        Audio->Update();
    }
    const float delta = DeltaTime();
    if (GameState == Game::GameState::Setup)
    {
        AdvanceGrain(delta * GT);
        if (LoadState == Game::LoadState::InitialLoad)
        {
            LoadCritterTimer += delta;
            if (LoadCritterTimer >= 0.125f)
            {
                // Eight pictures of 0.125 seconds each make a cycle of about one second. They lie
                // side by side, 64 wide, so picture 3 starts at x 192.
                LoadCritterFrame = (LoadCritterFrame + 1) % 8;
                LoadCritterTimer = 0.0f;
            }
            LoadCritterRect.set_x(float(LoadCritterFrame * 64));
        }
    }
    // Draw has to come before Dispatch, since it paints the background the screens are drawn over.
    // It can also load a level and switch to Ingame, in which case Dispatch already runs the game
    // in this frame.
    Draw();
    Dispatch();
    PollLevelOfTheWeek();
    // Tested again, because Draw or Dispatch may have ended Setup in the meantime.
    if (GameState == Game::GameState::Setup)
    {
        UpdateLoadState(delta);
        UpdateLogoTiming(delta);
    }
}

Game::Point MKMain::PointerOnScreen()
{
    const VorlaEngine::Vector3 mouse = VorlaEngine::Input::get_mousePosition();
    const float s = get_ScreenMatrixMultiplier().x;
    // A scale that is not set yet would divide by zero, so the last known point is returned
    // instead.
    if (s <= 0.0f)
    {
        return MousePoint;
    }
    // The mouse counts upwards from the bottom in device pixels, the result downwards from the top
    // in design pixels. On a screen 1080 high at scale 1.5, a mouse at 300, 780 becomes 200, 200.
    return Point(int32_t(mouse.x / s), int32_t((float(VorlaEngine::Screen::get_height()) - mouse.y) / s));
}

// Works out where the pointer is and whether it shows, then locks or frees the real cursor to
// match. In the menus it shows; in play it shows only when there is something to click, and
// otherwise only while the fluid debugging flag is set.
void MKMain::UpdatePointer()
{
    const float s = get_ScreenMatrixMultiplier().x;
    MousePoint = PointerOnScreen();
    const Game::GameState state = GameState;
    const bool playing = state == Game::GameState::Ingame || state == Game::GameState::Preview;
    bool visible = false;
    if (!playing && state != Game::GameState::Setup && MKIngame != nullptr && !Game::MKIngame::SwitchToNextLevel)
    {
        visible = true;
    }
    else if (playing && Instance != nullptr && MKHUD::CurrentMessageBox != nullptr &&
             MKHUD::CurrentMessageBox->get_Visible() &&
             (float(MousePoint.x) != Instance->vecCenterScreen.x || float(MousePoint.y) != Instance->vecCenterScreen.y))
    {
        visible = true;
    }
    else if (playing && MKIngame != nullptr && MKIngame->msgEverythingDied != nullptr &&
             (MKIngame->msgEverythingDied->Visible ||
              (MKIngame->msgSpecialComplete != nullptr && MKIngame->msgSpecialComplete->Visible)))
    {
        visible = true;
    }
    else if (playing && MKIngame != nullptr && Game::MKIngame::LevelCurrent != nullptr &&
             (ButtonShown(MKIngame->btnNext) || ButtonShown(MKIngame->btnInsufficient)))
    {
        visible = true;
    }
    else
    {
        // Setup ends up here too, as do menus while a switch to the next level is pending.
        visible = FluidManager::Debugging;
    }
    set_IsMouseVisible(visible);
    VorlaEngine::Cursor::set_visible(isMouseVisible);
    if (!VorlaEngine::Application::get_isEditor())
    {
        if (isMouseVisible)
        {
            // The locked pointer starts where the visible one left off, so the lock moves nothing.
            VorlaEngine::Screen::set_lockCursor(false);
            MousePointLocked = MousePoint;
            mousePointLockedRest = VorlaEngine::Vector2(0.0f, 0.0f);
        }
        else
        {
            // The axes count device pixels; the locked pointer moves in design pixels, as the visible
            // one does, and keeps what truncation leaves over for the next frame's motion.
            VorlaEngine::Screen::set_lockCursor(true);
            static Managed::String* const axisX = Managed::InternString(kMouseAxisX);
            static Managed::String* const axisY = Managed::InternString(kMouseAxisY);
            const float perDevicePixel = s > 0.0f ? 1.0f / s : 1.0f;
            mousePointLockedRest.x += VorlaEngine::Input::GetAxis(axisX) * perDevicePixel;
            mousePointLockedRest.y -= VorlaEngine::Input::GetAxis(axisY) * perDevicePixel;
            // Only whole pixels are moved. At scale 1.5, an axis step of 1 is 0.667: the first
            // frame moves nothing, the second reaches 1.333, moves one pixel and keeps 0.333. Slow
            // movement therefore still adds up.
            const int32_t dx = int32_t(mousePointLockedRest.x);
            const int32_t dy = int32_t(mousePointLockedRest.y);
            mousePointLockedRest = mousePointLockedRest - VorlaEngine::Vector2(float(dx), float(dy));
            MousePointLocked = Point(MousePointLocked.x + dx, MousePointLocked.y + dy);
            // Readers of MousePoint get the moved point and need not know whether the cursor is
            // locked.
            MousePoint = MousePointLocked;
        }
    }
    if (state == Game::GameState::Credits || Game::MKHUD::get_ShowControls())
    {
        set_IsMouseVisible(false);
    }
}

// Runs the in-game screen or the matching menu screen, and ends the program when the state asks
// for it. The table is walked in either case, so a game that drops back to a menu during its
// update has that menu run in the same frame.
void MKMain::Dispatch()
{
    if (InPlayState(GameState))
    {
        if (MKIngame != nullptr)
        {
            MKIngame->Update();
            MKIngame->Draw();
        }
    }
    else if (GameState != Game::GameState::LevelEditor)
    {
        // Outside play and the editor no level stays current. The editor is left out because its
        // level must survive the frame.
        Game::MKIngame::LevelCurrent = nullptr;
    }
    for (const ScreenEntry& entry : g_ScreenEntries)
    {
        RunScreen(entry);
    }
    // Checked after the screens, so a menu that chose to exit is obeyed in the same frame. Render
    // targets are released and the song stopped before quitting.
    if (GameState == Game::GameState::Exiting)
    {
        if (MKIngame != nullptr)
        {
            MKIngame->ReleaseRenderTargets();
        }
        if (AudioManager::SongCurrent != nullptr)
        {
            AudioManager::SongCurrent->Stop();
        }
        VorlaEngine::Application::Quit();
    }
}

// Steps the start-up by at most one state a frame: GetPlayer, AcquireStorage, InitialLoad,
// BriefPause, Ready. The timer runs only while the loading message is visible, so the waits below
// count from the moment it appears.
void MKMain::UpdateLoadState(float delta)
{
    if (msgLoading != nullptr && msgLoading->Visible)
    {
        loadingTimer += delta;
    }
    switch (LoadState)
    {
        case Game::LoadState::GetPlayer:
            // Storage is not requested until the logos reach stage 3. A key press sets the stage
            // to 5, which passes this test as well.
            if (LogoStage >= 3)
            {
                StorageHandler::AcquireStorage = true;
                msgLoading->Visible = true;
                ShellSupport::Log("MKMain: storage requested");
                LoadState = Game::LoadState::AcquireStorage;
            }
            break;
        case Game::LoadState::AcquireStorage:
            // Nothing in this switch leaves this state; the step to InitialLoad has to come from
            // the code that serves the storage request.
            break;
        case Game::LoadState::InitialLoad:
            if (loadingTimer >= 1.0f && !startedBulkLoad)
            {
                // Set before the load begins, since a streamed load runs over many frames and this
                // case is entered again in each of them.
                startedBulkLoad = true;
                if (AssetStreamer::Instance != nullptr && AssetStreamer::Instance->UseStreamingAssets)
                {
                    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(BulkLoadAsync().ToObject()));
                }
                else
                {
                    BulkLoad();
                }
            }
            // A separate test and not an else, so a load that finished within the call above can
            // be migrated in the same frame. Migration has to wait for the load, which makes the
            // options screen it fills.
            if (loadingTimer >= 0.5f && finishedBulkLoad)
            {
                MigrateRecords();
                ShellSupport::Log("MKMain: records migrated");
                LoadState = Game::LoadState::BriefPause;
                ShellSupport::Log("MKMain: load state BriefPause");
            }
            break;
        case Game::LoadState::BriefPause:
            fBriefPause += delta * GT;
            if (fBriefPause > 0.5f)
            {
                msgLoading->Visible = false;
                ShellSupport::Log("MKMain: start-up finished");
                LoadState = Game::LoadState::Ready;
                ShellSupport::Log("MKMain: load state Ready");
                if (MKMainMenu != nullptr)
                {
                    // The slide is prepared before the state changes, so the main menu is already
                    // active and at its starting offset when Dispatch first runs it.
                    StartMenuTransition(MKMainMenu->MainMenu);
                }
                set_GameState(Game::GameState::MainMenu);
                ShellSupport::Log("MKMain: game state MainMenu");
            }
            break;
        case Game::LoadState::Ready:
            break;
    }
}

// Counts the logo stages that Draw paints. Any key jumps to 5, which both methods treat as
// finished. Left alone, the stages last 1, 1, 4, 0.66 and 0.66 seconds, about 7.3 in all.
void MKMain::UpdateLogoTiming(float delta)
{
    if (LogoStage > 4)
    {
        return;
    }
    if (VorlaEngine::Input::get_anyKeyDown())
    {
        LogoStage = 5;
        return;
    }
    LogoTimerThreshold = LogoStage <= 1 ? 1.0f : LogoStage == 2 ? 4.0f : 0.66f;
    LogoTimer += delta;
    if (LogoTimer >= LogoTimerThreshold)
    {
        // Starting each stage from zero makes its fade begin at its first value. The surplus time
        // is dropped, and a long frame moves on by one stage only.
        LogoTimer = 0.0f;
        ++LogoStage;
    }
}
} // namespace Game
