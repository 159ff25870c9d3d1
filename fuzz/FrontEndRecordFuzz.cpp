// The options and versus set-up screens over stored options and progress with any values (aspect
// ratio and resolution indices, key codes, volumes, profanity, flick direction, power-up settings),
// as the records' reader may hand them over: set-up, a frame of each page with a key pressed and a
// draw. Every drop-down box keeps a selection among its choices, every binding names a key, the
// key page's wait stays within its buttons and every power-up setting reads within 0 to 3.
#include "FuzzInput.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/DropDownBox.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <cstdint>
#include <cstdlib>

namespace
{
using Game::MKMain;

// The keys the two screens read, and one that neither does.
constexpr int32_t kKeys[] = {27, 309, 310, 281, 271, 100, 32};

// An empty box passes whatever its selection is, as it has no valid index. With three choices, 0
// to 2 pass while -1 and 3 fail.
bool BoxHoldsItsChoice(Game::DropDownBox* box)
{
    const int32_t selected = box->get_CurrentSelection();
    return box->Count() == 0 || (selected >= 0 && selected < box->Count());
}

// The byte is reduced modulo the seven keys, so 9 picks index 2, key 310. The key stays down until
// Release is called.
void Press(FuzzInput& in)
{
    ::InputManager& input = *GetInputManager();
    const int32_t key = kKeys[in.Read(1) % std::size(kKeys)];
    input.SetKeyState(key, true);
}

// Lifts all the keys rather than the one pressed, so the caller needn't remember which it was.
// Ending the input frame afterwards separates this press from the next screen's.
void Release()
{
    ::InputManager& input = *GetInputManager();
    for (int32_t key : kKeys)
    {
        input.SetKeyState(key, false);
    }
    input.InputEndFrame();
}

// Checks the boxes and bindings twice, once after the screen is built and once after a frame has
// run, so a failure shows which stage let a bad value through. The records it stores in MKMain
// stay there for CheckVersus.
void CheckOptions(FuzzInput& in)
{
    Game::PlayerOptionsInfo* options = Game::PlayerOptionsInfo::New();
    options->FullScreen = (in.Read(1) & 1) != 0;
    options->Resolution = Game::Point(int32_t(in.Read(4)), int32_t(in.Read(4)));
    // The offset brings negative sensitivities into play: a stored 0 becomes -1000.
    options->MouseSensitivity = float(int32_t(in.Read(2))) - 1000.0f;
    options->set_CustomCritters((in.Read(1) & 1) != 0);
    for (int32_t j = 0; j < Game::PlayerOptionsInfo::kActionCount; ++j)
    {
        // Any 32-bit value may go in as a key code. What GetKey returns once the screen is built
        // must still have a name.
        options->SetKey(j, static_cast<VorlaEngine::KeyCode>(int32_t(in.Read(4))));
    }
    MKMain::PlayerOptions = options;
    Game::PlayerStoredInfo* info = Game::PlayerStoredInfo::New();
    info->VolumeSoundFX = int32_t(in.Read(4));
    info->VolumeMusic = int32_t(in.Read(4));
    info->VolumeVoice = int32_t(in.Read(4));
    info->Profanity = int32_t(in.Read(4));
    info->Invert = int32_t(in.Read(4));
    MKMain::PlayerInfo = info;

    Game::MKOptionsPC* screen = Game::MKOptionsPC::New();
    // The pointers are collected once and used for both rounds of checks, so the second round
    // looks at the same boxes after the frame.
    Game::DropDownBox* boxes[] = {
        screen->dropAspectRatio,      screen->dropWindowed,        screen->dropCustomCritters,
        screen->dropProfanity,        screen->dropFlick,           (*screen->dropResolution)[0],
        (*screen->dropResolution)[1], (*screen->dropResolution)[2]};
    for (Game::DropDownBox* box : boxes)
    {
        if (!BoxHoldsItsChoice(box))
        {
            std::abort();
        }
    }
    for (int32_t j = 0; j < Game::PlayerOptionsInfo::kActionCount; ++j)
    {
        if (KeyToString(int32_t(options->GetKey(j))).empty())
        {
            std::abort();
        }
    }

    const bool keyPage = (in.Read(1) & 1) != 0;
    // Exactly one of the two menus is active, so the frame runs either the options page or the key
    // page.
    screen->menuOptions->set_Active(!keyPage);
    screen->decoyMenu->set_Active(keyPage);
    // A wait as a key button starts it: the binding's key kept to give back.
    screen->readingKeys = int32_t(in.Read(1) % 9) - 1;
    // The row ranges from -1 to 7 here, so GetKey is also asked for index -1 and has to cope with
    // it.
    screen->oldKey = options->GetKey(screen->readingKeys);
    // The remainder keeps the code within 0 to 599; a stored 1000 becomes 400.
    Game::GUIWrapper::LastKeyPressed = static_cast<VorlaEngine::KeyCode>(int32_t(in.Read(2)) % 600);
    // The key must go down before Update for the frame to see it, and it is released only after
    // Draw.
    Press(in);
    screen->Update();
    screen->Draw();
    Release();
    // -1 is a legal result, and any other value must be a row below kRemapRows.
    if (screen->readingKeys < -1 || screen->readingKeys >= Game::MKOptionsPC::kRemapRows)
    {
        std::abort();
    }
    // The frame can change a binding through the pending key wait, so the names are checked again.
    for (int32_t j = 0; j < Game::PlayerOptionsInfo::kActionCount; ++j)
    {
        if (KeyToString(int32_t(options->GetKey(j))).empty())
        {
            std::abort();
        }
    }
    for (Game::DropDownBox* box : boxes)
    {
        if (!BoxHoldsItsChoice(box))
        {
            std::abort();
        }
    }
}

// Must run after CheckOptions, which puts the player record used here into MKMain. The power-up
// settings are overwritten before the screen is created, so its set-up meets the arbitrary values.
void CheckVersus(FuzzInput& in)
{
    Game::PlayerStoredInfo* info = MKMain::PlayerInfo;
    for (int32_t r = 0; r < info->MP_Powerups->Length(); ++r)
    {
        (*info->MP_Powerups)[r] = int32_t(in.Read(4));
    }
    // The screen has to be created before the list array is filled: the array copies static
    // pointers, and the entry point has reset two of them to null.
    Game::MKMultiplayerMenu* screen = Game::MKMultiplayerMenu::New();
    Game::MenuSystem* lists[] = {Game::MKMultiplayerMenu::menuMultiplayer, Game::MKMultiplayerMenu::menuPowerups,
                                 Game::MKMultiplayerMenu::menuOfficialLevels,
                                 Game::MKMultiplayerMenu::menuCustomLevels};
    const int32_t current = int32_t(in.Read(1) % std::size(lists));
    for (int32_t i = 0; i < int32_t(std::size(lists)); ++i)
    {
        // Leaves one list active, so that each input exercises a single page.
        lists[i]->set_Active(i == current);
    }
    // The selection runs from 0 to 8 regardless of how many entries the chosen list has, so it may
    // lie past the end.
    lists[current]->set_CurrentSelection(int32_t(in.Read(1) % 9));
    // The source covers -1 to 2 and the level below -2 to 9, so negative indices are tried as
    // well. A level byte of 13 gives 13 % 12 - 2 = -1.
    Game::MKMultiplayerMenu::selectedSource = int32_t(in.Read(1) % 4) - 1;
    Game::MKMultiplayerMenu::selectedLevel = int32_t(in.Read(1) % 12) - 2;
    Game::MKMultiplayerMenu::bTimerNotScore = (in.Read(1) & 1) != 0;
    Press(in);
    screen->Update();
    screen->Draw();
    Release();
    for (int32_t r = 0; r < Game::MKMultiplayerMenu::kPowerupRows; ++r)
    {
        // The stored settings were arbitrary 32-bit values, so this tests that PowerupValue brings
        // each row into range when read.
        const int32_t value = Game::MKMultiplayerMenu::PowerupValue(r);
        if (value < 0 || value > 3)
        {
            std::abort();
        }
    }
    // These three start at 0 for each input, so a value out of range here was produced while
    // handling this input.
    if (Game::MKMultiplayerMenu::ScoreSelection < 0 || Game::MKMultiplayerMenu::ScoreSelection > 3 ||
        Game::MKMultiplayerMenu::TimerSelection < 0 || Game::MKMultiplayerMenu::TimerSelection > 2 ||
        Game::MKMultiplayerMenu::SpeedSelection < 0 || Game::MKMultiplayerMenu::SpeedSelection > 2)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    const char* argv[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, argv))
    {
        return 1;
    }
    StartEngineClasses();
    ResolveManagerClassIDs();
    // Press and Release dereference the input manager without a null check, so it must be in its
    // slot before the first input runs.
    SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
    MKMain::IsOnPC = true;
    MKMain::GT = 1.0f;
    MKMain::SCREENAREA = VorlaEngine::Rect(0.0f, 0.0f, 1280.0f, 720.0f);
    // The title area leaves a margin of five percent on each side: 64 of 1280 and 36 of 720, which
    // leaves 1152 by 648.
    MKMain::TITLESAFEAREA = VorlaEngine::Rect(64.0f, 36.0f, 1152.0f, 648.0f);
    // No shell instance: the storage handler has no folder, so leaving a page saves nothing.
    MKMain::isWebPlayer = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // Statics outlive a single input. Resetting them keeps a run from depending on the one before,
    // which a crash needs to be reproducible from its input alone, and drops pointers to the
    // previous screens' objects.
    Game::MKHUD::MessageList = nullptr;
    Game::DropDownBox::OpenBox = nullptr;
    Game::MKMultiplayerMenu::menuOfficialLevels = nullptr;
    Game::MKMultiplayerMenu::menuCustomLevels = nullptr;
    Game::MKMultiplayerMenu::msgPlayer1Name = nullptr;
    Game::MKMultiplayerMenu::msgPlayer2Name = nullptr;
    Game::MKMultiplayerMenu::ScoreSelection = 0;
    Game::MKMultiplayerMenu::TimerSelection = 0;
    Game::MKMultiplayerMenu::SpeedSelection = 0;
    CheckOptions(in);
    CheckVersus(in);
    return 0;
}
