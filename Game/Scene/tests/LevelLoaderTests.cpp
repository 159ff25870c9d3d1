// The level loader on the play fixture: the load's timing on the stepped clock, its failures, the
// name sort of the container, and the small static helpers the level objects use.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/MenuTransition.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/ScriptedSession.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelLoaderSort.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Game::Scene::CamTransition;
using Game::Scene::LevelLoader;
using Game::Scene::ObjectState;
using VorlaEngine::GameObject;
using VorlaEngine::Object;

// Builds the smallest level text these tests need. Both arguments are pasted in unescaped:
// `objects` must be well-formed elements for the object list, and a name with an ampersand or
// angle bracket would break the XML.
std::string LevelText(const std::string& objects = "", const char* name = "Test Level")
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       "  <RulesetType>Singleplayer</RulesetType>\n  <Name>") +
           name + "</Name>\n  <LevelStyle>Desert</LevelStyle>\n  <ListAllObjects>" + objects +
           "</ListAllObjects>\n</Level>\n";
}

// Makes an object in two steps, allocation and then the explicit constructor call, which must come
// before the transform is used. Without a parent it stays at the root, which is what the Grab
// tests start from.
GameObject* NewObject(const char* name, GameObject* parent = nullptr)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent->get_transform(), false);
    }
    return object;
}

// Times here are differences of game time, and the tolerances are written in frames of 1/60 s.
class LoaderTiming : public SceneTesting::ScenePlayFixture
{
protected:
    // Runs frames until the load has ended, noting the game time of the frame in which the load
    // screen's fling began (negative for none).
    float RunNotingFling(int32_t maxFrames = 600)
    {
        // Stays at -1 when no transition is seen, so a caller can test for "no fling" with a
        // comparison against zero.
        float fling = -1.0f;
        // The first four frames run whatever the flag says, so a flag that is not up yet is not
        // taken for a finished load. The cap of 600 frames is 10 s of game time.
        for (int32_t i = 0; i < maxFrames && (i < 4 || LevelLoader::bLoadingLevel); ++i)
        {
            RunFrames(1);
            // Only the first frame with a transition is kept. A transition already running on
            // entry would be noted in the first frame, so callers start with none.
            if (fling < 0.0f && CamTransition::IsTransitioning)
            {
                fling = VorlaEngine::Time::get_time();
            }
        }
        // Leaving the loop by the frame cap shows up here, so a hung load fails instead of
        // returning a plausible time.
        EXPECT_FALSE(LevelLoader::bLoadingLevel);
        return fling;
    }
};

TEST_F(LoaderTiming, TheLoadScreenStaysItsMinimumThenFliesAndASlowLoadFliesAtOnce)
{
    // Has to be on before the load starts: with it off there is no fling and no minimum wait at
    // all.
    m_Scene.loadScreen->set_enabled(true);
    // Taken before the call, so the loader's own stamp cannot be earlier and the lower bound of
    // 2.5 s holds.
    const float stamp = VorlaEngine::Time::get_time();
    LevelLoader::Instance->LoadTextAsset(MakeTextAsset("Fast", LevelText()));
    // Once the level stands and until the fling, only the load screen is on, and the game is paused.
    for (int32_t i = 0; i < 30 && !Object::op_Implicit(LevelLoader::Instance->LevelContainer); ++i)
    {
        RunFrames(1);
    }
    // At most 32 frames have run by now, about 0.53 s, so the 2.5 s minimum must still be holding
    // the load open.
    RunFrames(2);
    ASSERT_TRUE(LevelLoader::bLoadingLevel);
    EXPECT_TRUE(m_Scene.loadScreen->get_enabled());
    for (VorlaEngine::Canvas* canvas :
         {m_Scene.mainMenu, m_Scene.campaignCanvas, m_Scene.reload, m_Scene.ingame, m_Scene.paused})
    {
        EXPECT_FALSE(canvas->get_enabled());
    }
    EXPECT_TRUE(Game::Scene::PauseIngame::Instance->IsPaused);
    // Picks the load up midway. The fling is returned as a time on the clock, not as a duration,
    // so it still compares with the stamp from before the load.
    const float fling = RunNotingFling();
    EXPECT_GE(fling - stamp, 2.5f);
    // The window is 2.5 s to about 2.542 s: two whole frames of slack, and a half so that float
    // rounding cannot decide the result.
    EXPECT_LT(fling - stamp, 2.5f + 2.5f / 60.0f) << "the fling comes in the frame the minimum has passed";
    EXPECT_FALSE(m_Scene.loadScreen->get_enabled()) << "flung away";
    EXPECT_TRUE(m_Scene.ingame->get_enabled());
    EXPECT_FALSE(Game::Scene::PauseIngame::Instance->IsPaused);

    // A load that takes longer than the minimum flings as soon as the colliders are merged.
    LevelLoader::Instance->MinimumLoadScreenTime = 0.01f;
    // The first load flung the screen away, so it has to be switched on again. The minimum of 0.01
    // s is shorter than one frame of about 0.0167 s and cannot hold this load back.
    m_Scene.loadScreen->set_enabled(true);
    const float slowStamp = VorlaEngine::Time::get_time();
    LevelLoader::Instance->LoadTextAsset(MakeTextAsset("Slow", LevelText()));
    const float slowFling = RunNotingFling();
    // Also rejects the -1 of a load without a fling, since the stamp is past 2.5 s by now.
    EXPECT_GT(slowFling, slowStamp);
    // Six frames are 0.1 s, far below the 2.5 s the first load had to wait.
    EXPECT_LT(slowFling - slowStamp, 6.0f / 60.0f);
}

TEST_F(LoaderTiming, WithoutTheLoadScreenThereIsNoFlingAndNoMinimum)
{
    ASSERT_FALSE(m_Scene.loadScreen->get_enabled());
    const float stamp = VorlaEngine::Time::get_time();
    LevelLoader::Instance->LoadTextAsset(MakeTextAsset("Quiet", LevelText()));
    // This call also drives the frames, so the elapsed time on the next line covers the whole
    // load.
    EXPECT_LT(RunNotingFling(), 0.0f);
    EXPECT_LT(VorlaEngine::Time::get_time() - stamp, 0.5f);
    EXPECT_TRUE(m_Scene.ingame->get_enabled());
}

TEST_F(LoaderTiming, ARunningMenuTransitionDelaysTheTimeStamp)
{
    m_Scene.loadScreen->set_enabled(true);
    // Set by hand with no transition behind it, so the load waits until the test clears the flag.
    Game::Scene::MenuTransition::IsTransitioning = true;
    Game::Level* level = ReadLevel(LevelText());
    ASSERT_NE(level, nullptr);
    LevelLoader::LoadLevel(level);
    // One second of waiting separates the two possible starting points: a minimum counted from the
    // LoadLevel call would end about 1.5 s after the release, and the check for 2.5 s below would
    // fail.
    RunFrames(60);
    EXPECT_TRUE(LevelLoader::bLoadingLevel);
    EXPECT_TRUE(Object::op_Implicit(LevelLoader::Instance->LevelContainer) == false) << "nothing built yet";
    Game::Scene::MenuTransition::IsTransitioning = false;
    const float released = VorlaEngine::Time::get_time();
    const float fling = RunNotingFling();
    EXPECT_GE(fling - released, 2.5f);
    // One frame wider than in the first test, which leaves room for the load to notice that the
    // flag was cleared.
    EXPECT_LT(fling - released, 2.5f + 3.5f / 60.0f);
}

TEST_F(LoaderTiming, TheCampaignIndexArrivesBeforeTheBuild)
{
    // The campaign hands the text over and sets the index after starting the drop-in load; index 0
    // has the tutorial.
    ASSERT_NE(Game::GetSceneLinks().LoadDropIn, nullptr);
    ASSERT_TRUE(Game::GetSceneLinks().LoadDropIn(MakeTextAsset("Drop", LevelText()), 0));
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(LevelLoader::iCampaignLevelIndex, 0);
    // The index alone would read 0 even if it had been set after the build. The tutorial object in
    // the container shows that it was known while the level was being built.
    bool tutorial = false;
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        tutorial = tutorial || Managed::ToUtf8(container->GetChild(i)->get_name()) == "TutorialSP(Clone)";
    }
    EXPECT_TRUE(tutorial);
}

TEST_F(LoaderTiming, ASecondLoadDuringALoadIsRefusedOnceAndTheFirstCompletes)
{
    Game::Level* first = ReadLevel(LevelText("", "First"));
    Game::Level* second = ReadLevel(LevelText("", "Second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // No frame runs between the two calls, so the first one must mark the load as running by
    // itself for the second to be refused.
    LevelLoader::LoadLevel(first);
    const std::string log = CaptureReports([&] { LevelLoader::LoadLevel(second); });
    EXPECT_NE(log.find(Game::Scene::SceneNames::kLoadRefusedLog), std::string::npos) << log;
    EXPECT_NE(log.find("Second"), std::string::npos) << log;
    ASSERT_TRUE(RunUntilLoaded());
    // Compares the record itself, not its name: the refused level must not have replaced the one
    // being loaded.
    EXPECT_EQ(LevelLoader::LevelCurrent, first);
}

// Each failure here is followed by a good load, so one test can run many failures in a row. The
// container of that good level becomes what the next refused text is measured against.
class LoaderFailures : public SceneTesting::ScenePlayFixture
{
protected:
    // The failure path ran for `name`: its screens, dialog and log, nothing loading, the pause as
    // before, and after a failed build no level (a refused text leaves the level before it); then a
    // good level loads.
    void ExpectFailedAndRecovers(const std::string& log, const std::string& name, bool pausedBefore,
                                 VorlaEngine::Canvas* back, bool built = true)
    {
        VorlaEngine::Transform* before = m_Before;
        // The name must follow the fixed log text directly, and the dialog is held to the same
        // rule with its own text. The dialog is read before it is closed.
        EXPECT_NE(log.find(std::string(Game::Scene::SceneNames::kFailToLoadLog) + name), std::string::npos) << log;
        ASSERT_NE(Game::Scene::DialogBox::DefaultDialogBox, nullptr);
        EXPECT_EQ(Managed::ToUtf8(Game::Scene::DialogBox::DefaultDialogBox->Text->get_text()),
                  std::string(Game::Scene::SceneNames::kFailToLoadDialog) + name);
        EXPECT_FALSE(m_Scene.loadScreen->get_enabled());
        EXPECT_FALSE(m_Scene.reload->get_enabled());
        EXPECT_TRUE(back->get_enabled());
        EXPECT_FALSE(LevelLoader::bLoadingLevel);
        // The dialog holds a level still current while it is open; closed, the pause is as before.
        Game::Scene::DialogBox::DefaultDialogBox->Close();
        EXPECT_EQ(Game::Scene::PauseIngame::Instance->IsPaused, pausedBefore);
        if (built)
        {
            // Asks the engine whether the object is alive instead of comparing with null, because
            // a destroyed object may still be pointed to.
            EXPECT_FALSE(Object::op_Implicit(LevelLoader::Instance->LevelContainer)) << "the half-built level is gone";
            EXPECT_EQ(LevelLoader::LevelCurrent, nullptr);
        }
        else
        {
            EXPECT_EQ(LevelLoader::Instance->LevelContainer, before) << "a refused text builds nothing";
        }

        // Emptied so that the next failure has to write its own text and cannot pass on what this
        // one left behind.
        Game::Scene::DialogBox::DefaultDialogBox->Text->set_text(Managed::NewString(""));
        // Runs under the conditions the caller has left, so a caller must undo its sabotage (a
        // stage, a prefab, a manager) before calling this method.
        ASSERT_TRUE(LoadText("Good", LevelText("", "Good")));
        ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
        EXPECT_EQ(Managed::ToUtf8(LevelLoader::LevelCurrent->Name), "Good");
        EXPECT_TRUE(Object::op_Implicit(LevelLoader::Instance->LevelContainer));
        m_Before = LevelLoader::Instance->LevelContainer;
    }

    // The container before the failing load.
    VorlaEngine::Transform* m_Before = nullptr;
};

TEST_F(LoaderFailures, RefusedTextsEndInTheFailurePathWithTheLevelsName)
{
    // Each element is valid by itself, so this text can only be refused for the number of its
    // objects.
    std::string many;
    for (int32_t i = 0; i < 9000; ++i)
    {
        many += "<LevelObject xsi:type=\"LevelSolidObject\" />";
    }

    // `what` is the trace label, the name of the text asset and the name expected in the log and
    // dialog.
    struct Case
    {
        const char* what;
        std::string text;
    };

    const Case cases[] = {
        {"malformed", "<Level><Name>Broken"},
        {"empty", ""},
        {"not a level", "<?xml version=\"1.0\"?><Scene />"},
        {"a nil object list", "<?xml version=\"1.0\"?><Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                              "<ListAllObjects xsi:nil=\"true\" /></Level>"},
        {"too many objects", LevelText(many)},
        {"a NaN coordinate", LevelText("<LevelObject xsi:type=\"LevelSolidObject\"><PositionOffsetLE><x>NaN</x><y>0</y>"
                                       "</PositionOffsetLE></LevelObject>")},
    };
    // Both states are tried because a failure has to bring back the earlier pause state; a path
    // that simply unpaused would pass only the first round.
    for (const bool paused : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (paused ? ", paused" : ""));
            // ManualPause flips the state, so it is called only when the current state is the
            // wrong one.
            if (Game::Scene::PauseIngame::Instance->IsPaused != paused)
            {
                Game::Scene::PauseIngame::Instance->ManualPause();
            }
            // Switched on so that the later check that it is off proves the failure path took it
            // down.
            m_Scene.loadScreen->set_enabled(true);
            std::string log;
            // LoadText returns true once a load has ended, even in failure, so the outcome is
            // judged from the log and the scene. A failed ASSERT inside the lambda leaves the
            // lambda only, not the test.
            log = CaptureReports([&] { ASSERT_TRUE(LoadText(c.what, c.text)); });
            // The asset's name is expected, not the one in the text: the case with too many
            // objects calls its level "Test Level" but is reported under its label. The last
            // argument says that the earlier level must survive.
            ExpectFailedAndRecovers(log, c.what, paused, m_Scene.mainMenu, false);
        }
    }
}

TEST_F(LoaderFailures, ARecordWithoutItsListAStageOutsideTheTableAndAThrowingStepFailTheLoad)
{
    Game::Level* listless = ReadLevel(LevelText("", "Listless"));
    ASSERT_NE(listless, nullptr);
    // The list is removed after reading, so the record gets past the checks on the text and fails
    // in the build. That is why no level is expected afterwards, unlike with the nil list in a
    // text.
    listless->ListAllObjects = nullptr;
    std::string log = CaptureReports([&] { ASSERT_TRUE(LoadRecord(listless)); });
    ExpectFailedAndRecovers(log, "Listless", false, m_Scene.mainMenu);

    // From the chooser in a stage the style table does not have.
    m_Scene.campaign->Stage = 6;
    // Decides which screen a failed load returns to: the campaign canvas is expected here, the
    // main menu where no canvas is set.
    LevelLoader::Instance->SetPrevCanvas(m_Scene.campaignCanvas);
    Game::Scene::PauseIngame::Instance->ManualPause();
    log = CaptureReports([&] { ASSERT_TRUE(LoadText("Stage Six", LevelText("", "Stage Six"))); });
    // Has to be reset before the check, whose good load would otherwise fail on the same stage.
    m_Scene.campaign->Stage = 0;
    ExpectFailedAndRecovers(log, "Stage Six", true, m_Scene.campaignCanvas);
    // The text says Desert, so Tropics can only have come from the campaign's stage.
    EXPECT_EQ(LevelLoader::LevelCurrent->LevelStyle, Game::LevelStyle::Tropics) << "stage 0 after the failure";
    // Flips the pause back, as the next failure expects an unpaused game.
    Game::Scene::PauseIngame::Instance->ManualPause();
    LevelLoader::Instance->SetPrevCanvas(nullptr);

    // A step that raises: the scene has lost its background prefab.
    VorlaEngine::GameObject* background = Game::Scene::LevelPrefabs::Instance->Background;
    Game::Scene::LevelPrefabs::Instance->Background = nullptr;
    log = CaptureReports([&] { ASSERT_TRUE(LoadText("No Background", LevelText("", "No Background"))); });
    // Put back before the check, because its good level needs the prefab too.
    Game::Scene::LevelPrefabs::Instance->Background = background;
    // A step that raises leaves this error in the log besides the usual failure text that names
    // the level.
    EXPECT_NE(log.find(Game::Scene::SceneNames::kLoadErrorLog), std::string::npos) << log;
    ExpectFailedAndRecovers(log, "No Background", false, m_Scene.mainMenu);
}

TEST_F(LoaderFailures, AConsolidationThatRaisesFailsTheLoadInsteadOfHangingIt)
{
    // A tag manager without the scene's tags, as a folder the data builder did not write would have.
    GameManager* tags = GetManagerBySlot(kTagManagerSlot);
    auto* bare = static_cast<TagManager*>(CreateObjectByClassID(TagManager::kClassID, 0, kMemBaseObject));
    bare->ResetToDefaults();
    // Replaces the manager for the whole engine, so it must stay in place while the frames run and
    // be put back straight after.
    SetManagerBySlot(kTagManagerSlot, bare);
    m_Scene.loadScreen->set_enabled(true);
    std::string log;
    log = CaptureReports([&] { ASSERT_TRUE(LoadText("Untagged", LevelText("", "Untagged"), 120)); });
    // The slot gets its old manager before the bare one is deleted, so it never points at a
    // deleted object. It also has to happen before the good load, which needs the tags.
    SetManagerBySlot(kTagManagerSlot, tags);
    DeleteObjectNow(bare);
    EXPECT_NE(log.find(Game::Scene::SceneNames::kLoadErrorLog), std::string::npos) << log;
    ExpectFailedAndRecovers(log, "Untagged", false, m_Scene.mainMenu);
    // Looked up after the recovery, so the object found belongs to the good level and shows that
    // consolidation works again with the real tags.
    EXPECT_EQ(GameObject::Find(Managed::NewString(Game::Scene::SceneNames::kConsolidationObject)) != nullptr, true)
        << "the good load's merged colliders";
}

TEST_F(LoaderFailures, AMissingTextFailsWithTheMissingLevelText)
{
    const std::string log = CaptureReports(
        [&]
        {
            LevelLoader::Instance->LoadTextAsset(nullptr);
            RunFrames(2);
        });
    // There is no asset to take a name from, so a fixed text stands in the name's place. Nothing
    // was built, hence the last argument.
    ExpectFailedAndRecovers(log, Game::Scene::SceneNames::kMissingLevel, false, m_Scene.mainMenu, false);
}

class LevelLoaderHelpers : public SceneTesting::ScenePlayFixture
{
};

TEST_F(LevelLoaderHelpers, SortObjectsOrdersByFoldedNameLowerCaseFirstThenOrdinal)
{
    struct Case
    {
        std::vector<const char*> names;
        std::vector<const char*> sorted;
    };

    // In the first row the folded names give a, a, a2, b, b, and the ties then put lower case
    // first: a, A, a2, b, B. Digits compare as characters, so x10 comes before x9, and the empty
    // name comes before everything else.
    const Case cases[] = {
        {{"b", "A", "a", "B", "a2"}, {"a", "A", "a2", "b", "B"}},
        {{"Zed", "alpha", "Alpha", "ALPHA", "beta"}, {"alpha", "Alpha", "ALPHA", "beta", "Zed"}},
        {{"x10", "x9", "x1"}, {"x1", "x10", "x9"}},
        {{"", "_", "a"}, {"", "_", "a"}},
    };
    for (const Case& c : cases)
    {
        GameObject* container = NewObject("Container");
        for (const char* name : c.names)
        {
            NewObject(name, container);
        }
        LevelLoader::SortObjects(container->get_transform());
        std::vector<std::string> got;
        for (int32_t i = 0; i < container->get_transform()->get_childCount(); ++i)
        {
            got.push_back(Managed::ToUtf8(container->get_transform()->GetChild(i)->get_name()));
        }
        EXPECT_EQ(got, std::vector<std::string>(c.sorted.begin(), c.sorted.end()));
        // The list still holds the sorted objects after the call, which a later grab builds on.
        EXPECT_EQ(LevelLoader::goSortList->Count(), int32_t(c.names.size()));
        Object::DestroyImmediate(container);
    }
}

TEST_F(LevelLoaderHelpers, GrabSortsAtOnceOutsideALoadAndTheLoadsOneSortMatchesASortPerGrab)
{
    ASSERT_TRUE(LoadText("Sorted", LevelText()));
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    GameObject* early = NewObject("aaa");
    // The object had no parent: Grab moves it into the level's container and, with no load
    // running, sorts in the same call.
    LevelLoader::Grab(early);
    EXPECT_EQ(early->get_transform()->GetSiblingIndex(), 0);
    // Counted after the first grab, so the second one must add nothing.
    const int32_t count = container->get_childCount();
    LevelLoader::Grab(early);
    EXPECT_EQ(container->get_childCount(), count) << "grabbing again only re-sorts";
    EXPECT_EQ(early->get_transform()->GetSiblingIndex(), 0);

    // One level, built once with the load's single sort and once with a sort per grab: the same
    // sibling order, ties (the many objects of one kind) included.
    const std::string text = AuthoredLevelText("Campaign/FirstFlicks.xml");
    std::vector<std::vector<std::string>> orders;
    for (const bool deferred : {true, false})
    {
        // The flag is static and outlives a load, so it is set before each build and put back to
        // true after the loop.
        LevelLoader::DeferSortDuringLoad = deferred;
        ASSERT_TRUE(LoadText("FirstFlicks", text));
        std::vector<std::string> order;
        VorlaEngine::Transform* built = LevelLoader::Instance->LevelContainer;
        for (int32_t i = 0; i < built->get_childCount(); ++i)
        {
            const auto* object = built->GetChild(i)->get_gameObject()->GetComponent<Game::Scene::LevelObject2>();
            // Objects of one kind share a name: their records tell them apart.
            const int32_t id = object != nullptr && object->Record != nullptr ? object->Record->UniqueID : -1;
            // Objects without a record get -1 and are told apart by name alone.
            order.push_back(Managed::ToUtf8(built->GetChild(i)->get_name()) + "#" + std::to_string(id));
        }
        orders.push_back(order);
    }
    LevelLoader::DeferSortDuringLoad = true;
    EXPECT_EQ(orders[0], orders[1]);
}

// A grab into a container still in its sorted order inserts the newcomer where a whole sort would
// put it, after every equal name; whatever else changed the container since (an object parented
// without a grab, one destroyed, one renamed in place) gets the whole sort.
TEST_F(LevelLoaderHelpers, AGrabInsertsWhereTheWholeSortWouldPutTheObject)
{
    ASSERT_TRUE(LoadText("Inserted", LevelText()));
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    const auto order = [&]
    {
        std::vector<GameObject*> children;
        for (int32_t i = 0; i < container->get_childCount(); ++i)
        {
            children.push_back(container->GetChild(i)->get_gameObject());
        }
        return children;
    };
    // The order must be the one a whole sort leaves unchanged, and the sort list must hold it.
    const auto expectSorted = [&](const char* what)
    {
        // Every call ends with a whole sort, so the next step starts from a container and a list
        // that agree.
        SCOPED_TRACE(what);
        const std::vector<GameObject*> grabbed = order();
        std::vector<GameObject*> listed;
        for (int32_t i = 0; i < LevelLoader::goSortList->Count(); ++i)
        {
            listed.push_back((*LevelLoader::goSortList)[i]);
        }
        // Has to be checked before the sort below, which fills the list anew and would hide a
        // stale one.
        EXPECT_EQ(listed, grabbed);
        LevelLoader::SortObjects(container);
        EXPECT_EQ(order(), grabbed);
    };
    const auto grab = [&](const char* name)
    {
        GameObject* object = NewObject(name);
        LevelLoader::Grab(object);
        return object;
    };

    std::vector<GameObject*> bits;
    // Mixes the hard cases: four equal names, names that differ only in case, an empty name, and
    // one that extends another. The pointers of the equal ones are kept in the order they were
    // grabbed.
    for (const char* name : {"Bit", "zzz", "Bit", "bit", "BIT", "Bit", "", "Bit2", "Bit"})
    {
        GameObject* object = grab(name);
        if (std::string(name) == "Bit")
        {
            bits.push_back(object);
        }
    }
    expectSorted("newcomers");
    std::vector<GameObject*> bitsInOrder;
    for (GameObject* child : order())
    {
        if (Managed::ToUtf8(child->get_name()) == "Bit")
        {
            bitsInOrder.push_back(child);
        }
    }
    EXPECT_EQ(bitsInOrder, bits) << "equal names in the order they were grabbed";

    // Parented directly, so the container has a child that the sort list does not know when the
    // next grab comes.
    NewObject("Aardvark", LevelLoader::Instance->LevelContainer->get_gameObject());
    grab("Bit");
    expectSorted("after an object parented without a grab");

    // The sort list still holds the destroyed object when the next grab comes.
    Object::DestroyImmediate(order()[1]);
    grab("Bit");
    expectSorted("after an object was destroyed");

    // The last child now belongs near the front, though the container still has the same children
    // in the same places.
    order().back()->set_name(Managed::NewString("!first"));
    // Tells the loader that its sorted order no longer holds, so the next grab sorts everything.
    Game::Scene::ForgetLevelSortOrder();
    grab("Bit");
    expectSorted("after a rename in place");

    // Another container sorted in between leaves the sort list to it.
    GameObject* other = NewObject("Other");
    NewObject("b", other);
    NewObject("a", other);
    // The sort list is shared by all containers and now holds these two objects, so the next grab
    // must not insert into it as if it were the level's.
    LevelLoader::SortObjects(other->get_transform());
    grab("Bit");
    expectSorted("after another container's sort");
}

TEST_F(LevelLoaderHelpers, CheckStateTellsTheEditorFromPlay)
{
    GameObject* holder = NewObject("Holder");
    auto* behaviour = holder->AddComponent<Game::Scene::SoundManager>();
    EXPECT_EQ(LevelLoader::CheckState(behaviour), ObjectState::LevelEditor) << "before any load";
    ASSERT_TRUE(LoadText("Played", LevelText()));
    EXPECT_EQ(LevelLoader::CheckState(behaviour), ObjectState::Ingame) << "no editor";

    GameObject* editorObject = NewObject("Editor");
    auto* editor = editorObject->AddComponent<Game::Scene::LevelEditor2>();
    EXPECT_EQ(LevelLoader::CheckState(behaviour), ObjectState::Ingame) << "an editor without a container";
    // From here on the editor has a level of its own, and the answer depends on whether a
    // behaviour sits below this container.
    editor->Container = NewObject("Edited Level");
    GameObject* edited = NewObject("Edited Object", editor->Container);
    auto* inEditor = edited->AddComponent<Game::Scene::SoundManager>();
    EXPECT_EQ(LevelLoader::CheckState(inEditor), ObjectState::LevelEditor);
    // The holder was never grabbed into the level, yet it counts as in play because it is outside
    // the editor's container.
    EXPECT_EQ(LevelLoader::CheckState(behaviour), ObjectState::Ingame);
}

TEST_F(LevelLoaderHelpers, DisableTriggersLeavesSolidCollidersOnAndCopyComponentCopiesPublicFields)
{
    ASSERT_TRUE(LoadText("Triggers", LevelText()));
    GameObject* object = NewObject("Switch");
    auto* trigger = object->AddComponent<VorlaEngine::BoxCollider2D>();
    auto* solid = object->AddComponent<VorlaEngine::CircleCollider2D>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(solid, nullptr);
    trigger->set_isTrigger(true);
    // Puts both colliders into the level before the call, so the solid one staying on shows that
    // the trigger setting decides, not where a collider sits.
    LevelLoader::Grab(object);
    LevelLoader::DisableTriggers();
    EXPECT_FALSE(trigger->get_enabled());
    EXPECT_TRUE(solid->get_enabled());

    GameObject* source = NewObject("Source");
    auto* original = source->AddComponent<Game::Scene::LevelObject2>();
    original->TextureID = 7;
    original->HP = 0.25f;
    original->IsExplosive = true;
    original->origin = VorlaEngine::Vector2(3.0f, 4.0f);
    // A record read from a one-object text. The copy is later expected to hold this same pointer,
    // so the reference is copied and not the record behind it.
    original->Record = (*ReadLevel(LevelText("<LevelObject xsi:type=\"LevelSolidObject\" />"))->ListAllObjects)[0];
    GameObject* destination = NewObject("Destination");
    // CopyComponent returns a more general type; the checked cast gives null for a component of
    // another class, which the next assertion catches.
    auto* copy = static_cast<Game::Scene::LevelObject2*>(Object::CastTo(
        LevelLoader::CopyComponent(original, destination), Managed::ClassOf<Game::Scene::LevelObject2>()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_gameObject(), destination);
    EXPECT_EQ(copy->TextureID, 7);
    EXPECT_FLOAT_EQ(copy->HP, 0.25f);
    EXPECT_TRUE(copy->IsExplosive);
    EXPECT_FLOAT_EQ(copy->origin.y, 4.0f);
    EXPECT_EQ(copy->Record, original->Record);
}

TEST_F(LevelLoaderHelpers, TheLoadingScreenCaptionQuotesTheNameWhenAsked)
{
    LevelLoader::SetLoadingScreenText(Managed::NewString("Hot Feet"), true);
    EXPECT_EQ(Managed::ToUtf8(m_Scene.loadScreenText->get_text()),
              std::string(Game::Scene::SceneNames::kLoadingScreenPrefix) + "\"Hot Feet\"");
    LevelLoader::SetLoadingScreenText(Managed::NewString("Hot Feet"), false);
    EXPECT_EQ(Managed::ToUtf8(m_Scene.loadScreenText->get_text()),
              std::string(Game::Scene::SceneNames::kLoadingScreenPrefix) + "Hot Feet");
}

// The level's physics objects held where they were placed, before their first physics step, and
// their behaviours off: a run whose frames fall a step apart from the other's would see them fall and
// walk a step apart.
void HoldBodies()
{
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    // Nothing to hold in the frames before a level stands.
    if (!Object::op_Implicit(container))
    {
        return;
    }
    auto* bodies = container->GetComponentsInChildren<Game::Scene::PhysObject2>();
    // Called after every frame of the load, so bodies that appear late are caught in the frame
    // they arrive; setting the same values again changes nothing.
    for (int32_t i = 0; i < bodies->Length(); ++i)
    {
        (*bodies)[i]->set_enabled(false);
        if (Object::op_Implicit((*bodies)[i]->Rigidbody))
        {
            (*bodies)[i]->Rigidbody->set_isKinematic(true);
        }
    }
}

TEST_F(LevelLoaderHelpers, CampaignLevelOneLoadsAlikeTwiceWithOneSeed)
{
    std::vector<std::vector<uint64_t>> runs;
    for (int32_t run = 0; run < 2; ++run)
    {
        // The voices' chatter outlives a level with its 8 to 14 s wait, and the next level draws
        // its own wait only once that one ends: each run starts without one waiting.
        Game::Scene::VoiceManager* voices = Game::Scene::VoiceManager::Instance;
        ASSERT_TRUE(Object::op_Implicit(voices));
        voices->StopCoroutine(Managed::InternString("scheduleChatter"));
        // Cleared by hand because a stopped coroutine does not reach its own end, and the flag
        // would still claim that chatter is waiting.
        voices->bScheduledChatter = false;
        // Seeded directly before the start, so both runs draw the same random numbers from the
        // same point on.
        GetGlobalRandomGenerator().SetSeed(1);
        // Null in the first run; in the second it is the first run's level, which must not be
        // taken for the new one.
        VorlaEngine::Transform* previous = LevelLoader::Instance->LevelContainer;
        std::vector<uint64_t> digests;
        std::string message;
        ASSERT_EQ(Game::Scene::ScriptedSession::StartCampaignLevel(1, message),
                  Game::Scene::ScriptedSession::StartResult::Started)
            << message;
        for (int32_t i = 0; i < 4 || LevelLoader::bLoadingLevel; ++i)
        {
            RunFrames(1);
            HoldBodies();
            // From the frame the new level stands; the run before left its own until then.
            VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
            if (container != previous && Object::op_Implicit(container))
            {
                digests.push_back(SceneDigest());
            }
            // Ends a hung load after 900 frames, 15 s of game time.
            ASSERT_LT(i, 900);
        }
        ASSERT_FALSE(digests.empty());
        runs.push_back(digests);
    }
    // The load screen's minimum is game time counted from a stamp that the second run takes later on
    // the clock, where a float second rounds differently: its wait may end a frame apart. Every state
    // comes in the same order all the same.
    const auto states = [](const std::vector<uint64_t>& digests)
    {
        // Keeps one digest of each unbroken stretch: 5 5 8 8 8 9 becomes 5 8 9. A state that
        // returns later is kept again, so the order of changes is compared and only their length
        // in frames is ignored.
        std::vector<uint64_t> kept;
        for (uint64_t digest : digests)
        {
            if (kept.empty() || kept.back() != digest)
            {
                kept.push_back(digest);
            }
        }
        return kept;
    };
    // The sizes are unsigned, so the smaller is taken from the larger to keep the difference from
    // wrapping. One frame is the most the runs may differ.
    EXPECT_LE(std::max(runs[0].size(), runs[1].size()) - std::min(runs[0].size(), runs[1].size()), 1u);
    EXPECT_EQ(states(runs[0]), states(runs[1]));
    // Guards the comparison above, which two runs with a single unchanging state would also pass.
    EXPECT_GT(states(runs[0]).size(), 2u) << "the level changes while it loads";
}
} // namespace
