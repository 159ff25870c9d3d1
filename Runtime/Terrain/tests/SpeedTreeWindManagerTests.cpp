// The tree wind manager: which entry a tree receives under directional and spherical zones, how
// entries are made, kept and dropped, the cached directional wind, the trees' clocks, and the
// manager's start-up and shut-down.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Terrain/tests/TreeWindFixture.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>

namespace
{
// lastTime counts as well: a tree without wind must lose its time stamp along with its clocks.
bool AllZero(const TreeWindClocks& clocks)
{
    return clocks.lastTime == 0.0f &&
           std::all_of(std::begin(clocks.clocks), std::end(clocks.clocks), [](float c) { return c == 0.0f; });
}

// Returns a copy, so the values stay comparable after a later update has moved the entry's clocks
// on.
std::vector<float> Accumulated(const SpeedTreeWindManager::WindData& data)
{
    const float* clocks = VorlaWind::AccumulatedClocks(data.wind);
    return std::vector<float>(clocks, clocks + kWindClockCount);
}

// Fake time source for the time manager. The test moves it by hand, so the result does not depend
// on real time.
double g_StepSeconds = 0.0;

double StepSeconds(void*)
{
    return g_StepSeconds;
}
} // namespace

// The clocks are filled with 7 before each request, so zeros afterwards can come from
// UpdateTreeWind alone. It must clear them even when it returns null.
TEST_F(TreeWindTest, WithoutZonesOrWithZonesOfNoKnownModeNoEntryIsMade)
{
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    auto expectNoWind = [&]
    {
        for (int frame = 1; frame <= 3; ++frame)
        {
            Manager().Update(0.1f * float(frame));
            TreeWindClocks clocks;
            clocks.lastTime = 7.0f;
            std::fill(std::begin(clocks.clocks), std::end(clocks.clocks), 7.0f);
            EXPECT_EQ(Manager().UpdateTreeWind(clocks, kTree, asset), nullptr);
            EXPECT_TRUE(AllZero(clocks));
        }
        EXPECT_EQ(LiveEntries(), 0u);
    };
    {
        SCOPED_TRACE("no zones");
        expectNoWind();
    }
    {
        SCOPED_TRACE("zones of modes 2 and -1 around the tree");
        // Both zones are centred on the tree and have strength, so their mode is what keeps them
        // from counting.
        MakeZone(2, 3.0f, kTree.m_Center);
        MakeZone(-1, 3.0f, kTree.m_Center);
        expectNoWind();
    }
}

// Shared entries are keyed by the hash of the block, not by the asset. Oak and birch have equal
// blocks and get one entry between them, while pine's differing block gets a second.
TEST_F(TreeWindTest, TreesOfByteEqualBlocksShareOneEntryUnderADirectionalZone)
{
    MakeZone(kWindZoneDirectional, 2.0f);
    SpeedTreeWindAsset& oak = MakeAsset(MakeBlock(), "oak");
    SpeedTreeWindAsset& birch = MakeAsset(MakeBlock(), "birch");
    SpeedTreeWindAsset& pine = MakeAsset(MakeBlock(0.5f), "pine");

    SpeedTreeWindManager::WindData* shared = Manager().GetWindData(kTree, oak);
    ASSERT_NE(shared, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        // The boxes run from x = 0 to x = 120. With no spherical zone the tree's place has no part
        // in the choice of entry.
        const AABB box(Vector3f(float(i) * 30.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
        EXPECT_EQ(Manager().GetWindData(box, oak), shared);
        EXPECT_EQ(Manager().GetWindData(box, birch), shared);
    }
    SpeedTreeWindManager::WindData* other = Manager().GetWindData(kTree, pine);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, shared);
    EXPECT_EQ(LiveEntries(), 2u);
    EXPECT_EQ(Manager().GetSharedEntries().size(), 2u);
    EXPECT_TRUE(Manager().GetLocalEntries().empty());

    // A directional zone as the fixture makes it blows along +x, and a new entry is aimed there at
    // once; its strength still has to grow.
    const Vector3f target = Kit().targetDirection(shared->wind);
    EXPECT_NEAR(target.x, 1.0f, 1e-6f);
    EXPECT_NEAR(target.z, 0.0f, 1e-6f);
    for (int frame = 1; frame <= 200; ++frame)
    {
        Manager().Update(0.05f * float(frame));
        // The request in each frame is also what keeps the entry alive; without it the pointer
        // would dangle after two updates.
        ASSERT_EQ(Manager().GetWindData(kTree, oak), shared);
    }
    // 200 frames of 0.05 are 10 seconds, by which time the strength has eased all the way up to 2.
    EXPECT_FLOAT_EQ(Kit().currentStrength(shared->wind), 2.0f) << "the strength is the zone's main strength";
}

TEST_F(TreeWindTest, ACalmSharedEntryGivesNullAndZeroesTheClocks)
{
    WindZone& zone = MakeZone(kWindZoneDirectional, 1.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    TreeWindClocks clocks = FreshClocks();
    // A new entry has strength 0 too and is still handed out, so strength 0 by itself does not
    // mean calm: the new entry is in transition.
    ASSERT_NE(Manager().UpdateTreeWind(clocks, kTree, asset), nullptr);
    float time = 0.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        time += 0.05f;
        Manager().Update(time);
        ASSERT_NE(Manager().UpdateTreeWind(clocks, kTree, asset), nullptr);
    }
    // Makes sure there is something to clear, as the zero check after the calm would otherwise
    // prove nothing.
    EXPECT_GT(clocks.clocks[0], 0.0f);

    zone.SetWindMain(0.0f);
    bool calm = false;
    // The strength eases down over many frames, so the loop waits for the first null, for at most
    // 1000 * 0.05 = 50 seconds.
    for (int frame = 0; frame < 1000 && !calm; ++frame)
    {
        time += 0.05f;
        Manager().Update(time);
        calm = Manager().UpdateTreeWind(clocks, kTree, asset) == nullptr;
    }
    ASSERT_TRUE(calm) << "the strength never fell to 0";
    EXPECT_TRUE(AllZero(clocks));
    // Null is returned while the entry still exists. That request does not count as receiving it,
    // so the very next update removes it.
    EXPECT_EQ(LiveEntries(), 1u) << "kept until the next update";
    Manager().Update(time + 0.05f);
    EXPECT_EQ(LiveEntries(), 0u);
}

// An entry lives through the update after the frame in which it was received and goes at the one
// after that. Here it is last received after 0.3, survives the update at 0.4, and is dropped at
// 0.5.
TEST_F(TreeWindTest, AnEntryNoTreeReceivedIsDroppedAndAskingAgainBuildsAFreshOne)
{
    MakeZone(kWindZoneDirectional, 1.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    SpeedTreeWindManager::WindData* first = Manager().GetWindData(kTree, asset);
    ASSERT_NE(first, nullptr);
    for (int frame = 1; frame <= 3; ++frame)
    {
        Manager().Update(0.1f * float(frame));
        ASSERT_EQ(Manager().GetWindData(kTree, asset), first);
    }
    Manager().Update(0.4f);
    // The entry may still be read here, since it is live until the update at 0.5; after that the
    // pointer must not be used.
    EXPECT_GT(Accumulated(*first)[0], 0.0f);
    EXPECT_GT(Kit().currentStrength(first->wind), 0.0f);
    EXPECT_EQ(LiveEntries(), 1u) << "received during the frame before this update";

    Manager().Update(0.5f);
    EXPECT_EQ(LiveEntries(), 0u);
    EXPECT_TRUE(Manager().GetSharedEntries().empty());

    // The pool may hand out the same address again, so the test looks at the state, not the
    // pointer: clocks at 0, strength 0 and a transition under way.
    SpeedTreeWindManager::WindData* fresh = Manager().GetWindData(kTree, asset);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(LiveEntries(), 1u);
    EXPECT_EQ(Accumulated(*fresh), std::vector<float>(kWindClockCount, 0.0f));
    EXPECT_EQ(Kit().currentStrength(fresh->wind), 0.0f);
    EXPECT_TRUE(Kit().inTransition(fresh->wind));
}

// A local entry belongs to one exact box and block, so a tree that moves asks under a new key and
// gets a new entry. The two cases differ in where that entry's starting state comes from.
TEST_F(TreeWindTest, AMovingTreeGetsALocalEntryClonedFromACountingSharedEntryOrBuiltFromTheBlock)
{
    struct Case
    {
        const char* what;
        bool directional;
    };

    const Case cases[] = {{"a shared entry counts", true}, {"no directional zone, so no shared entry", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh manager. The fixture is torn down and set up by hand, and
        // its lists are emptied in between so that no pointer from the first case is carried into
        // the second.
        TearDown();
        m_Objects.clear();
        m_Assets.clear();
        SetUp();
        if (c.directional)
        {
            MakeZone(kWindZoneDirectional, 1.0f);
        }
        MakeZone(kWindZoneSpherical, 3.0f, Vector3f(0.0f, 0.0f, 0.0f));
        SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());

        SpeedTreeWindManager::WindData* before = Manager().GetWindData(kTree, asset);
        ASSERT_NE(before, nullptr);
        // Under a directional zone the request makes the shared entry as well, though the tree
        // receives the local one.
        SpeedTreeWindManager::WindData* shared = Manager().GetSharedEntries().Find(asset.GetParamsHash());
        EXPECT_EQ(shared != nullptr, c.directional);
        EXPECT_NE(before, shared);
        for (int frame = 1; frame <= 10; ++frame)
        {
            Manager().Update(0.1f * float(frame));
            ASSERT_EQ(Manager().GetWindData(kTree, asset), before);
        }
        EXPECT_GT(Accumulated(*before)[0], 0.0f);

        // The next frame the tree has moved and asks under its new box only.
        Manager().Update(1.1f);
        // The extent stays the same; the changed centre is enough to give another key.
        const AABB moved(Vector3f(6.0f, 0.0f, 0.0f), kTree.m_Extent);
        SpeedTreeWindManager::WindData* after = Manager().GetWindData(moved, asset);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before);
        // The old box's entry was received in the frame before this update, so it is still there
        // beside the new one.
        EXPECT_EQ(Manager().GetLocalEntries().size(), 2u);
        if (c.directional)
        {
            // The clone takes over clocks and strength exactly, so a moving tree goes on from the
            // directional wind's state and does not start from rest.
            EXPECT_EQ(Accumulated(*after), Accumulated(*shared));
            EXPECT_EQ(Kit().currentStrength(after->wind), Kit().currentStrength(shared->wind));
        }
        else
        {
            // With no shared entry to clone, the new one starts from zero, even though the old
            // box's entry had been running for ten frames.
            EXPECT_EQ(Accumulated(*after), std::vector<float>(kWindClockCount, 0.0f));
            EXPECT_EQ(Kit().currentStrength(after->wind), 0.0f);
        }

        Manager().Update(1.2f);
        ASSERT_EQ(Manager().GetLocalEntries().size(), 1u) << "the old box's entry is dropped";
        EXPECT_EQ(Manager().GetLocalEntries().begin()->data, after);
        // The shared entry is still live although no tree was handed it: requests that end in a
        // local entry keep it alive too.
        EXPECT_EQ(LiveEntries(), c.directional ? 2u : 1u);
    }
}

TEST_F(TreeWindTest, ALocalEntryOutlivesItsZoneUntilItSettlesOnTheDirectionalWind)
{
    MakeZone(kWindZoneDirectional, 1.0f);
    WindZone& sphere = MakeZone(kWindZoneSpherical, 3.0f, Vector3f(0.0f, 0.0f, 0.0f));
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    SpeedTreeWindManager::WindData* local = Manager().GetWindData(kTree, asset);
    SpeedTreeWindManager::WindData* shared = Manager().GetSharedEntries().Find(asset.GetParamsHash());
    ASSERT_NE(local, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(local, shared);
    float time = 0.0f;
    for (int frame = 0; frame < 200; ++frame)
    {
        time += 0.05f;
        Manager().Update(time);
        ASSERT_EQ(Manager().GetWindData(kTree, asset), local);
    }
    // The end of a transition is not enough to give up a local entry; its wind must also match the
    // directional one, and the sphere still adds to it here.
    EXPECT_FALSE(Kit().inTransition(local->wind)) << "settled on the two zones together, not on the directional wind";

    // Out of reach of the tree, so the local entry's target becomes the directional wind alone.
    MoveZone(sphere, Vector3f(1000.0f, 0.0f, 0.0f));
    int localFrames = 0;
    SpeedTreeWindManager::WindData* received = local;
    for (int frame = 0; frame < 2000 && received == local; ++frame)
    {
        time += 0.05f;
        Manager().Update(time);
        received = Manager().GetWindData(kTree, asset);
        localFrames += received == local ? 1 : 0;
    }
    ASSERT_EQ(received, shared);
    EXPECT_GT(localFrames, 5) << "the local entry eases towards the directional wind first";
    // Reading the local entry is still valid: it was received a frame earlier, and no update has
    // run since the switch. Its strength and direction already equal the directional wind's, so
    // the tree sees no jump.
    EXPECT_NEAR(Kit().currentStrength(local->wind), 1.0f, 1e-6f);
    const Vector3f target = Kit().targetDirection(local->wind);
    // The bound is on the squared distance, so the direction may be off by at most 1e-5.
    EXPECT_LE(SqrMagnitude(target - Vector3f(1.0f, 0.0f, 0.0f)), 1e-10f);

    EXPECT_EQ(Manager().GetLocalEntries().size(), 1u);
    Manager().Update(time + 0.05f);
    EXPECT_TRUE(Manager().GetLocalEntries().empty());
    EXPECT_EQ(LiveEntries(), 1u);
}

TEST_F(TreeWindTest, TheDirectionalWindIsComputedOncePerManagerTimeAndTheUpdateUsesThePreviousOne)
{
    WindZone& zone = MakeZone(kWindZoneDirectional, 1.0f);
    Transform& transform = *GetTransformOf(*zone.GetGameObjectPtr());
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    Manager().Update(0.1f);
    // The first request after an update forms the sum and stamps it with the manager's time, 0.1
    // here. Later requests at that time get the stored sum.
    const Vector3f first = Manager().GetDirectionalWind();
    EXPECT_NEAR(first.x, 1.0f, 1e-6f);

    // Turned to +z and doubled during the frame: the frame keeps the sum it formed.
    transform.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    zone.SetWindMain(2.0f);
    const Vector3f cached = Manager().GetDirectionalWind();
    EXPECT_EQ(cached.x, first.x);
    EXPECT_EQ(cached.z, first.z);
    SpeedTreeWindManager::WindData* entry = Manager().GetWindData(kTree, asset);
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(Kit().targetDirection(entry->wind).x, 1.0f, 1e-6f);

    Manager().Update(0.2f);
    // The update runs before anyone has asked at 0.2, so it aims the entry by the old sum. The
    // turn to +z is summed in the next line and reaches the entry at the update of 0.3, one frame
    // late.
    EXPECT_NEAR(Kit().targetDirection(entry->wind).x, 1.0f, 1e-6f) << "the update used the sum stamped 0.1";
    const Vector3f next = Manager().GetDirectionalWind();
    EXPECT_NEAR(next.z, 2.0f, 1e-6f);
    EXPECT_NEAR(next.x, 0.0f, 1e-6f);
    // Keeps the entry alive through the update at 0.3, so that it can be read after it.
    ASSERT_EQ(Manager().GetWindData(kTree, asset), entry);
    Manager().Update(0.3f);
    EXPECT_NEAR(Kit().targetDirection(entry->wind).z, 1.0f, 1e-6f);
}

TEST_F(TreeWindTest, ATreeAddsTheClockIncrementsOncePerManagerTime)
{
    MakeZone(kWindZoneDirectional, 1.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    TreeWindClocks clocks = FreshClocks();
    std::vector<float> expected(kWindClockCount, 0.0f);
    for (int frame = 1; frame <= 20; ++frame)
    {
        const float time = 0.05f * float(frame);
        Manager().Update(time);
        // The second request finds lastTime equal to the manager's time and must add nothing; a
        // tree asked for twice in a frame would otherwise run at double speed.
        for (int request = 0; request < 2; ++request)
        {
            SpeedTreeWindManager::WindData* entry = Manager().UpdateTreeWind(clocks, kTree, asset);
            ASSERT_NE(entry, nullptr);
            if (request == 0)
            {
                // Taken once a frame, after the first request. The sums are formed in the same
                // order as the tree's own, which is why the comparison at the end can be exact.
                const float* increments = Kit().clockIncrements(entry->wind);
                for (int i = 0; i < kWindClockCount; ++i)
                {
                    expected[i] += increments[i];
                }
            }
        }
        EXPECT_EQ(clocks.lastTime, time);
    }
    EXPECT_EQ(std::vector<float>(clocks.clocks, clocks.clocks + kWindClockCount), expected);
    EXPECT_GT(expected[9], expected[0]) << "each clock runs at its own speed";
}

TEST_F(TreeWindTest, TheMapKeepsItsPairsSortedAndTheFirstPairOfAKey)
{
    SpeedTreeWindManager::WindDataMap map;
    // The map stores bare pointers, so objects on the stack will do, and their addresses tell the
    // entries apart.
    SpeedTreeWindManager::WindData a{};
    SpeedTreeWindManager::WindData b{};
    SpeedTreeWindManager::WindData c{};
    EXPECT_EQ(map.LowerBound(5), map.end());
    EXPECT_EQ(map.Find(5), nullptr);
    EXPECT_EQ(map.Insert(30, &a), &a);
    EXPECT_EQ(map.Insert(10, &b), &b);
    EXPECT_EQ(map.Insert(20, &c), &c);
    // Insert returns the entry that is in the map afterwards, which need not be the one passed in;
    // a caller has to go on with the returned one.
    EXPECT_EQ(map.Insert(20, &a), &c) << "an existing key keeps its entry";
    std::vector<uint32_t> keys;
    for (const auto& pair : map)
    {
        keys.push_back(pair.key);
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(map.Find(20), &c);
    EXPECT_EQ(map.Find(15), nullptr);
    EXPECT_EQ(map.Find(31), nullptr);
    EXPECT_EQ(map.LowerBound(15)->key, 20u);
    EXPECT_EQ(map.LowerBound(31), map.end());
    // Erase returns the position of the pair that followed, 30 here, from which a loop that drops
    // entries can continue.
    EXPECT_EQ(map.Erase(map.LowerBound(20))->key, 30u);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.Find(20), nullptr);
    EXPECT_EQ(map.Find(30), &a);

    // Every size of map finds each even key it holds and misses the odd ones between.
    SpeedTreeWindManager::WindDataMap grown;
    std::vector<uint32_t> held;
    for (uint32_t i = 0; i < 70; ++i)
    {
        // 37 and 70 have no common factor, so i * 37 % 70 takes each value from 0 to 69 once, out
        // of order. The keys are the even numbers 2 to 140, inserted as 2, 76, 10 and so on
        // without a duplicate.
        const uint32_t key = (i * 37u % 70u) * 2u + 2u;
        grown.Insert(key, &a);
        held.push_back(key);
        // The probes reach from below the smallest key to above the largest, so both ends of the
        // map are covered at each size.
        for (uint32_t probe = 1; probe <= 143; ++probe)
        {
            const bool present = std::find(held.begin(), held.end(), probe) != held.end();
            ASSERT_EQ(grown.Find(probe) != nullptr, present) << probe << " among " << held.size();
            const auto* bound = grown.LowerBound(probe);
            // The two checks together define the lower bound: its key is not below the probe, and
            // the key before it is.
            ASSERT_TRUE(bound == grown.end() || bound->key >= probe);
            ASSERT_TRUE(bound == grown.begin() || (bound - 1)->key < probe);
        }
    }

    // The local key: the box's six floats, then the params hash, little-endian.
    const AABB box(Vector3f(1.0f, -2.0f, 3.5f), Vector3f(0.5f, 4.0f, 0.25f));
    const float floats[6] = {1.0f, -2.0f, 3.5f, 0.5f, 4.0f, 0.25f};
    const uint32_t hash = 0x11223344u;
    // Six floats of 4 bytes and the hash make 28. The bytes are packed by hand, so the expected
    // key does not depend on how the manager lays them out.
    unsigned char bytes[28];
    std::memcpy(bytes, floats, 24);
    std::memcpy(bytes + 24, &hash, 4);
    EXPECT_EQ(SpeedTreeWindManager::ComputeLocalKey(box, hash), ComputeCRC32(bytes, sizeof(bytes)));
}

TEST_F(TreeWindTest, StartUpInstallsTheManagerAndHookAndShutDownTakesThemAway)
{
    EXPECT_EQ(GetPlayerLoopHooks().windUpdate, &UpdateSpeedTreeWind);
    MakeZone(kWindZoneDirectional, 1.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    ASSERT_NE(Manager().GetWindData(kTree, asset), nullptr);
    ASSERT_EQ(LiveEntries(), 1u);

    // The hook runs the update at the time manager's current time.
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, time);
    // The time manager now reads the counter above, and each turn of the loop moves it on by 0.02
    // seconds.
    time->SetClock(&StepSeconds, nullptr);
    time->ResetTime(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        g_StepSeconds += 0.02;
        time->UpdateTime();
    }
    // A time above 0 gives the comparison after the hook a meaning.
    ASSERT_GT(time->GetCurTime(), 0.0);
    GetPlayerLoopHooks().windUpdate();
    EXPECT_EQ(Manager().GetTime(), float(time->GetCurTime()));
    // The slot is emptied before the object is deleted, so no lookup can find a dead time manager.
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObjectNow(time);

    // Runs with one entry still live. Manager, pool and hook must all be gone afterwards.
    SpeedTreeWindManager::Cleanup();
    EXPECT_EQ(GetSpeedTreeWindManager(), nullptr);
    EXPECT_EQ(GetSpeedTreeWindDataPool(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().windUpdate, nullptr);
    // A direct call with no manager in place must simply do nothing.
    UpdateSpeedTreeWind();

    // Without a kit the manager says so once and no tree gets wind.
    SetTreeWindKit(nullptr);
    const std::string reports = CaptureReports([] { SpeedTreeWindManager::Initialize(); });
    EXPECT_EQ(CountOccurrences(reports, "trees get no wind"), 1u) << reports;
    // The manager exists even without a kit, so callers can go on asking and updating; they get
    // null and cleared clocks.
    ASSERT_NE(GetSpeedTreeWindManager(), nullptr);
    TreeWindClocks clocks = FreshClocks();
    clocks.clocks[3] = 2.0f;
    EXPECT_EQ(Manager().UpdateTreeWind(clocks, kTree, asset), nullptr);
    EXPECT_TRUE(AllZero(clocks));
    Manager().Update(0.5f);
    EXPECT_EQ(LiveEntries(), 0u);

    // Puts the normal state back for the fixture's TearDown. The kit comes first, because
    // Initialize looks for it, and the manager that started without one is removed before the new
    // one is made.
    VorlaWind::InstallVorlaWind();
    SpeedTreeWindManager::Cleanup();
    SpeedTreeWindManager::Initialize();
}
