// The achievements and their manager on a stepped clock: the load from the player preferences, the
// stores and their reports at the plug-in seam, the hard save, the condition routines over levels made
// in code, the manager's filters, the pop-up's timing and the list of the achievements screen.
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/Achievement2.h"
#include "Game/Scene/Front/AchievementManager2.h"
#include "Game/Scene/Front/AchievementNames.h"
#include "Game/Scene/Front/AchievementTable.h"
#include "Game/Scene/Front/AchievementsCanvas.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/RestartLevel.h"
#include "Game/Scene/Front/ScenePrefabs.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/AchievementMarker.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/GameCenterPlugin.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
using SceneTesting::LinesWith;
using namespace Game::Scene;
using Game::DeathType;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector3;
namespace N = AchievementNames;

// The reports in the order they were made, so a test can compare the whole sequence. RecordReport
// fills it once SetUp has put it at the plug-in seam.
std::vector<std::pair<std::string, float>> g_Reports;

void RecordReport(const char* identifier, float percent)
{
    g_Reports.emplace_back(identifier, percent);
}

// The parent is set without keeping the world position, so the object takes its local placement
// under it. Activity is set before the caller adds components: on an inactive object they do not
// wake until the test activates it.
GameObject* NewObject(const char* name, VorlaEngine::Transform* parent = nullptr, bool active = true)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent, false);
    }
    object->SetActive(active);
    return object;
}

// A behaviour on an object of its own that never wakes, so only the test sets its fields.
template <class T>
T* Dormant(const char* name)
{
    return NewObject(name, nullptr, false)->AddComponent<T>();
}

int32_t Stored(const char* key)
{
    // The default of -1 tells a key that was not stored from a stored 0.
    return VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(key), -1);
}

void Store(const char* key, int32_t value)
{
    VorlaEngine::PlayerPrefs::SetInt(Managed::NewString(key), value);
}

void Forget(const char* key)
{
    // Removes the entry under the key the store itself uses, which StoredKey derives from the
    // script's key. Stored then gives -1 again.
    GetUserDefaults().Remove(PlayerPrefs::StoredKey(key).c_str());
}

// The indices come in ascending order. An achievement without a flag array gives an empty list, so
// counters can be compared with {} in the same table as flags.
std::vector<int32_t> SetFlags(Achievement2* a)
{
    std::vector<int32_t> set;
    for (int32_t i = 0; a->bValues != nullptr && i < a->bValues->Length(); ++i)
    {
        if ((*a->bValues)[i])
        {
            set.push_back(i);
        }
    }
    return set;
}

Managed::Object* BoxedDeath(DeathType death)
{
    return Managed::Box(Managed::ClassOf<DeathType>(), &death);
}

// Subscribers run within this call: the tests read the flags and counts straight after it, without
// a frame between.
void SendDeath(DeathType death)
{
    InputOutput::SendMessage(Managed::NewString(SceneNames::kCritterDeathSignal), nullptr, BoxedDeath(death));
}

// What an achievement is made with; the rest keeps the class's defaults.
struct Spec
{
    // Tests fill the first two members by position, as in Spec{"test.oiled", "routine04"}, so
    // their order matters.
    const char* prefs = "test.achievement";
    const char* routine = "routine01";
    AchievementTrackerType type = AchievementTrackerType::Int;
    int32_t max = 1;
    bool ingameOnly = true;
    bool campaignOnly = false;
    bool doubleCheck = false;
    const char* specificLevel = "";
};

// The bench for achievements without the full scene: a bare loader and container, with the level,
// rules and services set as statics by the tests. A test makes a manager, adds achievements under
// its holder, calls Load to get past the wait, and then enters a level. The manager evaluates one
// achievement a frame, which is why the tests run frames in multiples of the number they added.
class Achievements : public SpriteBatchTesting::SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        LevelLoader::Instance = NewObject("Level Loader")->AddComponent<LevelLoader>();
        LevelLoader::Instance->LevelContainer = NewObject("Level Container")->get_transform();
        LevelLoader::LevelCurrent = nullptr;
        // -1 stands for a level outside the campaign; the filter test sets 0 to be in it.
        LevelLoader::iCampaignLevelIndex = -1;
        Achievement2::bHardSave = false;
        Achievement2::bConfirmRestart = false;
        g_Reports.clear();
        SetAchievementReportEntry(&RecordReport);
        SceneTesting::RecordConsoleLines();
    }

    void TearDown() override
    {
        SceneTesting::StopRecordingConsoleLines();
        SetAchievementReportEntry(nullptr);
        // The preferences outlive the scene, so a value left here would be loaded by a later test
        // that uses the same key.
        for (const std::string& key : m_Keys)
        {
            Forget(key.c_str());
        }
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
        // These statics point at objects of this test's scene. They are cleared before the base
        // tears the scene down, so that nothing later follows them to destroyed objects.
        LevelLoader::LevelCurrent = nullptr;
        LevelLoader::Instance = nullptr;
        LevelLoader::iCampaignLevelIndex = -1;
        AchievementManager2::Instance = nullptr;
        PauseIngame::Instance = nullptr;
        ProgressManager::Instance = nullptr;
        Game::Campaign::Instance = nullptr;
        SocialManager::Instance = nullptr;
        Fire2::Fires = nullptr;
        SpriteBatchScene::TearDown();
    }

    // A manager with the holder its achievements go under.
    AchievementManager2* NewManager(bool loadSave = true)
    {
        GameObject* object = NewObject("Achievement Manager");
        auto* manager = object->AddComponent<AchievementManager2>();
        manager->LoadSaveAchievements = loadSave;
        // Each new manager replaces the holder, so Add puts achievements under the latest one. Add
        // must therefore come after the manager that is meant to own them.
        m_Holder = NewObject("Holder", object->get_transform())->get_transform();
        return manager;
    }

    // An achievement under the last manager's holder (or alone without one).
    Achievement2* Add(const Spec& spec)
    {
        m_Keys.emplace_back(spec.prefs);
        // Made inactive so that the fields below are set before the achievement wakes; the
        // activation at the end then starts it with the key, type and threshold of the spec.
        GameObject* object = NewObject(spec.prefs, m_Holder, false);
        auto* a = object->AddComponent<Achievement2>();
        a->CoroutineName = Managed::NewString(spec.routine);
        a->Type = spec.type;
        a->MaxProgress = spec.max;
        a->IngameOnly = spec.ingameOnly;
        a->CampaignOnly = spec.campaignOnly;
        a->DoubleCheck = spec.doubleCheck;
        a->SpecificLevel = Managed::NewString(spec.specificLevel);
        a->Name = Managed::NewString(spec.prefs);
        a->Description = Managed::NewString("about");
        object->SetActive(true);
        return a;
    }

    // Past the load's one-second wait.
    void Load() { RunFrames(70); }

    // A level in play with single-player rules that never start on their own.
    RulesSP* EnterLevel(const char* name = "Test Level", bool fromEditor = false)
    {
        Game::Level* level = Game::Level::New();
        level->Name = Managed::NewString(name);
        level->IsFromLevelEditor = fromEditor;
        // The rules sit on an inactive object, so bLevelIsDone, SaveableCritters and CrittersSaved
        // change only when the test writes them through the returned pointer.
        RulesSP* rules = Dormant<RulesSP>("Rules");
        level->Rules = rules->AsObject();
        // Setting the current level is what puts the game in a level here; no loader runs. The
        // rules are attached first, so an evaluation that sees the level also finds them.
        LevelLoader::LevelCurrent = level;
        return rules;
    }

    // The level goes with its container; the next one gets a fresh container and registry.
    void LeaveLevel()
    {
        // The markers and blocks of the level go with the container. The frame run below, with no
        // level current, lets the destruction take effect before a new container is made.
        Object::Destroy(LevelLoader::Instance->LevelContainer->get_gameObject());
        LevelLoader::LevelCurrent = nullptr;
        RunFrames(1);
        LevelLoader::Instance->LevelContainer = NewObject("Level Container")->get_transform();
        if (InputOutput::Subscribers != nullptr)
        {
            // Without this the subscriptions of the old level's markers would still be counted,
            // and the tests that expect one new subscription would see two.
            InputOutput::Subscribers->Clear();
        }
    }

    int32_t Subscribers(const char* signal)
    {
        if (InputOutput::Subscribers == nullptr)
        {
            return 0;
        }
        // Find gives a pointer to the stored list, or null for a signal that nobody has subscribed
        // to, which counts as 0.
        auto** list = InputOutput::Subscribers->Find(Managed::NewString(signal));
        return list != nullptr ? (*list)->Count() : 0;
    }

    VorlaEngine::Transform* m_Holder = nullptr;
    std::vector<std::string> m_Keys;
};

TEST_F(Achievements, TheLoadUnpacksTheStoredValueAndCompletesSilently)
{
    // The cases store negative values too, so the mark for "nothing stored" has to be a number
    // none of them uses. It also serves as the default when reading back, so an absent key
    // compares equal to it.
    constexpr int32_t kNothing = INT32_MIN;

    struct Case
    {
        const char* what;
        AchievementTrackerType type;
        int32_t max;
        int32_t stored; // kNothing: nothing stored
        bool loadSave;
        int32_t progress;
        bool achieved;
        std::vector<int32_t> flags;
    };

    // A flag array is stored as bits: 5 is binary 101, so flags 0 and 2 are set and the progress
    // is 2 of 6. A counter of 12 against a threshold of 10 shows progress 10 and counts as
    // achieved. Negative values load as no progress for both kinds.
    const Case cases[] = {
        {"flags 5 of 6", AchievementTrackerType::BoolArray, 6, 5, true, 2, false, {0, 2}},
        {"counter past its threshold", AchievementTrackerType::Int, 10, 12, true, 10, true, {}},
        {"nothing stored", AchievementTrackerType::Int, 3, kNothing, true, 0, false, {}},
        {"a negative counter", AchievementTrackerType::Int, 3, -7, true, 0, false, {}},
        {"negative flag bits", AchievementTrackerType::BoolArray, 4, -7, true, 0, false, {}},
        {"loading switched off", AchievementTrackerType::Int, 3, 2, false, 0, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_Reports.clear();
        AchievementManager2* manager = NewManager(c.loadSave);
        Spec spec;
        spec.prefs = "test.load";
        spec.type = c.type;
        spec.max = c.max;
        // The cases share one key, so what the case before left there has to go first.
        Forget(spec.prefs);
        if (c.stored != kNothing)
        {
            Store(spec.prefs, c.stored);
        }
        Achievement2* a = Add(spec);
        // At sixty frames a second this is about 0.83 s, short of the load's wait; the 20 frames
        // below bring it to about 1.17 s, past it.
        RunFrames(50);
        EXPECT_FALSE(a->Loaded) << "the load waits a second";
        RunFrames(20);
        ASSERT_TRUE(a->Loaded);
        EXPECT_EQ(a->Progress, c.progress);
        EXPECT_EQ(a->Achieved, c.achieved);
        EXPECT_EQ(SetFlags(a), c.flags);
        ASSERT_NE(a->iOScheevo, nullptr) << "the platform is the phone";
        EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 0) << "a load shows no pop-up";
        EXPECT_TRUE(g_Reports.empty()) << "a load stores and reports nothing";
        // The stored value must be as it was: the counter of 12 is not rewritten as its clamped
        // progress of 10, and an absent key is not created.
        EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(spec.prefs), kNothing), c.stored);
        if (!c.loadSave)
        {
            // With loading switched off, an explicit Save must leave both the store and the
            // reports alone as well.
            a->iValue = 3;
            a->Save();
            EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(spec.prefs), kNothing), c.stored)
                << "never writes";
            EXPECT_TRUE(g_Reports.empty());
        }
        // The holder and the achievement are children of the manager's object and go with it, so
        // the next case does not have two achievements on one key.
        Object::Destroy(manager->get_gameObject());
        RunFrames(1);
    }

    // An empty key is the object's name.
    NewManager();
    Spec spec;
    spec.prefs = "test.named";
    Store(spec.prefs, 1);
    Achievement2* named = Add(spec);
    named->PrefsName = Managed::NewString("");
    Load();
    EXPECT_EQ(Managed::ToUtf8(named->PrefsName), "test.named");
    EXPECT_TRUE(named->Achieved);
}

TEST_F(Achievements, EveryStoreReportsItsWholePercentAndAchievingTwiceDoesNothing)
{
    AchievementManager2* manager = NewManager();
    Spec thirds;
    thirds.prefs = "test.thirds";
    thirds.max = 3;
    Spec tens;
    tens.prefs = "test.tens";
    tens.max = 10;
    Achievement2* a = Add(thirds);
    Achievement2* b = Add(tens);
    Load();

    // Percentages are cut to whole numbers: 1 of 3 is 33.3 and reported as 33, 2 of 3 is 66.7 and
    // reported as 66. A count of 12 against 10 is held at 100.
    a->iValue = 1;
    a->Save();
    a->iValue = 2;
    a->Save();
    b->iValue = 12;
    b->Save();
    const std::vector<std::pair<std::string, float>> reports = {
        {"test.thirds", 33.0f}, {"test.thirds", 66.0f}, {"test.tens", 100.0f}};
    EXPECT_EQ(g_Reports, reports);
    EXPECT_EQ(Stored("test.tens"), 12) << "the store keeps the count past the threshold";
    EXPECT_EQ(b->Progress, 12);

    a->Achieve();
    EXPECT_EQ(a->Progress, 3);
    EXPECT_EQ(Stored("test.thirds"), 3);
    // The one entry is from Achieve. The other achievement went past its threshold through Save
    // alone, which did not queue a pop-up.
    EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 1);
    // A value the achievement would not write itself. If the second Achieve stored again, the 99
    // would turn back into 3.
    Store("test.thirds", 99);
    const size_t reported = g_Reports.size();
    a->Achieve();
    EXPECT_EQ(Stored("test.thirds"), 99);
    EXPECT_EQ(g_Reports.size(), reported);
    EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 1);
}

TEST_F(Achievements, TheHardSaveWaitsForTheMenusAndWritesOnce)
{
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("achievement-prefs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    PlayerPrefs::OpenStore(folder.string().c_str());
    const std::filesystem::path file = folder / PlayerPrefs::kStoreFileName;
    // Reads the file anew on each call, so it sees what is on disk and not what the preferences
    // hold in memory. A file not yet written reads as empty text and gives false.
    const auto fileHolds = [&file](const char* key)
    {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find(key) != std::string::npos;
    };

    NewManager();
    Spec spec;
    spec.prefs = "test.hardsave";
    spec.max = 5;
    Achievement2* a = Add(spec);
    Load();
    // The level has to be current before the saves, because that is what holds the write back. The
    // saves reach the preferences and raise bHardSave meanwhile.
    EnterLevel();
    a->iValue = 1;
    a->Save();
    a->iValue = 2;
    a->Save();
    EXPECT_TRUE(Achievement2::bHardSave);
    RunFrames(30);
    EXPECT_FALSE(fileHolds("test.hardsave")) << "no write while a level is current";

    // The level is ended by the static alone. One frame in the menus is enough for the write, and
    // the flag drops with it, so later frames do not write again.
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(1);
    EXPECT_TRUE(fileHolds("test.hardsave"));
    EXPECT_FALSE(Achievement2::bHardSave);
    EXPECT_EQ(LinesWith(N::kHardSaveLog), 1u) << "two saves, one hard save";

    // A fresh store reads the value back from the file.
    PlayerPrefs::OpenStore("");
    // With the values dropped and -1 read back, the 2 found after reopening the folder can only
    // come from the file. It is also the later of the two saves.
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(Stored("test.hardsave"), -1);
    PlayerPrefs::OpenStore(folder.string().c_str());
    EXPECT_EQ(Stored("test.hardsave"), 2);
    PlayerPrefs::OpenStore("");
    std::filesystem::remove_all(folder);
}

TEST_F(Achievements, DeathsSetTheirKindsFlagsAndCountEveryDeath)
{
    NewManager();
    Spec kinds;
    kinds.prefs = "test.kinds";
    kinds.routine = "routine07";
    kinds.type = AchievementTrackerType::BoolArray;
    kinds.max = 6;
    Spec tally;
    tally.prefs = "test.tally";
    tally.routine = "routine08thru10";
    tally.max = 3;
    Achievement2* a = Add(kinds);
    Achievement2* t = Add(tally);
    Load();
    EnterLevel();
    // Two achievements at one a frame: after two frames both have been evaluated and have made
    // their markers.
    RunFrames(2);
    ASSERT_TRUE(Object::op_Implicit(a->achieve07marker));
    // The marker's name ends in the threshold of the tally, here 3, so tallies sharing this
    // routine with other thresholds get markers of their own.
    EXPECT_EQ(Managed::ToUtf8(t->achieve0810marker->get_gameObject()->get_name()),
              std::string(N::kDeathTallyMarkerPrefix) + "3");
    EXPECT_EQ(Subscribers(SceneNames::kCritterDeathSignal), 2) << "one subscription each";
    // Two more passes over the list must find the existing markers and not subscribe again; a
    // second subscription would count each death twice.
    RunFrames(4);
    EXPECT_EQ(Subscribers(SceneNames::kCritterDeathSignal), 2);

    g_Reports.clear();
    // This death belongs to none of the six flags, so the flag achievement neither changes nor
    // stores. The tally counts it all the same.
    SendDeath(DeathType::Drowned);
    EXPECT_TRUE(SetFlags(a).empty());
    EXPECT_EQ(Stored("test.kinds"), -1) << "a drowning stores nothing";
    EXPECT_EQ(g_Reports.size(), 1u) << "only the tally stored";
    SendDeath(DeathType::Burned);
    SendDeath(DeathType::Burned);
    EXPECT_EQ(SetFlags(a), std::vector<int32_t>{0});
    EXPECT_EQ(Stored("test.kinds"), 1);
    // One report from the drowning, then two for each of the two burnings, one from the flags and
    // one from the tally: 1 + 2 + 2 = 5. Setting a flag that is already set still stores.
    EXPECT_EQ(g_Reports.size(), 5u) << "the second burning is stored again";
    EXPECT_EQ(t->iValue, 3);
    // The signal only raised the count to 3; the award follows when the manager evaluates the
    // tally again, which the two frames allow for.
    RunFrames(2);
    EXPECT_TRUE(t->Achieved);
    EXPECT_FALSE(a->Achieved);

    // The next level gets a new marker and one new subscription.
    LeaveLevel();
    // Flag 0 from the first level must survive the change of level, since the achievement keeps
    // its own flags and just the marker is new.
    EnterLevel();
    RunFrames(2);
    EXPECT_TRUE(Object::op_Implicit(a->achieve07marker));
    EXPECT_EQ(Subscribers(SceneNames::kCritterDeathSignal), 1) << "the achieved tally is no longer evaluated";
    // Six kinds of death for the five flags still open, so at least one of them adds no flag of
    // its own.
    for (DeathType death : {DeathType::Chopped, DeathType::Exploded, DeathType::Fell, DeathType::Impaled,
                            DeathType::Zapped, DeathType::Shredded})
    {
        SendDeath(death);
    }
    EXPECT_EQ(SetFlags(a), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    RunFrames(2);
    EXPECT_TRUE(a->Achieved);
    // All six bits set: 1 + 2 + 4 + 8 + 16 + 32 = 63.
    EXPECT_EQ(Stored("test.kinds"), 63);
}

TEST_F(Achievements, QuickDeathsNeedTwoSaveableCrittersLostWithinASecond)
{
    NewManager();
    Spec spec;
    spec.prefs = "test.quick";
    spec.routine = "routine11";
    Achievement2* a = Add(spec);
    Load();
    RulesSP* rules = EnterLevel();
    // With one critter to save, two quick losses are impossible. The marker is still made, but it
    // stays unarmed (Bool is false) and does not subscribe, so the death below goes unheard.
    rules->SaveableCritters = 1;
    RunFrames(3);
    ASSERT_TRUE(Object::op_Implicit(a->achieve11marker));
    EXPECT_FALSE(a->achieve11marker->Bool);
    EXPECT_EQ(Subscribers(SceneNames::kCritterDeathSignal), 0);
    SendDeath(DeathType::Burned);
    RunFrames(5);
    EXPECT_FALSE(a->Achieved);

    struct Case
    {
        const char* what;
        float gap;
        bool achieved;
    };

    // The failing gap comes first: an achieved achievement is no longer evaluated, so after the
    // succeeding one the other could not be tested on the same object.
    const Case cases[] = {{"more than a second apart", 1.25f, false}, {"within a second", 0.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LeaveLevel();
        // The count is set before the first frame, because the routine reads it when it makes the
        // marker and decides then whether to listen. A fresh level also gives a fresh marker, so
        // the death of the case before is not paired with this one's.
        EnterLevel()->SaveableCritters = 2;
        RunFrames(3);
        ASSERT_TRUE(Object::op_Implicit(a->achieve11marker));
        EXPECT_TRUE(a->achieve11marker->Bool);
        EXPECT_EQ(Subscribers(SceneNames::kCritterDeathSignal), 1);
        SendDeath(DeathType::Burned);
        // 1.25 s is 75 frames and 0.5 s is 30, on either side of the one-second limit with room
        // for a few frames of delay.
        RunFrames(int32_t(c.gap * 60.0f));
        SendDeath(DeathType::Zapped);
        RunFrames(2);
        EXPECT_EQ(a->Achieved, c.achieved);
    }
}

TEST_F(Achievements, DecalsMustTouchEverySolidBlock)
{
    NewManager();
    Spec spec;
    spec.prefs = "test.decals";
    spec.routine = "routine13";
    Achievement2* a = Add(spec);
    Load();

    // A level without blocks must not count as covered: the marker is made, but it gets no list of
    // boxes and no subscription.
    EnterLevel();
    RunFrames(3);
    ASSERT_TRUE(Object::op_Implicit(a->routine13marker));
    EXPECT_EQ(Subscribers(SceneNames::kBloodDecalSignal), 0) << "no blocks, nothing to watch";
    EXPECT_EQ(a->routine13marker->Generic, nullptr);
    LeaveLevel();

    // Two blocks side by side whose boxes touch at x = 100, a third far away.
    const auto block = [](float x)
    {
        // Built inactive and activated last, so the block wakes with its position, sprite and
        // collider in place. It goes into the container of the current level, so it has to be made
        // after LeaveLevel has replaced that container and before the first evaluation looks for
        // blocks.
        GameObject* object = NewObject("Block", LevelLoader::Instance->LevelContainer, false);
        object->AddComponent<LevelSolidObject2>();
        object->get_transform()->set_position(Vector3(x, 0.0f, 1.0f));
        NewObject("Sprite", object->get_transform());
        GameObject* box = NewObject("Collider", object->get_transform());
        box->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(VorlaEngine::Vector2(64.0f, 64.0f));
        object->SetActive(true);
    };
    // Each box is 64 wide, so the three cover x from 36 to 100, from 100 to 164 and from 568 to
    // 632.
    block(68.0f);
    block(132.0f);
    block(600.0f);
    EnterLevel();
    RunFrames(3);
    ASSERT_TRUE(Object::op_Implicit(a->routine13marker));
    ASSERT_NE(a->routine13marker->Generic, nullptr);
    // The marker holds its list untyped, so the element type here has to match what the routine
    // stored: the bounds of the blocks not yet touched.
    auto* boxes = reinterpret_cast<Managed::List<VorlaEngine::Bounds>*>(a->routine13marker->Generic);
    ASSERT_EQ(boxes->Count(), 3);
    // The signal carries one vector: x and y are the decal's place, and z is its extent, not a
    // depth.
    const auto decal = [](float x, float y, float extent)
    {
        Vector3 value(x, y, extent);
        InputOutput::SendMessage(Managed::NewString(SceneNames::kBloodDecalSignal), nullptr,
                                 Managed::Box(Managed::ClassOf<Vector3>(), &value));
    };
    decal(100.0f, 20.0f, 8.0f);
    EXPECT_EQ(boxes->Count(), 1) << "one decal on the shared edge removes both blocks";
    // Between the blocks: the nearest edge left is at 568, far beyond an extent of 8. It must
    // leave the list as it is.
    decal(400.0f, 0.0f, 8.0f);
    EXPECT_EQ(boxes->Count(), 1);
    // With one block still untouched, evaluations must not award.
    RunFrames(2);
    EXPECT_FALSE(a->Achieved);
    // Removes the last box. The marker's Bool turns true within the signal, while the achievement
    // itself waits for the next evaluation.
    decal(600.0f, 0.0f, 20.0f);
    EXPECT_TRUE(a->routine13marker->Bool);
    RunFrames(2);
    EXPECT_TRUE(a->Achieved);
}

TEST_F(Achievements, CrittersAndDrumsOfTheLevelAward)
{
    NewManager();
    Spec oiled{"test.oiled", "routine04"};
    Spec shave{"test.shave", "routine06"};
    Spec drum{"test.drum", "routine05"};
    drum.type = AchievementTrackerType::BoolArray;
    drum.max = 2;
    Achievement2* o = Add(oiled);
    Achievement2* c = Add(shave);
    Achievement2* d = Add(drum);
    Load();

    // Critters as the level's object list holds them, made from critter records.
    LevelLoader::ListAllObjects = Managed::NewList<LevelObject2*>();
    // Stands in for a loaded critter: Type names the record class it would have come from, and the
    // object list is where the routines look for it. The list must exist before the first call.
    const auto critter = [](bool isOiled, bool captured, float hp)
    {
        Critter2* one = Dormant<Critter2>("Critter");
        one->Type = Managed::GetSystemType(Managed::ClassOf<Game::Critter>());
        one->IsOiled = isOiled;
        one->Captured = captured;
        one->HP = hp;
        LevelLoader::ListAllObjects->Add(one);
        return one;
    };
    RulesSP* rules = EnterLevel();
    // Two near misses for the third kind of critter: this one is captured and dry but has too much
    // health at 0.5, the next is weak enough at 0.1 but oiled. The oiled one is enough for the
    // first achievement.
    critter(false, true, 0.5f);
    critter(true, true, 0.1f);
    RunFrames(6);
    EXPECT_TRUE(o->Achieved);
    EXPECT_FALSE(c->Achieved) << "captured and hurt, but oiled";
    // Captured, dry and down to 0.2 at once, on a single critter, is what the second achievement
    // needs.
    critter(false, true, 0.2f);
    RunFrames(6);
    EXPECT_TRUE(c->Achieved);

    // A level finished without a floating drum sets the second flag only.
    EXPECT_TRUE(SetFlags(d).empty());
    // The drum achievement is decided at the end of a level: flag 1 for a level finished without a
    // floating drum, flag 0 for one in which a drum floated. It takes both, so at least two
    // levels.
    rules->bLevelIsDone = true;
    RunFrames(6);
    EXPECT_EQ(SetFlags(d), std::vector<int32_t>{1});
    EXPECT_FALSE(d->Achieved);
    LeaveLevel();

    // A drum seen floating in the next level sets the first when that level ends.
    GameObject* barrel = NewObject("Drum", LevelLoader::Instance->LevelContainer, false);
    // A gravity scale of 0 is what makes the drum count as floating; no physics has to lift it.
    barrel->AddComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
    barrel->AddComponent<LevelObject2>()->Type = Managed::GetSystemType(Managed::ClassOf<Game::Oildrum>());
    barrel->SetActive(true);
    // The new rules replace the finished ones. Writing to the old pointer would not end this
    // level.
    rules = EnterLevel();
    RunFrames(6);
    // Seeing the drum float leaves a marker in the level and no flag yet. Flag 0 waits for the
    // level's end, so a level left early would not count.
    ASSERT_TRUE(Object::op_Implicit(d->routine05markerBubble));
    EXPECT_EQ(SetFlags(d), std::vector<int32_t>{1});
    rules->bLevelIsDone = true;
    RunFrames(6);
    EXPECT_TRUE(d->Achieved);
    // Flag 0 gives 1 and flag 1 gives 2, together 3.
    EXPECT_EQ(Stored("test.drum"), 3);
    LevelLoader::ListAllObjects = nullptr;
}

TEST_F(Achievements, TheSpeedRunTimerStartsAtTheFirstUnpausedEvaluation)
{
    NewManager();
    Spec spec;
    spec.prefs = "test.speed";
    spec.routine = "routine14";
    Achievement2* a = Add(spec);
    Load();
    // Dormant, so the pause state is just what the test writes.
    PauseIngame::Instance = Dormant<PauseIngame>("Pause");
    PauseIngame::Instance->IsPaused = true;
    RulesSP* rules = EnterLevel();
    // Two seconds of paused evaluations. Were the timer to start here, the reading of 30 further
    // down would be off by two.
    RunFrames(120);
    EXPECT_FALSE(Object::op_Implicit(a->routine14marker)) << "evaluations while paused make no marker";
    PauseIngame::Instance->IsPaused = false;
    RunFrames(1);
    ASSERT_TRUE(Object::op_Implicit(a->routine14marker));
    EXPECT_TRUE(a->routine14marker->isTimer);
    // 600 frames of 0.05 s make 30 s on the level's timer. The tolerance takes in rounding and the
    // frame in which the marker was made.
    RunFrames(600, 0.05);
    EXPECT_NEAR(a->routine14marker->Timer, 30.0f, 0.1f);
    // The time is judged when the level ends, so the award needs this flag and one more
    // evaluation.
    rules->bLevelIsDone = true;
    RunFrames(1);
    EXPECT_TRUE(a->Achieved);
}

TEST_F(Achievements, PerfectScoresAreLostAgainWhenTheCountDrops)
{
    NewManager();
    Spec stage;
    stage.prefs = "test.stage";
    stage.routine = "routine12";
    stage.max = 3;
    // No level is entered in this test, so the achievement has to be evaluated in the menus. The
    // double check keeps it evaluated after it is achieved; without that it could not be lost
    // again.
    stage.ingameOnly = false;
    stage.doubleCheck = true;
    Spec all = stage;
    all.prefs = "test.all";
    all.routine = "routine22";
    all.max = 5;
    Achievement2* a = Add(stage);
    Achievement2* b = Add(all);
    Load();
    // Two passes with neither the progress nor the campaign in place. The routine has to wait
    // without storing, and a stored 0 would show up here as something other than -1.
    RunFrames(4);
    EXPECT_EQ(Stored("test.stage"), -1) << "without the progress and the campaign nothing runs";

    ProgressManager::Instance = Dormant<ProgressManager>("Progress");
    Game::Campaign::Instance = Dormant<Game::Campaign>("Campaign");
    // Three levels to a stage and five in the campaign: the first achievement is about a stage's
    // worth, the second about the whole list.
    Game::Campaign::Instance->LevelsPerStage = 3;
    // The names stay null; the list is there for its length of 5, which matches the scores below.
    auto* levels =
        reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, 5));
    Game::Campaign::Instance->LevelList = levels;
    auto* perfect = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 5));
    // The manager reads the same array that the test keeps writing to, so changing an entry later
    // needs no further call.
    ProgressManager::Instance->bPerfectScore = perfect;
    for (int32_t i = 0; i < 5; ++i)
    {
        (*perfect)[i] = true;
    }
    RunFrames(4);
    EXPECT_TRUE(a->Achieved);
    EXPECT_TRUE(b->Achieved);
    EXPECT_EQ(Stored("test.stage"), 3);
    EXPECT_EQ(Stored("test.all"), 5);

    (*perfect)[1] = false;
    // The level at index 1 belongs to the first stage as well as to the campaign, so both counts
    // drop by one: 3 to 2, and 5 to 4. The lower count is stored too, and both awards are
    // withdrawn.
    RunFrames(4);
    EXPECT_FALSE(a->Achieved);
    EXPECT_FALSE(b->Achieved);
    EXPECT_EQ(Stored("test.stage"), 2);
    EXPECT_EQ(Stored("test.all"), 4);
    EXPECT_EQ(a->Progress, 2);
}

TEST_F(Achievements, TheRulesCountersFiresAndRestartsAward)
{
    NewManager();
    Spec saved{"test.saved", "routine15"};
    Spec extra{"test.extra", "routine24"};
    Spec fires{"test.fires", "routine16"};
    Spec restarts{"test.restarts", "routine03"};
    restarts.max = 2;
    Achievement2* s = Add(saved);
    Achievement2* e = Add(extra);
    Achievement2* f = Add(fires);
    Achievement2* r = Add(restarts);
    Load();
    RulesSP* rules = EnterLevel();
    // Three saved against two saveable meets both conditions by count. What tells the two apart is
    // the end of the level, which just the first one waits for.
    rules->SaveableCritters = 2;
    rules->CrittersSaved = 3;
    // Four achievements at one a frame, so eight frames are two full passes.
    RunFrames(8);
    EXPECT_TRUE(e->Achieved) << "more saved than saveable, without a level end";
    EXPECT_FALSE(s->Achieved);
    rules->bLevelIsDone = true;
    RunFrames(8);
    EXPECT_TRUE(s->Achieved);

    // 39 fires and a permanent one are not enough; the fortieth lit one is.
    Fire2::Fires = Managed::NewList<Fire2*>();
    for (int32_t i = 0; i < 40; ++i)
    {
        Fire2* fire = Dormant<Fire2>("Fire");
        // The first of the forty is permanent and is not counted, which leaves 39, one short.
        fire->Permanent = i == 0;
        Fire2::Fires->Add(fire);
    }
    RunFrames(8);
    EXPECT_FALSE(f->Achieved);
    // The fires on inactive objects count by being in the list. This one brings the number that
    // are not permanent to 40.
    Fire2::Fires->Add(Dormant<Fire2>("Fire"));
    RunFrames(8);
    EXPECT_TRUE(f->Achieved);

    Achievement2::bConfirmRestart = true;
    // The routine drops the flag when it counts the restart. Eight frames evaluate it twice, and
    // the stored 1 shows that the second pass did not count the same restart again.
    RunFrames(8);
    EXPECT_FALSE(Achievement2::bConfirmRestart);
    EXPECT_EQ(Stored("test.restarts"), 1);
    EXPECT_EQ(LinesWith(std::string(N::kRestartCountLog) + "1"), 1u);
    Achievement2::bConfirmRestart = true;
    RunFrames(8);
    EXPECT_TRUE(r->Achieved);
    EXPECT_EQ(Stored("test.restarts"), 2);
}

TEST_F(Achievements, TheManagerFiltersStopAtTheFirstThatApplies)
{
    struct Case
    {
        const char* what;
        Spec spec;
        // 0: menus, 1: a campaign level named "Alpha", 2: another level, 3: an editor level, 4: a level
        // being built.
        int32_t where;
        bool achievedBefore;
        bool evaluated;
    };

    // The specs are built by copying and changing one switch at a time, so each case differs from
    // its neighbour in the filter it is about.
    Spec plain{"test.filter", "routine03"};
    Spec anywhere = plain;
    anywhere.ingameOnly = false;
    Spec kept = anywhere;
    kept.doubleCheck = true;
    Spec campaign = plain;
    campaign.campaignOnly = true;
    Spec alpha = anywhere;
    alpha.specificLevel = "Alpha";
    const Case cases[] = {
        {"achieved", anywhere, 1, true, false},
        {"achieved but kept", kept, 1, true, true},
        {"a level being built", anywhere, 4, false, false},
        {"an editor level", anywhere, 3, false, false},
        {"in-game only in the menus", plain, 0, false, false},
        {"in-game only in a level", plain, 2, false, true},
        {"campaign only outside the campaign", campaign, 2, false, false},
        {"campaign only in the campaign", campaign, 1, false, true},
        {"a specific level in the menus", alpha, 0, false, false},
        {"a specific level in the editor", alpha, 3, false, false},
        {"a specific level elsewhere", alpha, 2, false, false},
        {"a specific level there", alpha, 1, false, true},
        {"anywhere in the menus", anywhere, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LevelLoader::LevelCurrent = nullptr;
        LevelLoader::iCampaignLevelIndex = -1;
        AchievementManager2* manager = NewManager();
        Achievement2* a = Add(c.spec);
        // The restart count starts only where it is evaluated.
        a->MaxProgress = 100;
        Load();
        ASSERT_TRUE(a->Loaded);
        // Set by hand after the load, because the load works it out from the stored value and
        // would overwrite it.
        a->Achieved = c.achievedBefore;
        if (c.where == 1)
        {
            EnterLevel("Alpha");
            // The index is what makes it a campaign level. The case of another level keeps -1 and
            // so falls to the campaign filter.
            LevelLoader::iCampaignLevelIndex = 0;
        }
        else if (c.where >= 2)
        {
            EnterLevel("Beta", c.where == 3);
        }
        LevelLoader::bLoadingLevel = c.where == 4;
        // A probe for the routine itself: the restart routine drops this flag when it runs, so a
        // flag still up after the frame means that a filter stopped the evaluation.
        Achievement2::bConfirmRestart = true;
        // One frame is one evaluation, and with a single achievement in the manager it has to be
        // this one.
        RunFrames(1);
        // Put back before the checks, since it is a static that the fixture's SetUp and TearDown
        // do not reset.
        LevelLoader::bLoadingLevel = false;
        EXPECT_EQ(manager->TestAchievement, a);
        EXPECT_EQ(manager->fail, !c.evaluated);
        EXPECT_EQ(!Achievement2::bConfirmRestart, c.evaluated);
        Object::Destroy(manager->get_gameObject());
        // An evaluated case has stored a restart count of 1 under the shared key, and the next
        // case would load it.
        Forget(c.spec.prefs);
        RunFrames(1);
    }

    // Not yet loaded.
    AchievementManager2* manager = NewManager();
    Achievement2* a = Add(anywhere);
    // One frame is well short of the load's one-second wait. The same settings pass in the menus
    // once loaded, so the missing load is what stops it.
    RunFrames(1);
    EXPECT_FALSE(a->Loaded);
    EXPECT_TRUE(manager->fail);
}

TEST_F(Achievements, ScreenDataOutsideTheStoredRangeIsReadSafely)
{
    AchievementManager2* manager = NewManager();
    Spec zero{"test.zero", "routine03"};
    zero.max = 0;
    zero.ingameOnly = false;
    Spec wide{"test.wide", "routine07"};
    wide.type = AchievementTrackerType::BoolArray;
    wide.max = 40;
    Spec unknown{"test.unknown", "routine99"};
    unknown.ingameOnly = false;
    Achievement2* a = Add(zero);
    Achievement2* w = Add(wide);
    Achievement2* u = Add(unknown);
    Store("test.zero", 0);
    Load();
    EXPECT_EQ(a->MaxProgress, 1);
    // The flags share one 32-bit integer whose sign bit is not used, since a negative value loads
    // as no flags. That leaves 31, so 40 is cut down to it and the array gets the same length.
    EXPECT_EQ(w->MaxProgress, 31);
    EXPECT_EQ(w->bValues->Length(), 31);
    EXPECT_EQ(LinesWith("test.zero"), 1u);
    EXPECT_EQ(LinesWith("test.wide"), 1u);
    EXPECT_EQ(Stored("test.zero"), 0) << "the stored value is untouched";
    a->Achieve();
    ASSERT_FALSE(g_Reports.empty());
    // With the threshold raised from 0 to 1, achieving is 1 of 1 and gives a plain 100 percent in
    // place of a division by zero.
    EXPECT_EQ(g_Reports.back(), std::make_pair(std::string("test.zero"), 100.0f));

    // Three achievements in thirty frames means ten evaluations of the unknown routine.
    // bRoutineMissing remembers the first failure, so the error is logged once and not on each
    // pass.
    RunFrames(30);
    EXPECT_EQ(LinesWith("no condition routine named 'routine99'"), 1u) << "one error, once";
    EXPECT_TRUE(u->bRoutineMissing);
    EXPECT_EQ(LinesWith("couldn't be started"), 0u);
    (void)manager;
}

// The achievements screen with the game's own table.
class AchievementsScreen : public Achievements
{
protected:
    void SetUp() override
    {
        Achievements::SetUp();
        for (const AchievementEntry& entry : kAchievementTable)
        {
            // The table's own keys are cleared before the screen is built, so no row starts with
            // progress, and are handed to the base's TearDown to be cleared again.
            m_Keys.emplace_back(entry.prefsName);
            Forget(entry.prefsName);
        }
    }

    AchievementManager2* Build()
    {
        PrefabArtSource art(nullptr);
        AchievementManager2* manager = BuildAchievementsScreen(nullptr, art);
        RunFrames(1, kStep);
        return manager;
    }

    // Past the load on a clock of eighths of a second, which the game time holds exactly.
    void LoadExactly() { RunFrames(10, kStep); }

    // A power of two, so adding it up brings no rounding: 8 steps are exactly 1 s and 4 are
    // exactly 0.5 s. The pop-up tests count frames and compare positions with == on the strength
    // of that.
    static constexpr double kStep = 0.125;

    // Gives null for a key the table does not have, so a test should check the result before using
    // it.
    Achievement2* Named(AchievementManager2* manager, const char* prefs)
    {
        for (int32_t i = 0; i < manager->Achievements->Length(); ++i)
        {
            Achievement2* a = (*manager->Achievements)[i];
            if (Managed::ToUtf8(a->PrefsName) == prefs)
            {
                return a;
            }
        }
        return nullptr;
    }

    QZ::AchievementTemplate* RowOf(AchievementManager2* manager, Achievement2* a)
    {
        for (int32_t i = 0; i < manager->Indicators->Length(); ++i)
        {
            if ((*manager->Indicators)[i]->Achievement == a)
            {
                return (*manager->Indicators)[i];
            }
        }
        return nullptr;
    }

    // The height of the pop-up's lower edge against its anchor: 0 when it is fully in view, minus
    // its own height when it is hidden below.
    static float Inset(VorlaEngine::RectTransform* popup) { return popup->get_offsetMin().y; }

    static std::string Shown(VorlaEngine::UI::Text* text) { return Managed::ToUtf8(text->get_text()); }
};

TEST_F(AchievementsScreen, TheListHasARowPerAchievementAndEachRoutineStartsOnceAPass)
{
    AchievementManager2* manager = Build();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(AchievementManager2::Instance, manager);
    ASSERT_NE(manager->Achievements, nullptr);
    ASSERT_EQ(manager->Achievements->Length(), int32_t(std::size(kAchievementTable)));
    ASSERT_EQ(manager->Indicators->Length(), manager->Achievements->Length());
    EXPECT_FALSE(manager->Canvas->get_enabled()) << "the screen starts hidden";
    EXPECT_FALSE(manager->AchievementTemplate->get_activeInHierarchy());
    for (int32_t i = 0; i < manager->Achievements->Length(); ++i)
    {
        Achievement2* a = (*manager->Achievements)[i];
        EXPECT_EQ(Managed::ToUtf8(a->PrefsName), kAchievementTable[i].prefsName) << "child order";
        EXPECT_TRUE(a->HasRoutine()) << kAchievementTable[i].prefsName;
        EXPECT_EQ(Managed::ToUtf8((*manager->Indicators)[i]->get_gameObject()->get_name()), kAchievementTable[i].name);
    }
    Load();
    EnterLevel("First Flicks");
    LevelLoader::iCampaignLevelIndex = 0;
    std::vector<Achievement2*> seen;
    std::vector<Achievement2*> started;
    const int32_t count = manager->Achievements->Length();
    // As many frames as two full passes need. The manager's current achievement is noted in each
    // frame, and the ones no filter stopped are noted a second time in their own list.
    for (int32_t frame = 0; frame < 2 * count; ++frame)
    {
        RunFrames(1);
        seen.push_back(manager->TestAchievement);
        if (!manager->fail)
        {
            started.push_back(manager->TestAchievement);
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The second pass has to repeat the first in the same order. Together with the count of
        // two for each, this shows that no achievement is skipped or evaluated twice within a
        // pass.
        EXPECT_EQ(seen[i], seen[i + count]);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), (*manager->Achievements)[i]), 2);
    }
    // Only the named levels of other campaign levels stay out.
    EXPECT_EQ(started.size(), size_t(2 * (count - 6)));
}

TEST_F(AchievementsScreen, RowsShowTheirLayoutProgressAndCompletedColours)
{
    // Stored before the screen is built, so the value arrives through the ordinary load and the
    // row shows 4 of 10 from the start.
    Store("achLose10", 4);
    AchievementManager2* manager = Build();
    Load();
    Achievement2* once = Named(manager, "achFirstFlight");
    Achievement2* tally = Named(manager, "achLose10");
    ASSERT_NE(once, nullptr);
    ASSERT_NE(tally, nullptr);
    QZ::AchievementTemplate* onceRow = RowOf(manager, once);
    QZ::AchievementTemplate* tallyRow = RowOf(manager, tally);
    // An achievement of one step has the large name and no progress line; one with more steps has
    // the small name to make room for it.
    EXPECT_TRUE(onceRow->TextNameLarge->get_enabled());
    EXPECT_FALSE(onceRow->TextNameSmall->get_enabled());
    EXPECT_EQ(Shown(onceRow->TextNameLarge), "First Flight");
    EXPECT_FALSE(onceRow->TextProgress->get_gameObject()->get_activeInHierarchy()) << "no progress for one step";
    EXPECT_TRUE(tallyRow->TextNameSmall->get_enabled());
    EXPECT_TRUE(tallyRow->TextProgress->get_gameObject()->get_activeInHierarchy());
    EXPECT_EQ(Shown(tallyRow->TextProgress), std::string("4") + N::kProgressSeparator + "10");

    // Nothing refreshes during play; the count past its threshold shows clamped.
    EnterLevel();
    // The row must still read 4 after this save, because rows are refreshed in the menus and a
    // level is current here.
    tally->iValue = 12;
    tally->Save();
    RunFrames(10);
    EXPECT_EQ(Shown(tallyRow->TextProgress), std::string("4") + N::kProgressSeparator + "10");
    VorlaEngine::UI::Image* icon = (*tallyRow->GrayscaleRenderers)[0];
    // Taken while the row is still open, to tell the common material from the row's own copy
    // later.
    VorlaEngine::Material* shared = icon->get_material();
    tally->Achieve();
    // Back in the menus the rows refresh again, within the three frames below.
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(3);
    EXPECT_EQ(Shown(tallyRow->TextProgress), std::string("10") + N::kProgressSeparator + "10");
    EXPECT_EQ(tallyRow->SliderProgress->get_maxValue(), 10.0f);
    EXPECT_EQ(tallyRow->SliderProgress->get_value(), 10.0f) << "the slider keeps to its range";
    VorlaEngine::Material* own = icon->get_material();
    ASSERT_TRUE(Object::op_Implicit(own));
    // The completed look is a property of the material. Set on the shared one it would colour the
    // open rows too, so a completed row gets copies, a separate one for each of its pictures.
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetFloat(Managed::NewString(N::kCompletedProperty)), 1.0f);
    EXPECT_NE((*tallyRow->GrayscaleRenderers)[1]->get_material(), own) << "a copy for each picture";
    VorlaEngine::UI::Image* openIcon = (*onceRow->GrayscaleRenderers)[0];
    EXPECT_EQ(openIcon->get_material(), shared) << "open rows keep the shared material";
}

TEST_F(AchievementsScreen, TwoCompletedAchievementsPopUpOneAfterTheOther)
{
    AchievementManager2* manager = Build();
    LoadExactly();
    Achievement2* first = Named(manager, "achFirstFlight");
    Achievement2* second = Named(manager, "achScrapMetal");
    VorlaEngine::RectTransform* popup = manager->Popup;
    const float h = popup->get_rect().height();
    const double dt = kStep;

    first->Achieve();
    second->Achieve();
    // Repeats by both routes: achieving again stops because it is already achieved, and a direct
    // notification finds the entry in the list. Neither adds a third entry.
    first->Achieve();
    manager->NotifyOfAchievement(second);
    EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 2) << "each once";
    EXPECT_TRUE(manager->CheevosCanvas->get_enabled());
    // The first frame just places the pop-up out of sight; the second activates it with the name
    // set. Shown a frame too early, it would flash in its old place or with old text.
    RunFrames(1, dt);
    EXPECT_FALSE(popup->get_gameObject()->get_activeInHierarchy());
    EXPECT_EQ(Inset(popup), -h) << "hidden below the edge";
    RunFrames(1, dt);
    EXPECT_TRUE(popup->get_gameObject()->get_activeInHierarchy());
    EXPECT_EQ(Shown(manager->PopupName), "First Flight");
    EXPECT_EQ(Inset(popup), -h);

    // Measured in frames of an eighth of a second from here.
    const auto framesUntil = [&](auto condition)
    {
        // The frame is run before the condition is looked at, so a result of 1 means the next
        // frame. Counting starts where the previous call stopped, so the checks below form one
        // timeline and cannot be reordered. After 200 frames it gives -1, which fails the
        // comparison instead of hanging.
        for (int32_t frames = 1; frames <= 200; ++frames)
        {
            RunFrames(1, dt);
            if (condition())
            {
                return frames;
            }
        }
        return -1;
    };
    EXPECT_EQ(framesUntil([&] { return manager->CheevosCamera->get_enabled(); }), 8) << "1.0 s later";
    EXPECT_EQ(Inset(popup), -h);
    EXPECT_EQ(framesUntil([&] { return Inset(popup) == 0.0f; }), 4) << "slides in over 0.5 s";
    // 3.5 s are 28 frames in place; the twenty-ninth is the first in which the slide-out has moved
    // it.
    EXPECT_EQ(framesUntil([&] { return Inset(popup) != 0.0f; }), 29) << "lingers 3.5 s";
    EXPECT_EQ(framesUntil([&] { return Shown(manager->PopupName) == "Scrap Metal"; }), 5)
        << "slides out over 0.5 s, then the second";
    // The first entry has left the list and the second stays in it while it is being shown, so the
    // list is not empty until the last pop-up is done.
    EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 1);
    // 80 frames are 10 s, ample for the second pop-up, which takes about 5.5 s: 1 to wait, 0.5 in,
    // 3.5 to linger and 0.5 out.
    RunFrames(80, dt);
    EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 0);
    EXPECT_FALSE(manager->bPoppingUp);
    EXPECT_FALSE(manager->CheevosCanvas->get_enabled());
    EXPECT_FALSE(manager->CheevosCamera->get_enabled());
    EXPECT_FALSE(popup->get_gameObject()->get_activeInHierarchy());
}

TEST_F(AchievementsScreen, ALongFrameSkipsTheSlideInAndTheGameServiceBannerReplacesThePopUp)
{
    AchievementManager2* manager = Build();
    LoadExactly();
    VorlaEngine::RectTransform* popup = manager->Popup;
    const float h = popup->get_rect().height();
    // The frame of a second reaches the scripts whole.
    TimeManager& time = *GetTimeManager();
    // The time manager cuts long frames to its maximum, so without raising it the frame of one
    // second would arrive shortened. The old value is kept because it has to be put back further
    // down.
    const float maximum = time.GetMaximumDeltaTime();
    time.SetMaximumDeltaTime(2.0f);
    Named(manager, "achFirstFlight")->Achieve();
    // Stops at the frame in which the camera comes on, the moment the slide-in begins. The limit
    // of 40 frames keeps a pop-up that does not start from looping for ever.
    for (int32_t i = 0; i < 40 && !manager->CheevosCamera->get_enabled(); ++i)
    {
        RunFrames(1, 0.125);
    }
    ASSERT_TRUE(manager->CheevosCamera->get_enabled());
    // The slide-in lasts 0.5 s, so a frame of 1 s steps over all of it and no position in between
    // is set. The pop-up stays where it was, below the edge.
    RunFrames(1, 1.0);
    EXPECT_EQ(Inset(popup), -h) << "no placement";
    // 27 frames are 3.375 s, one frame short of the linger time of 3.5 s. The next frame starts
    // the slide-out from its first position, which is fully in view.
    RunFrames(27, 0.125);
    EXPECT_EQ(Inset(popup), -h) << "hidden for the linger time";
    RunFrames(1, 0.125);
    EXPECT_EQ(Inset(popup), 0.0f) << "shown for the first frame of the slide-out";
    RunFrames(1, 0.125);
    EXPECT_LT(Inset(popup), 0.0f);
    EXPECT_GT(Inset(popup), -h);
    RunFrames(10, 0.125);
    EXPECT_FALSE(manager->bPoppingUp);
    time.SetMaximumDeltaTime(maximum);

    SocialManager::Instance = Dormant<SocialManager>("Social");
    // Signed in, the game service shows its own banner, so the achievement is not queued here.
    // Storing is separate from showing and still happens.
    SocialManager::Instance->GameCenterSignedIn = true;
    Named(manager, "achScrapMetal")->Achieve();
    EXPECT_EQ(manager->ListAchievementsToProcess->Count(), 0);
    EXPECT_FALSE(manager->bPoppingUp);
    EXPECT_EQ(Stored("achScrapMetal"), 1) << "still stored";
}

// The restart overlay of the game scene counts for the restart achievement.
class AchievementsInPlay : public SceneTesting::ScenePlayFixture
{
protected:
    // The full scene runs the achievements from the game's table, so their real keys may have been
    // stored by the end of a test. The transition flag is static and would otherwise reach the
    // next test.
    void TearDown() override
    {
        for (const AchievementEntry& entry : kAchievementTable)
        {
            Forget(entry.prefsName);
        }
        CamTransition::IsTransitioning = false;
        ScenePlayFixture::TearDown();
    }
};

TEST_F(AchievementsInPlay, AConfirmedRestartCountsOnce)
{
    // Counts left by earlier tests must go before the achievements load, which waits a second. The
    // 70 frames after the level's start cover the rest of that wait, so the restart is counted on
    // top of nothing.
    for (const AchievementEntry& entry : kAchievementTable)
    {
        Forget(entry.prefsName);
    }
    ASSERT_NE(m_Scene.achievements, nullptr);
    const std::string level = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                              "  <RulesetType>Singleplayer</RulesetType>\n  <Name>Restarts</Name>\n"
                              "  <LevelStyle>Desert</LevelStyle>\n  <ListAllObjects></ListAllObjects>\n</Level>\n";
    ASSERT_TRUE(LoadText("Restarts", level));
    RunFrames(70);
    // Begins the restart as confirmed, which raises bConfirmRestart and loads the level again.
    // While the level is being built the manager evaluates nothing, so the count comes after the
    // reload.
    m_Scene.restart->Init();
    // The reload's screen, then one pass of the list.
    RunUntilLoaded();
    RunFrames(30);
    EXPECT_FALSE(Achievement2::bConfirmRestart);
    // Exactly 1: the flag was dropped when the restart was counted, and the frames that followed
    // did not count it again.
    EXPECT_EQ(Stored("achTryAgain"), 1);
}

TEST_F(AchievementsInPlay, TheBackControlFlingsTheScreensCanvas)
{
    AchievementManager2* manager = m_Scene.achievements;
    ASSERT_NE(manager, nullptr);
    RunFrames(2);
    // Cleared first, so that the flag seen after IGiveUp is known to come from that call.
    CamTransition::IsTransitioning = false;
    manager->Canvas->set_enabled(true);
    manager->IGiveUp();
    EXPECT_TRUE(CamTransition::IsTransitioning);
    // Two seconds, enough for the fling to end; the canvas has to be off by then, and not merely
    // out of view.
    RunFrames(120);
    EXPECT_FALSE(CamTransition::IsTransitioning);
    EXPECT_FALSE(manager->Canvas->get_enabled()) << "the screen is flung away";
}
} // namespace
