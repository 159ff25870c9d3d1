/*
 * Checks how the manager table is filled, validated, rebuilt and emptied. The tests create
 * managers through the class registry, which leaves the table untouched, then hand them over
 * through a slot setter, a validation, a rebuild or one of the two loaders. The loaders take
 * either a list built here or a path, which is resolved through a replaceable file source.
 * Managers and table are process-wide, so the fixture deletes them around every test, and some
 * tests also do so between cases.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/GlobalManagerFileSource.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
// Every test starts and ends with no manager loaded and an empty table.
class ManagerTableTest : public testing::Test
{
protected:
    void SetUp() override { DeleteAllManagers(); }

    void TearDown() override { DeleteAllManagers(); }

    // Empties the table by deleting the objects rather than by clearing slots, and so relies on a
    // deleted manager leaving its slot. The ASSERT ends only this helper, not the calling test,
    // though the test is still marked as failed.
    static void DeleteAllManagers()
    {
        // The managers are gathered before the first one is deleted, so the search never runs over
        // objects that are going away.
        std::vector<Object*> managers;
        FindObjectsOfClass(GameManager::kClassID, &managers, false);
        for (Object* manager : managers)
        {
            DeleteObjectNow(manager);
        }
        for (GameManager* slot : GetManagerTable().managers)
        {
            ASSERT_EQ(slot, nullptr);
        }
    }

    // Creates the manager of a slot's class without putting it in the table; the slot stays empty
    // until a setter, validation, rebuild or load fills it. The caller gets no ownership to
    // release, since the fixture deletes the object at the end. Gives null if the class is no
    // GameManager.
    static GameManager* Make(int32_t slot)
    {
        return dynamic_cast<GameManager*>(CreateObjectByClassID(GetManagerTable().classIDs[slot], 0, kMemBaseObject));
    }
};
} // namespace

TEST_F(ManagerTableTest, SlotsResolveTheirClassesByName)
{
    // Indexed by slot, so the order matters as much as the ids. The first 18 are project managers
    // and the last 5 are level managers, the split that the rebuild test relies on.
    const int32_t expected[kManagerSlotCount] = {129, 13,  78,  11,  94, 116, 30, 5,   98,  55,  141, 47,
                                                 147, 149, 155, 126, 19, 300, 29, 104, 127, 157, 196};
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        SCOPED_TRACE(GetManagerSlotClassName(slot));
        EXPECT_EQ(GetManagerTable().classIDs[slot], expected[slot]);
    }
}

TEST_F(ManagerTableTest, ExistingManagersAreReachedThroughTheirSlots)
{
    EXPECT_EQ(GetTimeManager(), nullptr);
    GameManager* time = Make(kTimeManagerSlot);
    GameManager* input = Make(kInputManagerSlot);
    SetManagerBySlot(kTimeManagerSlot, time);
    SetManagerBySlot(kInputManagerSlot, input);
    EXPECT_EQ(GetTimeManager(), dynamic_cast<TimeManager*>(time));
    EXPECT_EQ(GetInputManager(), dynamic_cast<InputManager*>(input));
    EXPECT_TRUE(IsManagerSlotFilled(kInputManagerSlot));

    // A deleted manager leaves its slot at once.
    DeleteObjectNow(time);
    EXPECT_FALSE(IsManagerSlotFilled(kTimeManagerSlot));
    EXPECT_EQ(GetTimeManager(), nullptr);
}

TEST_F(ManagerTableTest, ValidationNamesMissingAndDoubledProjectManagers)
{
    // Makes one of each project manager except the tag and audio managers; slots from
    // kGlobalManagerSlotCount on belong to level managers and are left out.
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        if (slot != kTagManagerSlot && slot != kAudioManagerSlot && slot < kGlobalManagerSlotCount)
        {
            Make(slot);
        }
    }
    Make(kTagManagerSlot);
    Make(kTagManagerSlot);
    // Problems are joined in slot order, each with a leading space: the tag manager (slot 2) comes
    // before the audio manager (slot 3). Validation also fills the slots that have exactly one
    // manager.
    const std::string problems = Str(ValidateGlobalManagers());
    EXPECT_EQ(problems, " Too many instances of TagManager Missing AudioManager");
    // A doubled manager leaves its slot empty here, whereas a rebuild picks one of the copies.
    EXPECT_FALSE(IsManagerSlotFilled(kTagManagerSlot));
    EXPECT_FALSE(IsManagerSlotFilled(kAudioManagerSlot));
    EXPECT_TRUE(IsManagerSlotFilled(kBuildSettingsSlot));
    // Level managers are never reported here.
    EXPECT_FALSE(IsManagerSlotFilled(kRenderSettingsSlot));
}

TEST_F(ManagerTableTest, RebuildFillsEverySlotAndKeepsTheLowestIdOfDuplicates)
{
    GameManager* first = Make(kRenderSettingsSlot);
    GameManager* second = Make(kRenderSettingsSlot);
    const std::string reports = CaptureReports([] { RebuildManagerTable(); });
    EXPECT_EQ(CountOccurrences(reports, "Multiple managers are loaded of type: RenderSettings"), 1u);
    // The count above checks the wording for RenderSettings; this one shows that no other class
    // was reported as doubled.
    EXPECT_EQ(CountOccurrences(reports, "Multiple managers"), 1u);
    // The lower id is worked out instead of being taken from the order of creation.
    GameManager* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    EXPECT_EQ(GetManagerBySlot(kRenderSettingsSlot), lower);

    // Only the two RenderSettings were made by the test, so the other slots can be filled only by
    // managers that the rebuild created.
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        SCOPED_TRACE(GetManagerSlotClassName(slot));
        ASSERT_TRUE(IsManagerSlotFilled(slot));
        EXPECT_STREQ(GetManagerBySlot(slot)->GetName(), GetManagerSlotClassName(slot));
    }
    // Made from code: no tag names until a read fills the defaults.
    ASSERT_NE(GetTagManager(), nullptr);
    EXPECT_EQ(GetTagManager()->TagOfName("Untagged"), -1);

    std::vector<InstanceID> levelIDs;
    CollectLevelManagerIDs(levelIDs);
    // 23 slots less 18 project slots leaves 5 level managers. RenderSettings is the second of
    // them, hence index 1 below.
    ASSERT_EQ(levelIDs.size(), 5u);
    EXPECT_EQ(levelIDs[1], lower->GetInstanceID());

    // Takes away only the level managers: slots 0 to 17 must stay filled and 18 to 22 become
    // empty.
    DestroyLevelManagers();
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        EXPECT_EQ(IsManagerSlotFilled(slot), slot < kGlobalManagerSlotCount) << GetManagerSlotClassName(slot);
    }
}

TEST_F(ManagerTableTest, RebuildWakesTheQueuedManagersFirst)
{
    auto* build = dynamic_cast<BuildSettings*>(Make(kBuildSettingsSlot));
    ASSERT_NE(build, nullptr);
    // Scene file names are derived by the after-load step only.
    ASSERT_EQ(build->GetLevelCount(), 0);
    // The queue stands for objects that were read but have not had their after-load step. That
    // step turns an empty scene list into one level, so a count going from 0 to 1 proves that the
    // rebuild ran it.
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Add(build);
    RebuildManagerTable(queue);
    EXPECT_EQ(build->GetLevelCount(), 1);
    EXPECT_TRUE(queue.GetBucket(0).empty());
    EXPECT_EQ(GetManagerBySlot(kBuildSettingsSlot), build);
}

namespace
{
// One manager of each project slot except the skipped ones, listed as a file would list them.
std::vector<ListedManager> ListProjectManagers(std::initializer_list<int32_t> skipped)
{
    // The list holds ids only. The objects themselves stay loaded until DeleteAllManagers removes
    // them, so calling this twice without a clean-up would leave two copies of each manager.
    std::vector<ListedManager> listed;
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        if (std::find(skipped.begin(), skipped.end(), slot) != skipped.end())
        {
            continue;
        }
        const int32_t classID = GetManagerTable().classIDs[slot];
        Object* manager = CreateObjectByClassID(classID, 0, kMemBaseObject);
        listed.push_back({classID, manager->GetInstanceID()});
    }
    // Ascending class id is the order the file loaders bring their own list into before looking
    // managers up.
    std::sort(listed.begin(), listed.end(),
              [](const ListedManager& a, const ListedManager& b) { return a.classID < b.classID; });
    return listed;
}
} // namespace

TEST_F(ManagerTableTest, PreloadNamesTheFirstMissingSlotAndItsPosition)
{
    // The first number is the table slot, the second the position in the preload order. The input
    // manager is slot 1 at position 1; the build settings, missing further down, are slot 10 at
    // position 2.
    EXPECT_EQ(Str(PreloadGlobalManagers(ListProjectManagers({kInputManagerSlot}))),
              "Could..... not preload global game manager #1   i=1");
    // Preloading goes in order and stops at the first gap: the player settings before it are in
    // place, while the build settings after it are not, although they were listed.
    EXPECT_TRUE(IsManagerSlotFilled(kPlayerSettingsSlot));
    EXPECT_FALSE(IsManagerSlotFilled(kBuildSettingsSlot));
    // Without this the managers of the first list would still be loaded beside those of the next
    // one.
    DeleteAllManagers();

    EXPECT_EQ(Str(PreloadGlobalManagers(ListProjectManagers({kBuildSettingsSlot}))),
              "Could..... not preload global game manager #10   i=2");
    DeleteAllManagers();

    // The tag manager is not among the preloaded slots, so its absence is no error at this stage.
    EXPECT_EQ(Str(PreloadGlobalManagers(ListProjectManagers({kTagManagerSlot}))), "");
    for (int32_t slot : kPreloadManagerSlots)
    {
        EXPECT_TRUE(IsManagerSlotFilled(slot)) << GetManagerSlotClassName(slot);
    }
}

TEST_F(ManagerTableTest, LoadingMakesMissingManagersFromCode)
{
    const std::vector<ListedManager> listed = ListProjectManagers({kTagManagerSlot});
    // Starts with a text of its own so that the empty result below must have been written by the
    // call.
    EngineString problems("unset");
    const std::string console = CaptureReports([&] { problems = PlayerLoadGlobalManagers(listed); });
    EXPECT_EQ(Str(problems), "");
    // A project manager absent from the list is not a failure: it is created from code and
    // reported by class id, 78 for the tag manager. The second count shows that it was the only
    // one.
    EXPECT_EQ(CountOccurrences(console, "Loading manager failed, creating from code 78\n"), 1u);
    EXPECT_EQ(CountOccurrences(console, "Loading manager failed"), 1u);
    ASSERT_NE(GetTagManager(), nullptr);
    EXPECT_STREQ(GetTagManager()->GetName(), "TagManager");

    ObjectPtr<TagManager> next = MakeObject<TagManager>();
    // An object made after the load must get an id of -10002 or lower.
    EXPECT_LE(next->GetInstanceID(), -10002);
}

TEST_F(ManagerTableTest, LoadingFailsOnTwoLoadedCopiesOfAManager)
{
    const std::vector<ListedManager> listed = ListProjectManagers({});
    // The list already brought one tag manager, so this is the second. The load gives up instead
    // of choosing between them and leaves the slot empty.
    Make(kTagManagerSlot);
    EXPECT_EQ(Str(PlayerLoadGlobalManagers(listed)), "PlayerLoadGlobalManagers:  Too many instances of TagManager\n");
    EXPECT_FALSE(IsManagerSlotFilled(kTagManagerSlot));
}

namespace
{
// Stands in for the persistent manager: lists a fixed set of stored managers, in file order, and
// hands out their objects by id.
class ListedFileSource : public GlobalManagerFileSource
{
public:
    // Appends to the caller's list and records the path, so a test can see how often the file was
    // listed.
    void ListGlobalManagers(const char* path, std::vector<ListedManager>& out) override
    {
        paths.push_back(path);
        out.insert(out.end(), stored.begin(), stored.end());
    }

    // Reads nothing: the objects were made beforehand and are looked up by id. The counter tells a
    // test how many loads the loaders asked for.
    Object* LoadObject(InstanceID id) override
    {
        ++loads;
        return FindLoadedObject(id);
    }

    std::vector<ListedManager> stored;
    std::vector<std::string> paths;
    int loads = 0;
};

// Installs a file source for the length of a test. Declare it after the source, so that it is
// destroyed first and the global pointer never outlives the object. It resets to null, not to a
// source that was set before.
class FileSourceScope
{
public:
    explicit FileSourceScope(GlobalManagerFileSource& source) { SetGlobalManagerFileSource(&source); }

    ~FileSourceScope() { SetGlobalManagerFileSource(nullptr); }
};
} // namespace

TEST_F(ManagerTableTest, FileLoadersListTheFileSortTheListAndLoadThroughTheSource)
{
    ListedFileSource source;
    FileSourceScope scope(source);
    // File order is not class order: the loaders sort before their look-ups.
    source.stored = ListProjectManagers({kTagManagerSlot});
    std::reverse(source.stored.begin(), source.stored.end());

    EXPECT_EQ(Str(PreloadGlobalManagers("mainData")), "");
    // One load for each preloaded slot and none for the other managers in the list.
    EXPECT_EQ(source.loads, int(std::size(kPreloadManagerSlots)));
    EngineString problems("unset");
    const std::string console = CaptureReports([&] { problems = PlayerLoadGlobalManagers("mainData"); });
    EXPECT_EQ(Str(problems), "");
    EXPECT_EQ(CountOccurrences(console, "Loading manager failed, creating from code 78\n"), 1u);
    // Each loader lists the file for itself, so the path shows up twice.
    EXPECT_EQ(source.paths, (std::vector<std::string>{"mainData", "mainData"}));
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        EXPECT_TRUE(IsManagerSlotFilled(slot)) << GetManagerSlotClassName(slot);
    }
}

TEST_F(ManagerTableTest, FilePreloadFailsWithoutTheInputManager)
{
    ListedFileSource source;
    FileSourceScope scope(source);
    source.stored = ListProjectManagers({kInputManagerSlot});
    EXPECT_EQ(Str(PreloadGlobalManagers("mainData")), "Could..... not preload global game manager #1   i=1");
}

TEST_F(ManagerTableTest, PersistentSourceListsNothingWithoutAPersistentManager)
{
    // The test means nothing if an earlier one left a persistent manager behind. With an empty
    // listing the preload fails on its very first slot, number 0 at position 0.
    ASSERT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_TRUE(ListGlobalManagersInFile("mainData").empty());
    EXPECT_EQ(Str(PreloadGlobalManagers("mainData")), "Could..... not preload global game manager #0   i=0");
}
