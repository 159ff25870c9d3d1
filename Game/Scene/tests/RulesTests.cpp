// The single-player rules on a level built in code: when a level is lost and won, the won
// sequence step by step, what is stored, and which level is offered next.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/tests/LevelEndFixture.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using SceneTesting::g_LevelEnd;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

// Outcomes are read from three places: the rules object, the static flags of Rules2, and
// g_LevelEnd, which records the calls made to the front end. The last two outlive a level, so
// tests that play several levels in a row reset them in between.
class Rules : public SceneTesting::LevelEndScene
{
protected:
    std::string Stored(const char* key)
    {
        return Managed::ToUtf8(VorlaEngine::PlayerPrefs::GetString(Managed::NewString(key), Managed::NewString("")));
    }

    // A level of two critters beside an open elevator whose rules have started; the first critter
    // stands in the doorway, the second far away.
    void TwoCritters()
    {
        // The elevator and critters are in place before the rules start, so that they are there to
        // be counted.
        elevator = AddElevator(640.0f, true);
        inside = AddCritter(640.0f);
        outside = AddCritter(100.0f);
        rules = StartRules();
        // One second is enough for the elevator to capture the critter in its doorway while the
        // other stays free.
        StepFor(1.0f);
    }

    // Filled by TwoCritters alone. Tests that build their own level use local variables and leave
    // these null.
    Elevator2* elevator = nullptr;
    Critter2* inside = nullptr;
    Critter2* outside = nullptr;
    RulesSP* rules = nullptr;
};

// A permanent critter is left out of the countable ones, so this level starts with nobody to save
// and is lost at once; only the panel is delayed.
TEST_F(Rules, ALevelOfOnlyPermanentCrittersFailsOneSecondAfterTheStartOnce)
{
    AddElevator(640.0f, true);
    AddCritter(100.0f, true);
    RulesSP* rules = StartRules();
    RunFrames(1);
    EXPECT_EQ(rules->NonPermanentCritters, 0);
    EXPECT_EQ(rules->UncountedCritters, 1);
    EXPECT_TRUE(rules->DisablePause);
    // The rules component is already disabled here, yet the failure still arrives later, so the
    // delay does not depend on its being enabled.
    EXPECT_FALSE(rules->get_enabled());
    // The two steps bracket the one-second wait: about 0.9 seconds have passed at the first check
    // and about 1.1 at the second.
    StepFor(0.9f);
    EXPECT_EQ(g_LevelEnd.panelShown, 0) << "the failure panel waits a second";
    EXPECT_FALSE(Rules2::LevelDone);
    StepFor(0.2f);
    EXPECT_EQ(g_LevelEnd.panelShown, 1);
    EXPECT_EQ(g_LevelEnd.text, 1);
    // The end text is set on a loss too, with its three flags all false.
    EXPECT_FALSE(g_LevelEnd.beaten || g_LevelEnd.perfect || g_LevelEnd.next);
    EXPECT_EQ(g_LevelEnd.normalQuit, 1);
    EXPECT_EQ(g_LevelEnd.pauseOff, 1);
    EXPECT_TRUE(g_LevelEnd.pauseSearched) << "the failure finds the scene's pause";
    EXPECT_TRUE(Rules2::LevelDone);
    EXPECT_FALSE(Rules2::LevelWon);
    StepFor(2.0f);
    EXPECT_EQ(g_LevelEnd.panelShown, 1) << "the loss fires once";
}

// The level is lost only when no countable critter is left alive, although DeadCritters includes
// the permanent ones.
TEST_F(Rules, OnlyDeathsOfCountableCrittersLoseTheLevel)
{
    struct Case
    {
        const char* name;
        bool permanentDies;
        int countableDeaths;
        bool lost;
    };

    // The first case has a permanent death alone, the second leaves one countable critter alive,
    // and the third kills all three.
    for (const Case& c : {Case{"a permanent critter dies, one countable lives", true, 0, false},
                          Case{"one of two countable critters dies", false, 1, false},
                          Case{"every countable critter dies", true, 2, true}})
    {
        SCOPED_TRACE(c.name);
        g_LevelEnd = {};
        AddElevator(640.0f, true);
        Critter2* permanent = AddCritter(100.0f, true);
        Critter2* first = AddCritter(300.0f);
        Critter2* second = AddCritter(900.0f);
        RulesSP* rules = StartRules();
        // The rules get two frames with everybody alive before the first death.
        RunFrames(2);
        if (c.permanentDies)
        {
            permanent->Kill(Game::DeathType::Shredded);
        }
        if (c.countableDeaths > 0)
        {
            first->Kill(Game::DeathType::Shredded);
        }
        if (c.countableDeaths > 1)
        {
            second->Kill(Game::DeathType::Shredded);
        }
        // Longer than the one-second wait before the failure panel, so a missing panel means that
        // no loss was found.
        StepFor(1.2f);
        // In the third case this is 1 + 2 = 3.
        EXPECT_EQ(rules->DeadCritters, (c.permanentDies ? 1 : 0) + c.countableDeaths) << "every death is counted";
        EXPECT_EQ(g_LevelEnd.panelShown, c.lost ? 1 : 0);
        EXPECT_EQ(Rules2::LevelDone, c.lost);
        // The next case needs an empty level, so the container is replaced and the loader pointed
        // at the new one. The frame at the end lets the destruction finish before new critters are
        // added.
        Object::Destroy(m_Container);
        m_Container = NewObject("Level");
        m_Scene.loader->LevelContainer = m_Container->get_transform();
        Rules2::LevelDone = false;
        RunFrames(1);
    }
}

// Follows the win in order: the last free critter dies, the doors close, the saved critters are
// removed, the elevator rises out of view, and only then do the panel and the stored result
// appear.
TEST_F(Rules, OneDeadOneSavedWinsThroughTheWholeSequence)
{
    // Chooses the entry of the progress store that is checked at the end.
    LevelLoader::iCampaignLevelIndex = 3;
    TwoCritters();
    EXPECT_EQ(rules->SaveableCritters, 2);
    EXPECT_EQ(rules->Elevator, elevator);
    // Fatal, because without the capture the death below would lose the level instead of winning
    // it.
    ASSERT_TRUE(inside->Captured) << "the elevator caught the critter in its doorway";
    EXPECT_EQ(rules->CrittersSaved, 1);
    EXPECT_FALSE(rules->LevelIsDone()) << "one critter still walks outside";
    const float startY = elevator->get_transform()->get_position().y;

    // With this death nobody is left outside and one critter is aboard, which completes the level.
    outside->Kill(Game::DeathType::Shredded);
    RunFrames(1);
    EXPECT_TRUE(rules->bLevelIsDone);
    EXPECT_FALSE(elevator->Enabled) << "the doors close";
    // Together with the next step this brackets the closing time: the doors are still moving after
    // about 0.5 seconds and shut after about 0.87.
    StepFor(0.5f);
    EXPECT_FALSE(elevator->get_AreDoorsClosed());
    EXPECT_TRUE(Object::op_Implicit(inside)) << "the saved stay while the doors close";
    StepFor(0.35f);
    EXPECT_TRUE(elevator->get_AreDoorsClosed());
    EXPECT_FALSE(Object::op_Implicit(inside)) << "the saved go once the doors are shut";
    EXPECT_EQ(rules->ListSaved->Count(), 0);

    // One frame passes before the height is noted, so that the measurement starts after the doors
    // have shut.
    RunFrames(1);
    const float y0 = elevator->get_transform()->get_position().y;
    // Thirty frames are half a second at 60 frames a second, and 256 * 0.5 = 128 units.
    RunFrames(30);
    EXPECT_NEAR(elevator->get_transform()->get_position().y - y0, 128.0f, 1.0f) << "256 units a second";
    EXPECT_GT(y0, startY - 0.01f);
    EXPECT_EQ(g_LevelEnd.panelShown, 0);
    EXPECT_FALSE(Rules2::LevelDone);

    // Long enough for the elevator to clear the view by more than 256 units.
    StepFor(5.0f);
    // Viewport height 1 is the top edge of the camera's view, converted here to world units.
    const float top = CamMobile::Instance->Camera->ViewportToWorldPoint(Vector3(0.0f, 1.0f, 0.0f)).y;
    EXPECT_GT(elevator->get_transform()->get_position().y, top + 256.0f);
    EXPECT_EQ(g_LevelEnd.text, 1);
    EXPECT_TRUE(g_LevelEnd.beaten);
    EXPECT_FALSE(g_LevelEnd.perfect) << "one of two saveable critters";
    EXPECT_EQ(g_LevelEnd.panelShown, 1);
    EXPECT_EQ(g_LevelEnd.pauseOff, 1);
    // Unlike the loss, the win reaches the pause without searching the scene for it.
    EXPECT_FALSE(g_LevelEnd.pauseSearched);
    EXPECT_TRUE(Rules2::LevelDone);
    EXPECT_TRUE(Rules2::LevelWon);
    EXPECT_FALSE(rules->get_enabled());
    EXPECT_EQ(rules->CrittersSaved, 1);
    EXPECT_EQ((*ProgressManager::Instance->iBestScore)[3], 1);
    EXPECT_FALSE((*ProgressManager::Instance->bPerfectScore)[3]);
    EXPECT_EQ(g_LevelEnd.panelShown, 1) << "the loss test does not fire after the win";
}

// Every case saves its only critter, so the aim prediction and the level index alone decide the
// perfect mark.
TEST_F(Rules, TheAimPredictionSpoilsThePerfectMarkExceptOnTheFirstLevel)
{
    struct Case
    {
        int32_t index;
        bool trajectory;
        bool saved;
        bool perfect;
    };

    Options2::Instance->ShowTrajectory = true;
    // Level 0 stays perfect with the prediction on, level 1 does not, and level 2 is perfect with
    // it off. Index -1 stands for a level outside the campaign, which is won but neither perfect
    // nor stored.
    for (const Case& c : {Case{0, true, true, true}, Case{1, true, true, false}, Case{2, false, true, true},
                          Case{-1, true, false, false}})
    {
        SCOPED_TRACE(c.index);
        g_LevelEnd = {};
        Options2::Instance->ShowTrajectory = c.trajectory;
        LevelLoader::iCampaignLevelIndex = c.index;
        // The store keeps the higher score and an earlier perfect mark, so old results have to be
        // cleared or they would hide what this case wrote. Four entries cover the indices used
        // here.
        for (int32_t k = 0; k < 4; ++k)
        {
            (*ProgressManager::Instance->iBestScore)[k] = 0;
            (*ProgressManager::Instance->bPerfectScore)[k] = false;
        }
        Elevator2* elevator = AddElevator(640.0f, true);
        Critter2* critter = AddCritter(640.0f);
        RulesSP* rules = StartRules();
        // Six seconds cover the whole won sequence, and the reports are captured because index -1
        // is expected to log one.
        const std::string log = CaptureReports([&] { StepFor(6.0f); });
        EXPECT_TRUE(Rules2::LevelDone);
        EXPECT_TRUE(Rules2::LevelWon);
        // The use is noted from level 1 upwards, so it is false for index -1 as well, even though
        // the prediction is on there.
        EXPECT_EQ(rules->UsedTrajectory, c.trajectory && c.index >= 1);
        EXPECT_EQ(g_LevelEnd.perfect, c.perfect);
        EXPECT_EQ(log.find(SceneNames::kRulesNoCampaignLog) != std::string::npos, c.index < 0) << log;
        if (c.index >= 0)
        {
            EXPECT_EQ((*ProgressManager::Instance->iBestScore)[c.index], 1);
            EXPECT_EQ((*ProgressManager::Instance->bPerfectScore)[c.index], c.perfect);
        }
        EXPECT_FALSE(Object::op_Implicit(critter));
        (void)elevator;
        Object::Destroy(m_Container);
        m_Container = NewObject("Level");
        m_Scene.loader->LevelContainer = m_Container->get_transform();
        Rules2::LevelDone = false;
        // Every case here ends in a win, so this flag is cleared along with LevelDone.
        Rules2::LevelWon = false;
        RunFrames(1);
    }
}

// Sets the capture flag by hand, so the answer depends on neither the elevator nor a death.
TEST_F(Rules, LevelIsDoneLatchesAndNeedsALivingCapturedCritter)
{
    TwoCritters();
    EXPECT_FALSE(rules->LevelIsDone());
    outside->Captured = true;
    EXPECT_TRUE(rules->LevelIsDone());
    // Taking the capture back would make the level unfinished again if the answer were worked out
    // afresh on each call.
    outside->Captured = false;
    EXPECT_TRUE(rules->LevelIsDone()) << "latched";
}

// Calls the front end directly on a small panel built here, where the other tests only look at
// what was recorded.
TEST_F(Rules, TheFrontEndReachesThePanelItsQuitButtonsAndThePause)
{
    VorlaEngine::GameObject* panel = NewObject("Level End");
    auto* canvas = panel->AddComponent<VorlaEngine::Canvas>();
    // Starts disabled, so that finding it enabled later proves the call had an effect.
    canvas->set_enabled(false);
    panel->AddComponent<MenuBeatLevel>();
    VorlaEngine::GameObject* quitObject = NewObject("Quit");
    // The quit buttons' component sits on a child, so the front end has to look below the panel
    // itself.
    quitObject->get_transform()->SetParent(panel->get_transform(), false);
    auto* quit = quitObject->AddComponent<QuitLevel>();
    quit->ButtonNormal = NewObject("Normal");
    quit->ButtonEndGame = NewObject("End Game");
    // Hidden first for the same reason: ShowNormalQuit has to turn it on.
    quit->ButtonNormal->SetActive(false);

    m_Front.ShowNormalQuit();
    EXPECT_TRUE(quit->ButtonNormal->get_activeInHierarchy());
    EXPECT_FALSE(quit->ButtonEndGame->get_activeInHierarchy());
    m_Front.ToggleLastLevelButton();
    EXPECT_FALSE(quit->ButtonNormal->get_activeInHierarchy());
    EXPECT_TRUE(quit->ButtonEndGame->get_activeInHierarchy());
    // The panel comes on about a frame later; the pause's canvas goes off with the pause button on it.
    m_Front.SetPanelEnabled(true);
    RunFrames(2);
    EXPECT_TRUE(canvas->get_enabled());
    // Fatal checks, since the lines below dereference both pointers.
    ASSERT_TRUE(Object::op_Implicit(PauseIngame::Instance));
    ASSERT_TRUE(Object::op_Implicit(PauseIngame::Instance->Canvas));
    m_Front.SetPauseEnabled(false, true);
    EXPECT_FALSE(PauseIngame::Instance->Canvas->get_enabled());
    m_Front.SetPauseEnabled(true, false);
    EXPECT_TRUE(PauseIngame::Instance->Canvas->get_enabled());
}

class Progress : public SceneTesting::LevelEndScene
{
protected:
    // Gives the raw text kept under the key, or an empty string when nothing is stored, so a test
    // can compare the packing character by character.
    std::string Stored(const char* key)
    {
        return Managed::ToUtf8(VorlaEngine::PlayerPrefs::GetString(Managed::NewString(key), Managed::NewString("")));
    }

    ProgressManager* Store() { return ProgressManager::Instance; }
};

// Scores are packed as two digits per level and perfect marks as one, with no separators, so the
// position in the text is what identifies the level.
TEST_F(Progress, TheStoreHasOneEntryPerCampaignLevelAndPacksEveryScoreWidth)
{
    ProgressManager* store = Store();
    ASSERT_NE(store, nullptr);
    const int32_t levels = Game::Campaign::Instance->LevelList->Length();
    // The test writes levels 0 to 4, so a shorter campaign could not hold them.
    ASSERT_GE(levels, 5);
    EXPECT_EQ(store->iBestScore->Length(), levels);
    EXPECT_EQ(store->bPerfectScore->Length(), levels);

    // The scores 0, 9, 10, 99 and 150 become 00, 09, 10, 99 and 99, which covers padding, both
    // ends of the two-digit range and the cap.
    store->SaveProgressSP(0, 0, false);
    store->SaveProgressSP(1, 9, true);
    store->SaveProgressSP(2, 10, false);
    store->SaveProgressSP(3, 99, true);
    store->SaveProgressSP(4, 150, false);
    std::string scores = "000910999"
                         "9";
    std::string perfects = "01010";
    // Levels that were never played still take up their places, as zeros.
    for (int32_t k = 5; k < levels; ++k)
    {
        scores += "00";
        perfects += "0";
    }
    EXPECT_EQ(Stored(ServiceNames::kProgressScoreKey), scores) << "a score past 99 is stored as 99";
    EXPECT_EQ(Stored(ServiceNames::kProgressPerfectKey), perfects);
    // The cap applies to the array in memory too, not just to the stored text.
    EXPECT_EQ((*store->iBestScore)[4], 99);
}

// The score and the perfect mark are kept separately: 7 with the mark, then 3 without it, leaves
// both as they were, and a later 8 raises only the score.
TEST_F(Progress, AReplayKeepsTheRecordAndABadIndexWritesNothing)
{
    ProgressManager* store = Store();
    store->SaveProgressSP(2, 7, true);
    store->SaveProgressSP(2, 3, false);
    EXPECT_EQ((*store->iBestScore)[2], 7) << "the higher result stays";
    EXPECT_TRUE((*store->bPerfectScore)[2]) << "a perfect mark stays";
    store->SaveProgressSP(2, 8, false);
    EXPECT_EQ((*store->iBestScore)[2], 8);

    const std::string before = Stored(ServiceNames::kProgressScoreKey);
    // One below the range, the first index past its end, and one far beyond it.
    for (int32_t bad : {-1, store->iBestScore->Length(), 1000})
    {
        const std::string log = CaptureReports([&] { store->SaveProgressSP(bad, 5, true); });
        EXPECT_NE(log.find(ServiceNames::kProgressNoLevelLog), std::string::npos) << bad << ": " << log;
    }
    EXPECT_EQ(Stored(ServiceNames::kProgressScoreKey), before);
}

TEST_F(Progress, TheNextLevelIsOfferedUnlessItEndsAStageWithGaps)
{
    ProgressManager* store = Store();
    Game::Campaign* campaign = Game::Campaign::Instance;
    // The campaign and the store are shared objects, so their original values are kept here and
    // put back at the end. The checks in between are non-fatal, so a failed one does not skip
    // that.
    const int32_t perStage = campaign->LevelsPerStage;
    Managed::ArrayOf<Managed::String*>* list = campaign->LevelList;
    Managed::ArrayOf<int32_t>* scores = store->iBestScore;
    auto reset = [&]
    {
        for (int32_t k = 0; k < scores->Length(); ++k)
        {
            (*scores)[k] = 0;
        }
    };

    // Stages of four put levels 0 to 3 in the first stage, so asking about level 2 asks whether
    // level 3, the stage's last, may be offered.
    campaign->LevelsPerStage = 4;
    reset();
    (*scores)[0] = 2;
    (*scores)[2] = 1;
    EXPECT_FALSE(ProgressManager::IsNextLevelAvailable(2, false)) << "level 1 has no score";
    reset();
    (*scores)[0] = 3;
    // Level 1 does not end the stage, so a score on level 0 is enough.
    EXPECT_TRUE(ProgressManager::IsNextLevelAvailable(0, false));
    // Levels 1 and 2 have no score at this point, so the boss flag overrides the gaps.
    EXPECT_TRUE(ProgressManager::IsNextLevelAvailable(2, true)) << "a boss level";
    EXPECT_FALSE(ProgressManager::IsNextLevelAvailable(-1, false));
    (*scores)[1] = 1;
    (*scores)[2] = 1;
    // Levels 0 to 2 now have scores and level 3 still has none, so the level being offered is not
    // itself required.
    EXPECT_TRUE(ProgressManager::IsNextLevelAvailable(2, false)) << "the stage is complete";

    // A campaign of two levels in stages of eight: the walk stops at its end.
    auto* shortList = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 2));
    campaign->LevelList = shortList;
    campaign->LevelsPerStage = 8;
    // The score array shrinks with the level list, so a walk over all eight places of the stage
    // would run past the end of both.
    store->iBestScore = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 2));
    (*store->iBestScore)[0] = 1;
    (*store->iBestScore)[1] = 1;
    // True although no level follows; it is IsLastLevel that tells the end of the campaign.
    EXPECT_TRUE(ProgressManager::IsNextLevelAvailable(1, false));
    EXPECT_TRUE(ProgressManager::IsLastLevel(1));
    EXPECT_FALSE(ProgressManager::IsLastLevel(0));
    campaign->LevelList = list;
    campaign->LevelsPerStage = perStage;
    store->iBestScore = scores;
}

// Plays the final level through to a win and checks that the end-game button replaces the normal
// quit button, while the score is stored as on other levels.
TEST_F(Progress, TheLastCampaignLevelShowsTheEndGameButton)
{
    const int32_t last = Game::Campaign::Instance->LevelList->Length() - 1;
    EXPECT_TRUE(ProgressManager::IsLastLevel(last));
    LevelLoader::iCampaignLevelIndex = last;
    AddElevator(640.0f, true);
    AddCritter(640.0f);
    StartRules();
    StepFor(6.0f);
    EXPECT_TRUE(Rules2::LevelWon);
    EXPECT_EQ(g_LevelEnd.lastLevelButton, 1);
    EXPECT_EQ(g_LevelEnd.normalQuit, 0);
    EXPECT_TRUE(g_LevelEnd.beaten);
    EXPECT_FALSE(g_LevelEnd.perfect || g_LevelEnd.next);
    EXPECT_EQ((*ProgressManager::Instance->iBestScore)[last], 1);
}
} // namespace
