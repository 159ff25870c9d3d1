/*
 * Puts a campaign level into play without the menus and reports in one line how the session
 * stands. StartCampaignLevel keeps no state of its own: it looks at the shell's statics on each
 * call and answers Pending until start-up, the transition and a campaign list are all there. It
 * then selects the menu row and runs the same transition as the menu. SummaryLine only reads the
 * statics of the shell and the level in play, so it can be called at any time, even with no level
 * loaded.
 */
#include "Game/SpriteBatch/Shell/ScriptedSession.h"

#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

#include <string_view>

namespace Game::ScriptedSession
{
namespace
{
// The logo stage past the last logo, where a key during the logos leaves it.
constexpr int32_t kLogosSkipped = 5;

// The switch has no default case, so a value outside the listed states falls through to "Unknown".
const char* StateName(GameState state)
{
    switch (state)
    {
        case GameState::Setup:
            return "Setup";
        case GameState::MainMenu:
            return "MainMenu";
        case GameState::LevelEditor:
            return "LevelEditor";
        case GameState::Preview:
            return "Preview";
        case GameState::Ingame:
            return "Ingame";
        case GameState::Exiting:
            return "Exiting";
        case GameState::MultiplayerMenu:
            return "MultiplayerMenu";
        case GameState::Options:
            return "Options";
        case GameState::Credits:
            return "Credits";
        case GameState::Achievements:
            return "Achievements";
        case GameState::LevelTransition:
            return "LevelTransition";
    }
    return "Unknown";
}

// Level names come from level files: a quote or a control character would break the line.
std::string Printable(std::string_view name)
{
    std::string kept;
    for (const char c : name)
    {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
        // count as below 0x20 and turn into a space. A name like The "Pit" comes out as The 'Pit'.
        kept += c == '"' ? '\'' : (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    }
    return kept;
}

// The campaign list the shell reads from its name list, else the main menu's copy of it.
bool CampaignEntry(int32_t index, int32_t& count, Managed::String*& entry)
{
    // True means that a list exists, not that the index is in it: past the end the entry is null
    // while count is still filled in for the caller's message. An empty shadow list counts as not
    // ready, whereas an empty LevelList counts as a list of 0.
    if (Campaign::Instance != nullptr && Campaign::Instance->LevelList != nullptr)
    {
        count = Campaign::Instance->LevelList->Length();
        entry = index < count ? (*Campaign::Instance->LevelList)[index] : nullptr;
        return true;
    }
    if (MKMainMenu::SPCampaignShadowList != nullptr && MKMainMenu::SPCampaignShadowList->Count() > 0)
    {
        count = MKMainMenu::SPCampaignShadowList->Count();
        entry = index < count ? (*MKMainMenu::SPCampaignShadowList)[index] : nullptr;
        return true;
    }
    return false;
}
} // namespace

StartResult StartCampaignLevel(int32_t number, std::string& message)
{
    if (number < 1)
    {
        message = "the level number counts from 1";
        return StartResult::Refused;
    }
    // As a key during the logos does: start-up goes straight on to the storage request.
    if (MKMain::Instance != nullptr && MKMain::Instance->LogoStage < kLogosSkipped)
    {
        MKMain::Instance->LogoStage = kLogosSkipped;
    }
    // None of these is an error, so the caller gets Pending and no message. Starting during a
    // running transition would put two level switches on top of each other.
    if (MKMain::LoadState != LoadState::Ready || Transition::Instance == nullptr || Transition::IsTransitioning)
    {
        return StartResult::Pending;
    }
    int32_t count = 0;
    Managed::String* entry = nullptr;
    if (!CampaignEntry(number - 1, count, entry))
    {
        return StartResult::Pending;
    }
    // With 40 levels, number 41 asks for index 40, gets a null entry and is refused with the count
    // in the message.
    if (number > count || entry == nullptr)
    {
        message = "the campaign has " + std::to_string(count) + " levels";
        return StartResult::Refused;
    }
    // The level's end reads the campaign row it was started from for its stage, its best result and
    // the next level, as when the row is chosen in the list.
    MKMainMenu::menuLastActive = 0;
    MKMainMenu::IsLevelOfTheWeek = false;
    if (MKMain::MKMainMenu != nullptr && MKMain::MKMainMenu->SPCampaignMenu != nullptr &&
        number <= MKMain::MKMainMenu->SPCampaignMenu->Count())
    {
        // Rows count from 0, so level 3 selects row 2. When the menu or the row does not exist
        // yet, the same index is left in PendingCampaignSelection instead.
        MKMain::MKMainMenu->SPCampaignMenu->set_CurrentSelection(number - 1);
    }
    else
    {
        MKMainMenu::PendingCampaignSelection = number - 1;
    }
    // Started is answered as soon as the switch has been handed over; nothing here waits for the
    // level to load.
    Transition::Instance->Run(Transition::Instance->TransitionWaitForLevelLoad(
        Managed::NewString(StorageNames::kCampaignPrefix), entry, true, GameState::Ingame));
    return StartResult::Started;
}

std::string SummaryLine(int64_t frames)
{
    const Level* level = MKIngame::LevelCurrent;
    const std::string name = level != nullptr && level->Name != nullptr ? Managed::ToUtf8(level->Name) : "";
    int32_t number = 0;
    // The place is found by comparing names, and the first match wins. A name that is not in the
    // table, or no level at all, leaves number at 0.
    for (int32_t i = 0; i < SessionTexts::kCampaignLevelCount && level != nullptr; ++i)
    {
        if (name == SessionTexts::kCampaignLevelNames[i])
        {
            number = i + 1;
            break;
        }
    }
    const auto* rules = level != nullptr ? reinterpret_cast<const Ruleset*>(level->Ruleset) : nullptr;
    const int32_t saved = rules != nullptr ? rules->crittersSaved : 0;
    // The dead count is a static that does not belong to a level object, so it is reported as 0
    // when no level is loaded.
    const int32_t lost = level != nullptr ? MKIngame::TotalDeadCritters : 0;
    const char* result = "playing";
    // Winning is tested first and needs both the departure and a saved critter: an elevator that
    // left empty is not a win.
    if (rules != nullptr && rules->Tracker_ElevatorDeparted && saved > 0)
    {
        result = "won";
    }
    else if (level != nullptr && MKIngame::OriginalCritterCount > 0 && lost >= MKIngame::OriginalCritterCount)
    {
        // With 20 critters, 20 lost is a failure, while 19 lost and 1 saved still counts as
        // playing until the elevator leaves. The test for a count above 0 keeps a level without
        // critters from failing at once, as 0 >= 0 would.
        result = "failed";
    }
    return "game: state " + std::string(StateName(MKMain::GameState)) + ", level " + std::to_string(number) + " \"" +
           Printable(name) + "\", saved " + std::to_string(saved) + ", lost " + std::to_string(lost) + ", result " +
           result + ", frames " + std::to_string(frames);
}
} // namespace Game::ScriptedSession
