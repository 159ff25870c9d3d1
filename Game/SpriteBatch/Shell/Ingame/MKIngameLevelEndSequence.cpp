// The end of a level in play: while the shell's transition runs, the opening of the next level;
// while the level is being ended, the closing circle and the next level's caption; once the wait is
// over, the level is settled once (records, penalty, best result, menus, transition, save).
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game
{
namespace
{
// The scale at which the 512-pixel light circle covers the design screen's corners.
float CoveringScale()
{
    // Half the screen's diagonal divided by the circle's radius of 256. A 1280 by 720 screen has a
    // half diagonal of about 734.3, which gives a scale of about 2.87.
    const float w = MKMain::SCREENAREA.width();
    const float h = MKMain::SCREENAREA.height();
    return std::sqrt((w / 2.0f) * (w / 2.0f) + (h / 2.0f) * (h / 2.0f)) / 256.0f;
}

// Setting bTransitioning hands the following frames to OpenNextLevel, since AdvanceLevelEnd tests
// it first. The timer and scale set here are the shell's, separate from the session's own fields
// that OpenNextLevel uses.
void StartShellTransition()
{
    MKMain::TransitionStage = TransitionType::FadeIn;
    MKMain::bTransitioning = true;
    MKMain::fTransitionTimer = 0.0f;
    MKMain::fTransitionScale = 0.0f;
}

// Exact, case-sensitive comparison of the UTF-8 text. A missing level or name matches nothing.
bool NameIs(const Level* level, const char* name)
{
    return level != nullptr && level->Name != nullptr && Managed::ToUtf8(level->Name) == name;
}

// A null part counts as empty text, but the separator is still written.
Managed::String* Joined(Managed::String* a, Managed::String* b)
{
    const std::string left = a != nullptr ? Managed::ToUtf8(a) : std::string();
    const std::string right = b != nullptr ? Managed::ToUtf8(b) : std::string();
    return Managed::NewString(left + SessionTexts::kRecordSeparator + right);
}

void SetSpecialScore(PlayerStoredInfo* info, int32_t entry, Managed::String* text)
{
    // A missing or too short list drops the text silently; the numeric record the caller has set
    // stays. Callers pass entries 0 to 5, so there is no test for negative ones.
    if (info->SpecialScores != nullptr && entry < info->SpecialScores->Count())
    {
        (*info->SpecialScores)[entry] = text;
    }
}

// The selection of the campaign list, or -1 without the menu.
int32_t CampaignSelection(const MKMainMenu* menu)
{
    // The -1 needs no special care from callers: KeepBestResult refuses it as out of range and the
    // caption code tests for it.
    return menu != nullptr && menu->SPCampaignMenu != nullptr ? menu->SPCampaignMenu->get_CurrentSelection() : -1;
}

void ReportCampaignIndex(int32_t index)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString("level end: campaign level " + std::to_string(index) +
                                                      " lies outside the stored results; its best is not kept"));
}
} // namespace

// Keeps three things in step: the best result per campaign level, the player's total of saved
// critters and the text copy of the results. True means that something changed and is worth
// saving.
bool MKIngame::KeepBestResult(int32_t s, int32_t c)
{
    Managed::List<int32_t>* best = MKMain::PlayerBestResults;
    if (best == nullptr || s < 0 || s >= best->Count())
    {
        ReportCampaignIndex(s);
        return false;
    }
    // An equal result changes nothing, so passing the same result twice, first on winning and then
    // on settling, counts it once.
    if (c <= (*best)[s])
    {
        return false;
    }
    // The total is corrected by the difference and must be updated before the old best is
    // overwritten. With a total of 40, an old best of 5 and a new one of 8, it becomes 43.
    MKMain::set_PlayerCrittersSaved(MKMain::get_PlayerCrittersSaved() - (*best)[s] + c);
    (*best)[s] = c;
    // The text list is rebuilt from scratch, so its entries match the numbers in count and order.
    if (MKMain::strPlayerBestResults != nullptr)
    {
        MKMain::strPlayerBestResults->Clear();
        for (int32_t k = 0; k < best->Count(); ++k)
        {
            MKMain::strPlayerBestResults->Add(Managed::NewString(std::to_string((*best)[k])));
        }
    }
    return true;
}

// Does not test for the win itself; that is up to the caller. The conditions mirror the campaign
// branch of SettleLevel, so special, custom and multiplayer levels and the level of the week store
// nothing here.
void MKIngame::StoreWonCampaignResult()
{
    const Level* level = LevelCurrent;
    const auto* rules = level != nullptr ? reinterpret_cast<const Ruleset*>(level->Ruleset) : nullptr;
    if (rules == nullptr || level->RulesetType != RulesetType::Singleplayer ||
        MKMain::get_GameState() != GameState::Ingame || MKMainMenu::menuLastActive != 0 || MKMainMenu::IsLevelOfTheWeek)
    {
        return;
    }
    // The aiming-tools penalty the settling takes later is taken here already, so the result kept now
    // is the one the settling would keep.
    const int32_t c = rules->crittersSaved - (usedAimingTools ? 1 : 0);
    // A save is scheduled only when the best really improved.
    if (KeepBestResult(CampaignSelection(MKMain::MKMainMenu), c))
    {
        StorageHandler::ScheduleSavePlayerProgress();
    }
}

void MKIngame::PrepareEndLevelStencils()
{
    AdvanceLevelEnd(VorlaEngine::Time::get_deltaTime());
}

// Driven once per frame. A running transition comes first, then a requested end; with neither,
// only the wait is reset.
void MKIngame::AdvanceLevelEnd(float realDelta)
{
    const float gameDelta = realDelta * MKMain::GT;
    // Returning here suspends the closing while the opening runs, so the two circle effects do not
    // overlap.
    if (MKMain::bTransitioning)
    {
        OpenNextLevel(realDelta, gameDelta);
        return;
    }
    if (!EndLevelCheck)
    {
        // Each new end therefore begins with the full half second of wait.
        EndLevelWait = 0.0f;
        return;
    }
    // The wait starts only after the size has dropped below zero. From a size of 2.9 that takes
    // about half a second of game time.
    EndLevelCircleSize -= 5.8f * gameDelta;
    if (EndLevelCircleSize < 0.0f)
    {
        EndLevelWait += gameDelta;
    }

    Level* level = LevelCurrent;
    auto* rules = level != nullptr ? reinterpret_cast<Ruleset*>(level->Ruleset) : nullptr;
    MKMainMenu* menu = MKMain::MKMainMenu;
    const bool won = rules != nullptr && rules->Tracker_ElevatorDeparted;
    // The ShowLevelNameTransition test keeps the caption from being set up again while it is
    // showing. SettleLevel later reads the same flag to move the campaign selection forward.
    if (MKMain::get_GameState() == GameState::Ingame && MKMainMenu::menuLastActive == 0 && won &&
        !MKMain::ShowLevelNameTransition && IsNextLevelAvailable())
    {
        // The caption reads the campaign's next entry only while the campaign has one.
        const int32_t s = CampaignSelection(menu);
        Managed::List<Managed::String*>* names = MKMainMenu::SPCampaignShadowList;
        // With ten names and selection 9 there is no entry 10, so no caption is set up.
        if (names != nullptr && s >= 0 && s + 1 < names->Count())
        {
            MKMain::SetupLevelNameTransition((*names)[s + 1], MKMain::Font48, MKMain::TITLESAFEAREA.width());
        }
    }

    // The circle is drawn and the settling put off until the wait exceeds half a second. At a wait
    // of 0.25 the circle has half its covering scale.
    if (EndLevelWait <= 0.5f)
    {
        SpriteBatch* batch = MKMain::SpriteBatch;
        if (batch != nullptr)
        {
            // Closes from covering the screen to nothing over the half second of the wait.
            const float scale = CoveringScale() * std::max(0.0f, 1.0f - EndLevelWait / 0.5f);
            MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
            batch->Draw(texLightCircle512, vecCenterScreen, static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f,
                        vec256, scale, SpriteEffects::None, 0.0f);
            batch->End();
        }
        return;
    }
    // Reached once per end, because SettleLevel clears EndLevelCheck before anything else.
    SettleLevel();
}

void MKIngame::OpenNextLevel(float realDelta, float gameDelta)
{
    // Goal and timer both at zero mark a fresh start. The goal becomes non-zero here, so this
    // setup is not repeated until the end of the opening resets both.
    if (fTransitionScaleGoal == 0.0f && fTransitionTimer == 0.0f)
    {
        fTransitionScaleGoal = CoveringScale();
        fTransitionScale = 0.0f;
        // Despite its name this is a speed: twice the goal per second, so the circle opens in half
        // a second of game time.
        fTransitionDivider = 2.0f * fTransitionScaleGoal;
        fDelay = 0.5f;
    }
    if (fDelay > 0.0f)
    {
        // Counts real time and is clamped to exactly 0, which the equality test below depends on.
        fDelay = std::max(0.0f, fDelay - realDelta);
    }
    if (fTransitionScaleGoal != 0.0f && fTransitionTimer >= 0.0f && fDelay == 0.0f)
    {
        fTransitionTimer += gameDelta;
        fTransitionScale += fTransitionDivider * gameDelta;
    }
    // Clearing goal and timer prepares the next opening, and clearing bTransitioning lets
    // AdvanceLevelEnd go back to watching for a level end.
    if (fTransitionScale >= fTransitionScaleGoal)
    {
        MKMain::bTransitioning = false;
        MKMain::TransitionStage = TransitionType::FadeOut;
        fTransitionScale = 0.0f;
        fTransitionScaleGoal = 0.0f;
        fTransitionTimer = 0.0f;
        MKMain::ShowLevelNameTransition = false;
    }
}

// The order matters: game state and menu first, then the aiming penalty, then the best result,
// then further transitions, and only then the removal of the level's items and the step to the
// next campaign entry.
void MKIngame::SettleLevel()
{
    // Cleared first, so the early returns below cannot lead to a second settling.
    set_EndLevelCheck(false);
    if (MKMain::get_GameState() == GameState::Preview)
    {
        MKMain::set_GameState(GameState::LevelEditor);
    }
    Level* level = LevelCurrent;
    if (level == nullptr)
    {
        return;
    }
    auto* rules = reinterpret_cast<Ruleset*>(level->Ruleset);
    MKMainMenu* menu = MKMain::MKMainMenu;
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    const bool won = rules != nullptr && rules->Tracker_ElevatorDeparted;
    const bool single = level->RulesetType == RulesetType::Singleplayer;
    const bool finalWon = won && NameIs(level, SessionTexts::kFinalLevelName);
    // Taken before the branches change the state, so they judge the level by how it was played.
    const GameState state = MKMain::get_GameState();

    if (single && state == GameState::Ingame && MKMainMenu::menuLastActive == 0 && !MKMainMenu::IsLevelOfTheWeek)
    {
        const int32_t s = CampaignSelection(menu);
        // The session stays in play for the won final level, which goes on to the credits, and for
        // a win that leads straight into the next level. Otherwise it returns to the campaign
        // menu. The selection was read beforehand, so the result belongs to the level just played
        // even if the menu moves.
        if (!(finalWon || (LevelToLevelTransitions && won && IsNextLevelAvailable())))
        {
            MKMain::set_GameState(GameState::MainMenu);
            if (menu != nullptr && menu->SPCampaignMenu != nullptr)
            {
                menu->SPCampaignMenu->set_Active(true);
                menu->SPCampaignMenu->MoveSelectionToTop();
            }
        }
        StartShellTransition();
        BossBot::ThreatHasLooped = false;
        AchievementManager::CheckResetAchievements();
        // The penalty must come before KeepBestResult: 7 saved critters count as 6. Clearing the
        // flag afterwards keeps it from being taken twice.
        if (usedAimingTools)
        {
            if (rules != nullptr)
            {
                rules->set_Tracker_CrittersSaved(rules->get_Tracker_CrittersSaved() - 1);
            }
            set_UsedAimingTools(false);
            // The notice is raised once per stored player, as the flag in the player's info
            // remains set.
            if (info != nullptr && !info->PatchNotice_AimingToolsFirstUseIngame)
            {
                info->PatchNotice_AimingToolsFirstUseIngame = true;
                MKMainMenu::NotifyUsedAimingTools = true;
            }
        }
        if (won)
        {
            KeepBestResult(s, rules != nullptr ? rules->get_Tracker_CrittersSaved() : 0);
        }
        // The return skips everything below, so the level's items are not removed here and the
        // selection does not move.
        if (finalWon)
        {
            if (!Transition::IsTransitioning && Transition::Instance != nullptr)
            {
                Transition::Instance->Run(Transition::Instance->TransitionCredits(false));
            }
            return;
        }
        if (QuitLevelFromMenu)
        {
            StorageHandler::ScheduleSavePlayerProgress();
        }
    }
    else if (single && state == GameState::Ingame && MKMainMenu::menuLastActive == 1)
    {
        MKMain::set_GameState(GameState::MainMenu);
        if (menu != nullptr && menu->menuSpecialLevels != nullptr)
        {
            menu->menuSpecialLevels->set_Active(true);
        }
        // StoreSpecialRecord stands last because it writes: it runs only for a voluntary end that
        // was not a quit through the menu.
        if (bVoluntarilyEndedLevel && !QuitLevelFromMenu && rules != nullptr && StoreSpecialRecord(rules))
        {
            StorageHandler::ScheduleSavePlayerProgress();
        }
        StartShellTransition();
    }

    // Read again, since the branches above may have moved the game to the main menu.
    const GameState now = MKMain::get_GameState();
    if (Transition::IsTransitioning)
    {
        if (level->RulesetType == RulesetType::Multiplayer && now == GameState::Ingame)
        {
            MKMain::set_GameState(GameState::MultiplayerMenu);
            StartShellTransition();
        }
    }
    else if (Transition::Instance != nullptr && menu != nullptr)
    {
        // The custom-level transition is skipped while the reset message shows, because a restart
        // is then under way.
        if (MKMainMenu::IsLevelOfTheWeek)
        {
            Transition::Instance->Run(Transition::Instance->TransitionEndCustomLevel(menu->MainMenu));
        }
        else if (single && now == GameState::Ingame && MKMainMenu::menuLastActive == 2 &&
                 !(msgResetLevel != nullptr && msgResetLevel->Visible))
        {
            Transition::Instance->Run(Transition::Instance->TransitionEndCustomLevel(menu->menuCustomLevels));
        }
    }

    // Placed after the last use of level and rules in this method; only values copied from them
    // are needed below.
    JunkExistingLevelItems();
    // The selection moves on only if the next level's caption was set up, and only after the best
    // result was stored under the old selection.
    if (MKMain::ShowLevelNameTransition && MKMainMenu::menuLastActive == 0 && !MKMainMenu::IsLevelOfTheWeek &&
        menu != nullptr && menu->SPCampaignMenu != nullptr)
    {
        menu->SPCampaignMenu->set_CurrentSelection(menu->SPCampaignMenu->get_CurrentSelection() + 1);
    }

    // When the next level is available and storage is idle, no save is scheduled here; a load or
    // save under way, a level ready to be retrieved or the lack of a next level leads to one.
    if (MKMain::get_GameState() == GameState::Ingame && MKMainMenu::menuLastActive == 0 &&
        !MKMainMenu::IsLevelOfTheWeek && LevelToLevelTransitions && won)
    {
        const bool idle = !StorageHandler::LoadInProcess && !StorageHandler::get_SaveInProcess() &&
                          !StorageHandler::get_ReadyToRetrieveLevel();
        if (!(IsNextLevelAvailable() && idle))
        {
            StorageHandler::ScheduleSavePlayerProgress();
        }
    }
}

// Matches the level by name and compares the run with the stored record. True means a new record
// was written, which the caller then saves. The rules must not be null; the caller tests that.
bool MKIngame::StoreSpecialRecord(Ruleset* rules)
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    Level* level = LevelCurrent;
    if (info == nullptr || level == nullptr)
    {
        return false;
    }
    const int32_t score = rules->get_Special_Score();

    struct ScoreRecord
    {
        const char* name;
        int32_t PlayerStoredInfo::*field;
        int32_t entry;
    };

    // Levels where the higher score wins. The last number is the place of the text in
    // SpecialScores; entries 1 and 4 belong to the two timed levels below.
    const ScoreRecord scores[] = {
        {SessionTexts::kNamePigeons, &PlayerStoredInfo::Special_FlayPigeonsScore, 0},
        {SessionTexts::kNameMass, &PlayerStoredInfo::Special_MassacreScore, 2},
        {SessionTexts::kNameLaser, &PlayerStoredInfo::Special_LaserScore, 3},
        {SessionTexts::kNameBoss, &PlayerStoredInfo::Special_BossScore, 5},
    };
    for (const ScoreRecord& record : scores)
    {
        if (NameIs(level, record.name))
        {
            // A tie keeps the old record and avoids a needless save.
            if (score <= info->*record.field)
            {
                return false;
            }
            info->*record.field = score;
            SetSpecialScore(info, record.entry, rules->Special_strScore);
            return true;
        }
    }
    if (NameIs(level, SessionTexts::kNameSaws))
    {
        // Cuts instead of rounding: 0.4567 becomes 456. The field Special_SawsTenths holds this
        // number of thousandths.
        const int32_t thousandths = int32_t(std::trunc(rules->Special_Timer * 1000.0f));
        // The shortest time wins here, so a run at zero would beat any other time; it is not
        // accepted as a record.
        if (rules->Special_TimerSeconds == 0 && rules->Special_TimerTenths == 0)
        {
            return false;
        }
        // Seconds decide first and thousandths only break a tie: 41 seconds and 999 beats 42 and
        // 300, which in turn beats 42 and 456.
        const bool better =
            rules->Special_TimerSeconds < info->Special_SawsSeconds ||
            (rules->Special_TimerSeconds == info->Special_SawsSeconds && thousandths < info->Special_SawsTenths);
        if (!better)
        {
            return false;
        }
        info->Special_SawsSeconds = rules->Special_TimerSeconds;
        info->Special_SawsTenths = thousandths;
        SetSpecialScore(info, 1, Joined(rules->Special_strSeconds, rules->Special_strTenths));
        return true;
    }
    if (NameIs(level, SessionTexts::kNameArena))
    {
        // Here the longer run wins, compared in whole seconds: 2 minutes 5 seconds is 125 and
        // beats 1 minute 59, which is 119. An equal run is no record.
        const int32_t run = rules->Special_TimerMinutes * 60 + rules->Special_TimerSeconds;
        if (run <= info->Special_RainMinutes * 60 + info->Special_RainSeconds)
        {
            return false;
        }
        info->Special_RainMinutes = rules->Special_TimerMinutes;
        info->Special_RainSeconds = rules->Special_TimerSeconds;
        SetSpecialScore(info, 4, Joined(rules->Special_strMinutes, rules->Special_strSeconds));
        return true;
    }
    // A special level with a name not handled above keeps no record.
    return false;
}
} // namespace Game
