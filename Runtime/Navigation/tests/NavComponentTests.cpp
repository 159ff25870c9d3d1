/*
 * Checks the navigation components (agent, obstacle and link) through their stored records,
 * through the manager's updates and through the lists they join. The fixture installs a time
 * manager driven by a global clock that moves only by hand, so a test calls Frame() and then the
 * manager update it wants to observe. Game objects come from one helper that notes their instance
 * ids; the teardown destroys those still loaded, drops the floor and then expects the manager's
 * lists to be empty. Record tests need no fixture: they write a bare component, read it back
 * through one or more readers and compare the repaired values.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace VorlaNav;

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr float kPi = std::numbers::pi_v<float>;

// Seconds the virtual clock shows. It is a global because the time manager reads it through a
// plain function pointer, and SetUp puts it back to zero so that no test starts at the time
// another ended.
double g_ComponentSeconds = 0.0;

double ComponentClock(void*)
{
    return g_ComponentSeconds;
}

// A component on no game object, for record tests.
template <class T>
T& Bare()
{
    // The cast relies on the class id creating a T. The caller owns the object and must release it
    // with DeleteObjectNow, since no fixture list knows of it.
    return *static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
}

template <class T>
T* ComponentOf(Vorla::GameObject& gameObject)
{
    return static_cast<T*>(gameObject.FindComponentDerivedFrom(T::kClassID));
}

// A walkable floor of 16 x 8 units (two tiles of 8) at height 0, loaded into the manager, with a
// virtual clock, and the game objects a test makes destroyed after it.
class NavComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is zeroed, and installed in the time manager, before the reset and first
        // update below. Otherwise the first Frame() of a test could be measured against the time
        // left by an earlier one.
        g_ComponentSeconds = 0.0;
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->SetClock(&ComponentClock, nullptr);
        m_Time->ResetTime(true);
        m_Time->UpdateTime();
    }

    void TearDown() override
    {
        // Tests may end with edit mode on, so it is switched off here before the objects go.
        SetNavigationEditMode(false);
        // Ids are kept instead of pointers because a test may already have destroyed some of its
        // objects. The lookup then yields no game object, the cast gives null and the entry is
        // skipped.
        for (InstanceID id : m_Objects)
        {
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*gameObject);
            }
        }
        UnloadFloor();
        // With the objects gone, a component still listed means that it failed to leave its
        // manager list on destruction.
        EXPECT_TRUE(Manager().GetAgents().empty());
        EXPECT_TRUE(Manager().GetObstacles().empty());
        EXPECT_TRUE(Manager().GetOffMeshLinks().empty());
        // The slot is cleared before the deletion so that it does not point at a destroyed time
        // manager.
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(m_Time);
    }

    static NavigationManager& Manager() { return *GetNavigationManager(); }

    static CrowdManager& Crowd() { return *Manager().GetCrowdManager(); }

    void LoadFloor()
    {
        // Two tiles of 8 units along x, each cut into 8 squares a side, so a square is one unit
        // wide. Tests rely on points such as (12, 0, 3) being on the floor and (40, 0, 3) being
        // off it.
        NavMeshDataRecipe recipe;
        recipe.layout.tilesX = 2;
        recipe.layout.tileSize = 8.0f;
        recipe.layout.squaresPerSide = 8;
        m_Data = BuildNavMeshData(recipe);
        m_SurfaceId = Manager().LoadNavMeshData(*m_Data);
        // A fatal assertion returns only from this helper, so the calling test carries on after a
        // failed load, with the failure recorded.
        ASSERT_NE(m_SurfaceId, 0);
    }

    void UnloadFloor()
    {
        // Deleting the data is what takes the floor out of the manager. The null check and the
        // reset allow a test to unload and load again, and let TearDown call this once more
        // without harm.
        if (m_Data != nullptr)
        {
            DeleteObjectNow(m_Data);
            m_Data = nullptr;
        }
    }

    // Advances the virtual clock by one frame.
    void Frame(double dt)
    {
        // Only the time moves here. The agents, obstacles and links react when the test calls the
        // manager's update afterwards.
        g_ComponentSeconds += dt;
        m_Time->UpdateTime();
    }

    // The components join their lists with the object already in place.
    Vorla::GameObject& Make(const char* name, const Vector3f& position, const char* component = nullptr)
    {
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Objects.push_back(gameObject.GetInstanceID());
        GetTransformOf(gameObject)->SetPosition(position);
        if (component != nullptr)
        {
            AddComponentByName(gameObject, component, nullptr);
        }
        return gameObject;
    }

    // Paused time: the frame's delta time is 0.
    void PausedFrame()
    {
        // The clock still advances by 0.05, but the zero scale makes the frame's delta time 0.
        // Setting the scale back to 1 afterwards affects the frames that follow, while the delta
        // just computed stays 0 for the caller's next update.
        m_Time->SetTimeScale(0.0f);
        Frame(0.05);
        m_Time->SetTimeScale(1.0f);
    }

    NavMeshAgent& Agent(const Vector3f& position)
    {
        return *ComponentOf<NavMeshAgent>(Make("agent", position, "NavMeshAgent"));
    }

    NavMeshObstacle& Obstacle(const Vector3f& position)
    {
        return *ComponentOf<NavMeshObstacle>(Make("obstacle", position, "NavMeshObstacle"));
    }

    // A link between two marker objects, listed but not yet built.
    OffMeshLink& Link(const Vector3f& start, const Vector3f& end)
    {
        // Each call overwrites m_Start and m_End, so after a second link they name the ends of
        // that one only.
        m_Start = GetTransformOf(Make("start", start));
        m_End = GetTransformOf(Make("end", end));
        Vorla::GameObject& gameObject = Make("link", Vector3f(), nullptr);
        // The object is inactive while the component is added and its ends are set. Activating it
        // afterwards lists the link with both ends in place, and the next manager update builds
        // the entry.
        gameObject.SetActive(false);
        AddComponentByName(gameObject, "OffMeshLink", nullptr);
        OffMeshLink& link = *ComponentOf<OffMeshLink>(gameObject);
        link.SetStart(PPtr<Transform>(m_Start->GetInstanceID()));
        link.SetEnd(PPtr<Transform>(m_End->GetInstanceID()));
        gameObject.SetActive(true);
        return link;
    }

    TimeManager* m_Time = nullptr;
    NavMeshData* m_Data = nullptr;
    int32_t m_SurfaceId = 0;
    Transform* m_Start = nullptr;
    Transform* m_End = nullptr;
    std::vector<InstanceID> m_Objects;
};

// The one request size, in bytes, that RefusingBlockAlloc turns down. It has to be set before the
// hooks are installed.
size_t g_RefusedBlockSize = 0;

// Fails on an exact size match only, so a single chosen growth runs out of memory while other
// requests go through. The option makes a real shortage return null as well, and a request for
// zero bytes becomes one byte.
void* RefusingBlockAlloc(size_t size)
{
    if (size == g_RefusedBlockSize)
    {
        return nullptr;
    }
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                       __LINE__);
}

void AIBlockFree(void* ptr)
{
    MemFreeLabelled(ptr, kMemAI);
}

// Does not look at g_RefusedBlockSize, so the refusal works only for growth that asks for a new
// block through the allocation hook.
void* AIBlockRealloc(void* ptr, size_t size)
{
    return MemReallocLabelled(ptr, size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                              __LINE__);
}

template <class T>
Bytes WriteRecord(T& object)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { object.Transfer_BinaryWrite(t); });
}

// Reads the bytes by the layout in the given tree, which may be that of an older version than T
// writes now. This is the path on which old fields are converted.
template <class T>
void SafeReadRecord(const TypeTree& tree, const Bytes& bytes, T& into)
{
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { into.Transfer_SafeRead(t); });
}

// Stored forms of older versions: only the fields those versions held.
struct ObstacleVersion1
{
    float radius;
    float height;

    // The declared version and the field names are what the reader has to go by, so they must stay
    // as the old records had them, whatever the component calls its fields today.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
    }
};

struct ObstacleVersion2
{
    int32_t shape;
    Vector3f size;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(size, "m_Size", kMathRecordMetaFlag);
    }
};

struct LinkVersion2
{
    uint32_t layer;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
    }
};

// The tree and the bytes both come from the old record, but the tree carries the current class
// name, so the reader treats it as an earlier version of that class and converts it into the
// target.
template <class Record, class T>
void ReadOldRecord(Record& record, const char* className, T& into)
{
    TypeTree tree;
    GenerateTypeTree(record, className, tree, 0);
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    SafeReadRecord(tree, bytes, into);
}
} // namespace

// --- Write-back slices ---

TEST(AgentWriteBack, SlicesGrowWithTheCrowdAndLaterOnesAreNeverSmaller)
{
    struct Case
    {
        int32_t agents;
        std::vector<int32_t> counts;
    };

    // The counts add up to the number of agents and differ by at most one, with the larger ones
    // last: 15 gives 7 + 8, 25 gives 8 + 8 + 9, and 200 gives eight slices of 12 and eight of 13,
    // 96 + 104. Nine agents still share one slice, ten are the first to be split.
    const Case cases[] = {
        {0, {}},
        {1, {1}},
        {9, {9}},
        {10, {5, 5}},
        {15, {7, 8}},
        {25, {8, 8, 9}},
        {200, {12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.agents);
        int32_t counts[kMaxAgentWriteBackSlices] = {};
        const int slices = AgentWriteBackSliceCounts(c.agents, counts);
        // Building the vector from the returned number of slices checks the number and the sizes
        // at once. With no agents the range is empty.
        EXPECT_EQ(std::vector<int32_t>(counts, counts + slices), c.counts);
    }
}

// --- Agent ---

TEST(NavComponentRecords, AgentRecordsKeepTheirLayoutAndLoadRepaired)
{
    NavMeshAgent& agent = Bare<NavMeshAgent>();
    TypeTree tree;
    GenerateTypeTree(agent, "NavMeshAgent", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    const char* order[] = {"m_Radius",
                           "m_Speed",
                           "m_Acceleration",
                           " avoidancePriority ",
                           "m_AngularSpeed",
                           "m_StoppingDistance",
                           "m_AutoTraverseOffMeshLink",
                           "m_AutoBraking",
                           "m_AutoRepath",
                           "m_Height",
                           "m_BaseOffset",
                           "m_WalkableMask",
                           "m_ObstacleAvoidanceType"};
    // Each search starts where the previous name was found, so the names must appear in this
    // order, while other lines may lie between them. The spaces around avoidancePriority make it
    // match as a whole word.
    size_t at = 0;
    for (const char* name : order)
    {
        const size_t found = dump.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << "\n" << dump;
        at = found;
    }
    // Most of these values are out of range or NaN, which gives the load something to repair. The
    // mask and the switched-off repath are valid and must come through unchanged.
    agent.SetAutoRepath(false);
    agent.SetRadius(0.0f);
    agent.SetAvoidancePriority(150);
    agent.SetObstacleAvoidanceType(9);
    agent.SetSpeed(std::numeric_limits<float>::quiet_NaN());
    agent.SetHeight(-3.0f);
    agent.SetWalkableMask(0x5u);
    agent.SetAngularSpeed(-1.0f);
    const Bytes bytes = WriteRecord(agent);
    // The three bools are padded to four bytes before the height.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    EXPECT_EQ(bytes.size() % 4, 0u);

    // The same record is read three ways: directly, matched against its type tree, and with the
    // bytes swapped. Each round uses a fresh agent, so a field that a reader skips cannot pass on
    // a value left by the round before.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        NavMeshAgent& read = Bare<NavMeshAgent>();
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                   [&](BinaryReadTransfer& t) { read.Transfer_BinaryRead(t); });
        }
        else if (kind == 1)
        {
            SafeReadRecord(tree, bytes, read);
        }
        else
        {
            // A copy is swapped by the tree and then read by the swapping reader, which undoes it.
            // A field whose size in the tree differs from what the reader takes would come out
            // wrong.
            Bytes swapped = bytes;
            ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
            TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t) { read.Transfer_SwappedRead(t); });
        }
        // The repair happens after the read: radius 0 and height -3 become 1e-5, priority 150
        // becomes 99, avoidance type 9 becomes 4, and the NaN speed and the negative angular speed
        // become 0.
        read.AfterLoad(0);
        EXPECT_FLOAT_EQ(read.GetRadius(), 1e-5f);
        EXPECT_FLOAT_EQ(read.GetHeight(), 1e-5f);
        EXPECT_EQ(read.GetAvoidancePriority(), 99);
        EXPECT_EQ(read.GetObstacleAvoidanceType(), 4);
        EXPECT_EQ(read.GetSpeed(), 0.0f);
        EXPECT_EQ(read.GetAngularSpeed(), 0.0f);
        EXPECT_FALSE(read.GetAutoRepath());
        EXPECT_EQ(read.GetWalkableMask(), 0x5u);
        DeleteObjectNow(&read);
    }
    DeleteObjectNow(&agent);
}

TEST_F(NavComponentTest, CrowdParametersFollowTheAbsoluteScale)
{
    NavMeshAgent& agent = Agent(Vector3f());
    agent.SetRadius(0.5f);
    agent.SetHeight(2.0f);
    agent.SetAvoidancePriority(30);
    agent.SetObstacleAvoidanceType(0);
    agent.SetAutoBraking(false);
    Transform& transform = *GetTransformOf(*agent.GetGameObjectPtr());
    for (const Vector3f& scale :
         {Vector3f(2.0f, 3.0f, 1.0f), Vector3f(-2.0f, -3.0f, 1.0f), Vector3f(1.0f, 3.0f, -2.0f)})
    {
        // The radius takes the larger of the absolute x and z scales, 0.5 * 2 = 1, with x deciding
        // in the first two cases and z in the third. The height takes the absolute y scale, 2 * 3
        // = 6. The crowd's priority runs the other way from the component's: 99 - 30 = 69. Braking
        // was switched off, so only the other two flags remain.
        transform.SetLocalScale(scale);
        const CrowdAgentParams params = agent.MakeCrowdParams();
        EXPECT_FLOAT_EQ(params.radius, 1.0f);
        EXPECT_FLOAT_EQ(params.height, 6.0f);
        EXPECT_EQ(params.priority, 69);
        EXPECT_EQ(params.flags, kAgentAutoTraverse | kAgentAutoRepath);
        EXPECT_EQ(params.avoidanceQuality, 0);
    }
}

TEST_F(NavComponentTest, AgentsJoinTheCrowdOnlyWhenTheyCan)
{
    // Without a mesh: warned, and joined once one loads.
    NavMeshAgent* waiting = nullptr;
    // The agent is created inside the capture because adding the component is what makes it try to
    // join, and so what raises the warning.
    std::string reports = CaptureReports([&] { waiting = &Agent(Vector3f(2.0f, 0.0f, 2.0f)); });
    EXPECT_EQ(CountOccurrences(reports, kNoValidNavMeshWarning), 1u) << reports;
    EXPECT_FALSE(waiting->IsInCrowd());
    // No manager update runs in between: loading the mesh itself must bring in the listed agents
    // that were left waiting.
    reports = CaptureReports([&] { LoadFloor(); });
    EXPECT_EQ(reports, "");
    EXPECT_TRUE(waiting->IsInCrowd());

    // Far from every polygon: warned with the agent.
    NavMeshAgent* far = nullptr;
    reports = CaptureReports([&] { far = &Agent(Vector3f(100.0f, 0.0f, 100.0f)); });
    EXPECT_EQ(CountOccurrences(reports, kAgentNotOnNavMeshWarning), 1u) << reports;
    EXPECT_FALSE(far->IsInCrowd());

    // Not playing, or disabled: nothing happens and nothing is said.
    SetNavigationEditMode(true);
    NavMeshAgent* editing = nullptr;
    reports = CaptureReports([&] { editing = &Agent(Vector3f(3.0f, 0.0f, 3.0f)); });
    EXPECT_EQ(reports, "");
    EXPECT_FALSE(editing->IsInCrowd());
    SetNavigationEditMode(false);
    editing->SetEnabled(false);
    // By now the game is playing again, a mesh is loaded and the agent stands over it, so being
    // disabled is the only thing left to keep it out, even when asked directly.
    reports = CaptureReports([&] { editing->CreateCrowdAgent(); });
    EXPECT_EQ(reports, "");
    EXPECT_FALSE(editing->IsInCrowd());

    // A teardown takes everyone out; the next load brings them back.
    UnloadFloor();
    EXPECT_FALSE(waiting->IsInCrowd());
    LoadFloor();
    EXPECT_TRUE(waiting->IsInCrowd());
}

TEST_F(NavComponentTest, HeadingTurnsTheShorterWayAndHoldsWhenStationary)
{
    LoadFloor();

    struct Case
    {
        const char* what;
        float yaw;
        Vector3f velocity;
        float expected; // after one step of 0.1 s at 120 degrees a second (0.2094 rad)
    };

    // 120 degrees are a third of a turn, 2.0944 rad, and a step of 0.1 s allows a tenth of that.
    const float step = 120.0f / 360.0f * 2.0f * kPi * 0.1f;
    // The stationary case moves at about 0.022, too slow to give a heading, so the yaw of 1 stays.
    // Directly behind, both ways are equally long and the turn goes the positive way. In the third
    // case the wanted heading is -0.1 and the difference about -3.19, just past minus pi; wrapped
    // it is about +3.09, so the yaw grows, here beyond pi without being wrapped back. The small
    // turn covers 0.05 * 2 * 0.1 = 0.01 rad, well under the limit.
    const Case cases[] = {
        {"stationary", 1.0f, Vector3f(0.01f, 0.0f, 0.02f), 1.0f},
        {"directly behind", 0.0f, Vector3f(0.0f, 0.0f, -2.0f), step},
        {"just below minus pi", kPi - 0.05f, Vector3f(std::sin(-0.1f), 0.0f, std::cos(-0.1f)) * 2.0f,
         kPi - 0.05f + step},
        {"small turn", 0.0f, Vector3f(std::sin(0.05f), 0.0f, std::cos(0.05f)), 0.05f * (1.0f + 1.0f) * 0.1f},
    };
    NavMeshAgent& agent = Agent(Vector3f(4.0f, 0.0f, 4.0f));
    ASSERT_TRUE(agent.IsInCrowd());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        agent.SetYaw(c.yaw);
        // The velocity is put straight into the crowd slot and only the write-back is called, so
        // no simulation step can change it before the heading is computed.
        Crowd().GetAgent(agent.GetCrowdHandle())->velocity = c.velocity;
        Transform* written = nullptr;
        EXPECT_EQ(agent.UpdateTransformFromCrowd(&written, 0.1f),
                  NavMeshAgent::kWrotePosition | NavMeshAgent::kWroteRotation);
        EXPECT_EQ(written, GetTransformOf(*agent.GetGameObjectPtr()));
        EXPECT_NEAR(agent.GetYaw(), c.expected, 1e-4f);
        // A turn by an angle about the y axis is the quaternion (0, sin(angle / 2), 0, cos(angle /
        // 2)). Comparing rotations this way does not mind a yaw beyond pi.
        EXPECT_NEAR(QuaternionAngle(written->GetRotation(),
                                    Quaternionf(0.0f, std::sin(c.expected / 2), 0.0f, std::cos(c.expected / 2))),
                    0.0f, 1e-3f);
    }
    // The first write-back after a reset reads the heading from the Transform.
    Transform& transform = *GetTransformOf(*agent.GetGameObjectPtr());
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 2.0f, 0.0f)));
    // Infinity marks a heading that is not known. Setting the rotation from outside brings it back
    // to that state, and as the velocity is then zero, the yaw of 2 can only have come from the
    // Transform.
    EXPECT_EQ(agent.GetYaw(), std::numeric_limits<float>::infinity());
    Crowd().GetAgent(agent.GetCrowdHandle())->velocity = Vector3f();
    Transform* written = nullptr;
    agent.UpdateTransformFromCrowd(&written, 0.1f);
    EXPECT_NEAR(agent.GetYaw(), 2.0f, 1e-4f);
}

TEST_F(NavComponentTest, ScriptMovesWarpTheSlotButTheWriteBackDoesNot)
{
    LoadFloor();
    NavMeshAgent& agent = Agent(Vector3f(2.0f, 0.0f, 2.0f));
    agent.SetBaseOffset(1.0f);
    Transform& transform = *GetTransformOf(*agent.GetGameObjectPtr());
    // The Transform stands above the crowd position by the base offset, and setting the offset
    // moves it at once, without waiting for an update.
    EXPECT_NEAR(transform.GetPosition().y, 1.0f, 1e-4f);

    transform.SetPosition(Vector3f(5.0f, 1.0f, 3.0f));
    // A reference to the live slot, so the checks further down see its current position without
    // looking it up again.
    const CrowdAgent& slot = *Crowd().GetAgent(agent.GetCrowdHandle());
    EXPECT_NEAR(slot.position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(slot.position.z, 3.0f, 1e-4f);

    // A walking agent knows its remaining distance; a warp would forget it.
    EXPECT_FALSE(agent.SetDestination(Vector3f(40.0f, 0.0f, 3.0f)));
    ASSERT_TRUE(agent.SetDestination(Vector3f(12.0f, 0.0f, 3.0f)));
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.05);
        Manager().Update();
    }
    EXPECT_GT(transform.GetPosition().x, 5.05f);
    // The distance was 7 at the start. A smaller value shows that the path survived five
    // write-backs, which move the Transform just as a script would but must not warp the slot.
    EXPECT_LT(agent.GetRemainingDistance(), 7.0f);
    EXPECT_NEAR(transform.GetPosition().x, slot.position.x, 1e-4f);

    agent.Stop();
    const float stopped = slot.position.x;
    for (int i = 0; i < 20; ++i)
    {
        Frame(0.05);
        Manager().Update();
    }
    // Twenty frames are one second. A stopped agent may still drift a little while it slows down,
    // hence a bound instead of equality.
    EXPECT_LT(slot.position.x - stopped, 0.5f);
    // No new destination is given, so walking on shows that stopping kept the old one.
    agent.Resume();
    for (int i = 0; i < 20; ++i)
    {
        Frame(0.05);
        Manager().Update();
    }
    EXPECT_GT(slot.position.x - stopped, 1.0f);

    // Paused time steps nothing and writes nothing back.
    const Vector3f before = slot.position;
    // Puts the Transform away from the slot without the move being passed on. If the paused update
    // wrote anything back, the Transform would jump to the slot and the last check would fail.
    transform.SetPositionSilently(Vector3f(1.0f, 1.0f, 1.0f));
    PausedFrame();
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    Manager().Update();
    EXPECT_EQ(slot.position, before);
    EXPECT_EQ(transform.GetPosition(), Vector3f(1.0f, 1.0f, 1.0f));
}

// Every agent's Transform must stand on its crowd slot after the write-back, also an agent whose
// object hangs below another agent's, which the write-back must place after its parent has moved.
TEST_F(NavComponentTest, ChildAgentsAreWrittenBackAfterTheirParents)
{
    LoadFloor();
    // Run once with no workers and once with three, since the order of the write-back must hold
    // whether or not its slices run side by side.
    for (unsigned workers : {0u, 3u})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue(workers);
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 12; ++i)
        {
            agents.push_back(&Agent(Vector3f(1.0f + float(i), 0.0f, 1.0f + float(i % 5))));
        }
        // The first agent's object hangs below the last one's, so it comes first in the list.
        Transform& child = *GetTransformOf(*agents.front()->GetGameObjectPtr());
        // Written back in list order, the child would be placed first and then carried off when
        // its parent moved, ending away from its slot.
        child.SetParent(GetTransformOf(*agents.back()->GetGameObjectPtr()));
        // The child walks back towards low x while the others head for x = 14, so being dragged
        // along by the parent would show.
        agents.front()->SetDestination(Vector3f(2.0f, 0.0f, 6.0f));
        for (size_t i = 1; i < agents.size(); ++i)
        {
            agents[i]->SetDestination(Vector3f(14.0f, 0.0f, 6.0f));
        }
        for (int frame = 0; frame < 10; ++frame)
        {
            Frame(0.05);
            Manager().Update();
            for (size_t i = 0; i < agents.size(); ++i)
            {
                const Vector3f slot = Crowd().GetAgent(agents[i]->GetCrowdHandle())->position;
                const Vector3f placed = GetTransformOf(*agents[i]->GetGameObjectPtr())->GetPosition();
                // A squared distance of 1e-8 allows an error of 1e-4 units. The check runs in each
                // frame, so an error that a later frame would correct is caught too.
                ASSERT_LT(SqrMagnitude(slot - placed), 1e-8f) << "frame " << frame << " agent " << i;
            }
        }
        // The last agent started at x = 12. Without this check, a crowd that stood still would
        // pass the comparisons above.
        EXPECT_GT(GetTransformOf(*agents.back()->GetGameObjectPtr())->GetPosition().x, 12.05f);
        for (InstanceID id : m_Objects)
        {
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*gameObject);
            }
        }
        // The list is emptied so that the next round and TearDown do not go through the ids of
        // objects already destroyed.
        m_Objects.clear();
    }
    // Later tests get the default job queue back in place of the one with three workers.
    CreateJobQueue();
}

// --- Obstacle ---

TEST(NavComponentRecords, ObstacleRecordsOfEveryVersionLoad)
{
    NavMeshObstacle& written = Bare<NavMeshObstacle>();
    written.SetShape(NavMeshObstacle::kShapeCapsule);
    written.SetExtents(Vector3f(0.0f, 2.0f, 0.0f));
    written.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    written.SetCarve(true);
    written.SetCarveOnlyStationary(false);
    written.SetMoveThreshold(-1.0f);
    written.SetTimeToStationary(std::numeric_limits<float>::quiet_NaN());
    TypeTree tree;
    GenerateTypeTree(written, "NavMeshObstacle", tree, 0);
    const Bytes bytes = WriteRecord(written);
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    NavMeshObstacle& read = Bare<NavMeshObstacle>();
    SafeReadRecord(tree, bytes, read);
    // The repair is called on its own here. Zero extents become 1e-5, while the negative threshold
    // and the NaN time become 0.
    read.CheckConsistency();
    EXPECT_EQ(read.GetShape(), NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(read.GetExtents(), Vector3f(1e-5f, 2.0f, 1e-5f));
    EXPECT_EQ(read.GetCenter(), Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(read.GetCarve());
    EXPECT_FALSE(read.GetCarveOnlyStationary());
    EXPECT_EQ(read.GetMoveThreshold(), 0.0f);
    EXPECT_EQ(read.GetTimeToStationary(), 0.0f);

    // The first version knew only a radius and a full height, so it loads as a capsule: the height
    // of 3 gives a half height of 1.5 and a centre raised by the same 1.5.
    ObstacleVersion1 first{2.0f, 3.0f};
    NavMeshObstacle& fromFirst = Bare<NavMeshObstacle>();
    ReadOldRecord(first, "NavMeshObstacle", fromFirst);
    EXPECT_EQ(fromFirst.GetShape(), NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(fromFirst.GetExtents(), Vector3f(2.0f, 1.5f, 2.0f));
    EXPECT_FLOAT_EQ(fromFirst.GetCenter().y, 1.5f);
    EXPECT_FALSE(fromFirst.GetCarveOnlyStationary());

    for (int32_t shape : {NavMeshObstacle::kShapeBox, NavMeshObstacle::kShapeCapsule})
    {
        SCOPED_TRACE(shape);
        // The second version stored full sizes. A box halves each axis, (2, 4, 6) to (1, 2, 3),
        // and keeps its centre. A capsule halves only y, giving (2, 2, 6), and its centre rises by
        // that half height of 2.
        ObstacleVersion2 second{shape, Vector3f(2.0f, 4.0f, 6.0f)};
        NavMeshObstacle& fromSecond = Bare<NavMeshObstacle>();
        ReadOldRecord(second, "NavMeshObstacle", fromSecond);
        EXPECT_EQ(fromSecond.GetExtents(),
                  shape == NavMeshObstacle::kShapeBox ? Vector3f(1.0f, 2.0f, 3.0f) : Vector3f(2.0f, 2.0f, 6.0f));
        EXPECT_EQ(fromSecond.GetCenter().y, shape == NavMeshObstacle::kShapeBox ? 0.0f : 2.0f);
        EXPECT_FALSE(fromSecond.GetCarveOnlyStationary());
        DeleteObjectNow(&fromSecond);
    }
    DeleteObjectNow(&fromFirst);
    DeleteObjectNow(&read);
    DeleteObjectNow(&written);
}

TEST_F(NavComponentTest, ContextResetsFitTheRenderersLocalBox)
{
    // Bounds (-1.0004, -1, -3) to (1, 3, 3.0006): centre (-0.0002, 1, 0.0003), extents (1.0002, 2, 3.0003);
    // the agent takes the unrounded values, the obstacle rounds them to 0.001.
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f corners[3] = {{-1.0004f, -1.0f, -3.0f}, {1.0f, 3.0f, 3.0006f}, {1.0f, -1.0f, 3.0f}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    // The object stands at x = 40, so a fit to the box in world space would give a very different
    // centre from the local one expected below.
    Vorla::GameObject& drawn = Make("drawn", Vector3f(40.0f, 0.0f, 0.0f));
    static_cast<MeshRenderer*>(AddComponentByName(drawn, "MeshRenderer", nullptr))
        ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));

    auto& agent = *static_cast<NavMeshAgent*>(AddComponentByName(drawn, "NavMeshAgent", nullptr));
    agent.ResetWithContext();
    // The agent's numbers are the farthest reach from the object's origin: 0.0003 + 3.0003 =
    // 3.0006 along z for the radius, and 1 + 2 = 3 upwards, which gives a base offset of 3 and a
    // height of 6.
    EXPECT_NEAR(agent.GetRadius(), 3.0006f, 1e-4f);
    EXPECT_NEAR(agent.GetHeight(), 6.0f, 1e-4f);
    EXPECT_NEAR(agent.GetBaseOffset(), 3.0f, 1e-4f);

    auto& obstacle = *static_cast<NavMeshObstacle*>(AddComponentByName(drawn, "NavMeshObstacle", nullptr));
    obstacle.ResetWithContext();
    // The tolerance of 1e-6 is far below the rounding step, so an unrounded centre of -0.0002 or
    // extent of 1.0002 would fail here.
    EXPECT_NEAR(obstacle.GetCenter().x, 0.0f, 1e-6f);
    EXPECT_NEAR(obstacle.GetCenter().y, 1.0f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().x, 1.0f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().z, 3.0f, 1e-6f);
    obstacle.SetShape(NavMeshObstacle::kShapeCapsule);
    obstacle.ResetWithContext();
    // A capsule is round, so x and z both take the larger of the two side extents, 3, while y
    // keeps its 2.
    EXPECT_NEAR(obstacle.GetExtents().x, 3.0f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().y, 2.0f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().z, 3.0f, 1e-6f);
    // The object goes before the mesh, because its renderer still refers to the mesh.
    DestroyGameObject(drawn);
    DeleteObjectNow(mesh);
}

TEST_F(NavComponentTest, ObstacleResetFitsOrRefusesAnUnknownShape)
{
    NavMeshObstacle& obstacle = Obstacle(Vector3f());
    obstacle.SetShape(NavMeshObstacle::kShapeCapsule);
    obstacle.ResetWithContext();
    // With no renderer to fit, the reset falls back to fixed sizes, which depend on the shape set
    // beforehand.
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.5f, 1.0f, 0.5f));
    obstacle.SetShape(NavMeshObstacle::kShapeBox);
    obstacle.ResetWithContext();
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.5f, 0.5f, 0.5f));

    // The setter stores the number as it is. The reset then reports it once and leaves size and
    // centre alone, and only the consistency check replaces the shape, with a capsule.
    obstacle.SetShape(7);
    obstacle.SetExtents(Vector3f(3.0f, 4.0f, 5.0f));
    obstacle.SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    const std::string reports = CaptureReports([&] { obstacle.ResetWithContext(); });
    EXPECT_EQ(CountOccurrences(reports, kUnknownObstacleShapeError), 1u) << reports;
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(obstacle.GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
    obstacle.CheckConsistency();
    EXPECT_EQ(obstacle.GetShape(), NavMeshObstacle::kShapeCapsule);
}

TEST_F(NavComponentTest, ObstaclesBecomeMovingAndStationaryByThreshold)
{
    NavMeshObstacle& obstacle = Obstacle(Vector3f(4.0f, 0.0f, 4.0f));
    obstacle.SetCarve(true);
    obstacle.SetMoveThreshold(0.1f);
    obstacle.SetTimeToStationary(0.5f);
    Transform& transform = *GetTransformOf(*obstacle.GetGameObjectPtr());
    // A first pass takes the starting position as the reference, so the version read next belongs
    // to an obstacle at rest.
    obstacle.UpdateChangeTracking(0.1f);
    const int32_t settled = obstacle.GetCarveShapeVersion();
    EXPECT_FALSE(obstacle.IsMoving());

    // Less than the threshold: still stationary, same version.
    transform.SetPosition(Vector3f(4.05f, 0.0f, 4.0f));
    obstacle.UpdateChangeTracking(0.1f);
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetCarveShapeVersion(), settled);

    // Beyond it: moving. Small moves (over a tenth of the threshold) restart the timer.
    transform.SetPosition(Vector3f(4.3f, 0.0f, 4.0f));
    obstacle.UpdateChangeTracking(0.1f);
    EXPECT_TRUE(obstacle.IsMoving());
    const int32_t moving = obstacle.GetCarveShapeVersion();
    EXPECT_EQ(moving, settled + 1);
    // Each step of 0.02 is over a tenth of the threshold, 0.01, so the timer goes back to zero.
    // Eight steps last 0.8 s, longer than the 0.5 s needed, so without the restart the obstacle
    // would settle during the loop.
    for (int i = 0; i < 8; ++i)
    {
        transform.SetPosition(transform.GetPosition() + Vector3f(0.02f, 0.0f, 0.0f));
        obstacle.UpdateChangeTracking(0.1f);
        EXPECT_TRUE(obstacle.IsMoving()) << i;
        EXPECT_EQ(obstacle.GetStationaryTimer(), 0.0f);
    }
    // Standing still (moves below a tenth of it) for more than the time makes it stationary.
    for (int i = 0; i < 5; ++i)
    {
        transform.SetPosition(transform.GetPosition() + Vector3f(0.001f, 0.0f, 0.0f));
        obstacle.UpdateChangeTracking(0.1f);
        EXPECT_TRUE(obstacle.IsMoving()) << i;
    }
    obstacle.UpdateChangeTracking(0.1f);
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetCarveShapeVersion(), moving + 1);

    // A turn about the centre counts in proportion to the size: only the larger one changes.
    for (float size : {0.1f, 2.0f})
    {
        SCOPED_TRACE(size);
        NavMeshObstacle& turning = Obstacle(Vector3f(2.0f, 0.0f, 2.0f));
        turning.SetCarveOnlyStationary(false);
        turning.SetExtents(Vector3f(size, size, size));
        turning.UpdateChangeTracking(0.1f);
        const int32_t version = turning.GetCarveShapeVersion();
        GetTransformOf(*turning.GetGameObjectPtr())->SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.2f, 0.0f)));
        turning.UpdateChangeTracking(0.1f);
        EXPECT_EQ(turning.GetCarveShapeVersion(), size > 1.0f ? version + 1 : version);
    }
}

TEST_F(NavComponentTest, CarvingObstaclesSwitchBetweenCarvingAndTheCrowd)
{
    LoadFloor();
    ASSERT_NE(Manager().GetCarving(), nullptr);
    NavMeshObstacle& carving = Obstacle(Vector3f(4.0f, 0.0f, 4.0f));
    carving.SetCarve(true);
    // Short enough that the four frames of 0.05 s further down are more than it takes to become
    // stationary again.
    carving.SetTimeToStationary(0.1f);
    NavMeshObstacle& plain = Obstacle(Vector3f(10.0f, 0.0f, 4.0f));
    plain.SetShape(NavMeshObstacle::kShapeCapsule);
    // A rigid body reports its velocity to the obstacle, which hands it to the crowd.
    Vector3f velocity(1.0f, 0.0f, -2.0f);
    MessageData data;
    data.SetPointer(&velocity, kMessageParamVelocityChange);
    SendMessageToObject(plain, kDidVelocityChange, data);
    EXPECT_EQ(plain.GetVelocity(), velocity);
    // Looks the entry up anew on each call and returns a copy, so the checks after an update do
    // not read an old state. It needs a listed obstacle, as the index is -1 otherwise.
    auto entryOf = [&](const NavMeshObstacle& obstacle)
    {
        return Manager().GetObstacles()[size_t(obstacle.GetManagerIndex())];
    };

    Frame(0.05);
    Manager().UpdateObstacles();
    // An obstacle is represented in one place at a time: a stationary carving one has a carve
    // handle and no crowd handle, a plain one the reverse.
    EXPECT_NE(entryOf(carving).carveHandle, -1);
    EXPECT_EQ(entryOf(carving).crowdHandle, -1);
    EXPECT_EQ(entryOf(plain).carveHandle, -1);
    ASSERT_NE(entryOf(plain).crowdHandle, -1);
    const CrowdObstacle& slot = *Crowd().GetObstacle(entryOf(plain).crowdHandle);
    EXPECT_EQ(slot.kind, kObstacleCapsule);
    EXPECT_NEAR(slot.position.x, 10.0f, 1e-5f);
    EXPECT_EQ(slot.velocity, velocity);

    // Moving: out of carving and into the crowd in the same pass.
    GetTransformOf(*carving.GetGameObjectPtr())->SetPosition(Vector3f(5.0f, 0.0f, 4.0f));
    Frame(0.05);
    Manager().UpdateObstacles();
    EXPECT_TRUE(carving.IsMoving());
    EXPECT_EQ(entryOf(carving).carveHandle, -1);
    ASSERT_NE(entryOf(carving).crowdHandle, -1);
    EXPECT_EQ(Crowd().GetObstacle(entryOf(carving).crowdHandle)->kind, kObstacleBox);
    // Standing again: back the other way.
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.05);
        Manager().UpdateObstacles();
    }
    EXPECT_FALSE(carving.IsMoving());
    EXPECT_NE(entryOf(carving).carveHandle, -1);
    EXPECT_EQ(entryOf(carving).crowdHandle, -1);
    EXPECT_NE(entryOf(plain).crowdHandle, -1);

    // Leaving takes it out of both.
    // A shape past any mesh is left out of the crowd until it is back in reach.
    plain.SetExtents(Vector3f(1e30f, 1.0f, 1.0f));
    Manager().UpdateObstacles();
    EXPECT_EQ(entryOf(plain).crowdHandle, -1);
    plain.SetExtents(Vector3f(1.0f, 1.0f, 1.0f));
    Manager().UpdateObstacles();
    EXPECT_NE(entryOf(plain).crowdHandle, -1);

    // The handle is saved first, because a disabled obstacle leaves the manager's list and its
    // entry can no longer be looked up.
    const int32_t handle = entryOf(plain).crowdHandle;
    plain.SetEnabled(false);
    EXPECT_EQ(Crowd().GetObstacle(handle)->kind, kObstacleFree);
    carving.SetEnabled(false);
    // Carving may either drop the record or keep an emptied place for reuse, and both count as
    // gone.
    EXPECT_TRUE(Manager().GetCarving()->GetObstacles().empty() ||
                Manager().GetCarving()->GetObstacles()[0].obstacle == nullptr);
}

TEST_F(NavComponentTest, ACrowdThatCannotGrowLeavesTheObstacleOutForTheFrame)
{
    LoadFloor();
    const int capacity = Crowd().ObstacleCapacity();
    std::vector<NavMeshObstacle*> obstacles;
    // The loop includes the capacity itself, so there is one obstacle more than there are slots
    // and the crowd has to grow exactly once.
    for (int i = 0; i <= capacity; ++i)
    {
        obstacles.push_back(&Obstacle(Vector3f(1.0f + float(i % 14), 0.0f, 1.0f + float(i / 14))));
    }
    // The crowd grows by doubling, so this is the size of the new block it will ask for, and only
    // that request fails.
    g_RefusedBlockSize = sizeof(CrowdObstacle) * size_t(capacity) * 2;
    setNavAllocationHooks(&RefusingBlockAlloc, &AIBlockFree, nullptr, nullptr, &AIBlockRealloc);
    Frame(0.05);
    Manager().UpdateObstacles();
    // The default hooks come back before any check, so a failed check cannot leave the refusing
    // ones in place for later tests.
    setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    int left = 0;
    for (const NavObstacleEntry& entry : Manager().GetObstacles())
    {
        left += entry.crowdHandle == -1 ? 1 : 0;
    }
    // The obstacles that fitted keep their slots, and the failed growth leaves the old array in
    // use.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(Crowd().ObstacleCapacity(), capacity);
    // The next frame, with memory, it joins.
    Frame(0.05);
    Manager().UpdateObstacles();
    for (const NavObstacleEntry& entry : Manager().GetObstacles())
    {
        EXPECT_NE(entry.crowdHandle, -1);
    }
}

TEST_F(NavComponentTest, CarvedTilesLandInTheSameFrameOnlyWhenNotPlaying)
{
    LoadFloor();
    // A carved tile has mesh data of its own, while an untouched one points straight at the baked
    // data, so comparing the two pointers tells them apart without looking at polygons.
    auto carved = [&]
    {
        const dtMeshTile* live = tileAtCell(*Manager().GetNavMesh(), m_SurfaceId, 0, 0);
        const NavMeshTileData* baked = Manager().FindBakedTile(m_SurfaceId, 0, 0);
        return live != nullptr && baked != nullptr && live->data != baked->m_MeshData.data();
    };
    // One round without obstacles settles any work left from loading, so a later change can only
    // come from the carving obstacle.
    Manager().UpdateCarving();
    Manager().Update();
    ASSERT_FALSE(carved());
    NavMeshObstacle& obstacle = Obstacle(Vector3f(4.0f, 0.0f, 4.0f));
    obstacle.SetCarve(true);

    // While playing, this frame only starts the carving. The live tile is still the baked one
    // afterwards, and the next frame's update puts in the result.
    Frame(0.05);
    Manager().UpdateObstacles();
    Manager().UpdateCarving();
    EXPECT_FALSE(carved());
    Frame(0.05);
    Manager().Update();
    EXPECT_TRUE(carved());

    // Gone again, not playing: undone before the frame ends.
    SetNavigationEditMode(true);
    obstacle.SetEnabled(false);
    Manager().UpdateObstacles();
    Manager().UpdateCarving();
    EXPECT_FALSE(carved());
}

// --- Links ---

TEST_F(NavComponentTest, LinksFollowTheirEndsAreaActivationAndEnabling)
{
    LoadFloor();
    OffMeshLink& link = Link(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 1.0f));
    Manager().Update();
    const NavRef first = link.GetConnection();
    ASSERT_NE(first, 0u);
    EXPECT_FALSE(link.NeedsRebuild());
    EXPECT_FLOAT_EQ(link.GetSnapRadius(), 0.5f);
    EXPECT_EQ(link.GetRegisteredEnd(), Vector3f(6.0f, 0.0f, 1.0f));
    int32_t userId = 0;
    // The entry carries the link's instance id, which is how a new entry can be tied to the same
    // link once the old reference is dead.
    ASSERT_TRUE(statusSucceeded(connectionUserId(*Manager().GetNavMesh(), first, &userId)));
    EXPECT_EQ(userId, link.GetInstanceID());

    // Without following its ends it stays; following them, exactly the snap radius is no move.
    m_End->SetPosition(Vector3f(6.0f, 0.0f, 2.0f));
    Manager().Update();
    EXPECT_EQ(link.GetConnection(), first);
    // The end is now exactly 0.5 from where it was registered (1.5 against 1.0), and the
    // comparison is strict, so nothing is rebuilt. At 1.501 it is.
    m_End->SetPosition(Vector3f(6.0f, 0.0f, 1.5f));
    link.SetAutoUpdatePositions(true);
    Manager().Update();
    EXPECT_EQ(link.GetConnection(), first);
    m_End->SetPosition(Vector3f(6.0f, 0.0f, 1.501f));
    Manager().Update();
    const NavRef second = link.GetConnection();
    EXPECT_NE(second, first);
    EXPECT_NE(second, 0u);
    // The old reference must stop resolving, so that an agent still holding it cannot reach the
    // new entry by mistake.
    EXPECT_EQ(connectionFromRef(*Manager().GetNavMesh(), first), nullptr);

    // Deactivated: the entry stays with no flags.
    link.SetActivated(false);
    // The setters only store their values. The entry on the mesh changes when it is rebuilt, here
    // by hand.
    link.RebuildConnection();
    const OffMeshEntry* entry = connectionFromRef(*Manager().GetNavMesh(), link.GetConnection());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, 0u);
    link.SetActivated(true);
    link.SetAreaIndex(3);
    link.SetCostOverride(std::numeric_limits<float>::quiet_NaN());
    link.RebuildConnection();
    entry = connectionFromRef(*Manager().GetNavMesh(), link.GetConnection());
    ASSERT_NE(entry, nullptr);
    // The flags have the one bit of the link's area, 1 << 3 = 8. The NaN cost reaches the entry as
    // -1, which means that the area's own cost applies.
    EXPECT_EQ(entry->flags, 1u << 3);
    EXPECT_EQ(entry->costOverride, -1.0f);

    // The unwalkable area has no entry.
    link.SetAreaIndex(1);
    link.RebuildConnection();
    EXPECT_EQ(link.GetConnection(), 0u);
    link.SetAreaIndex(0);

    // Disabled: gone at once; enabled: back at the next update.
    link.RebuildConnection();
    const NavRef live = link.GetConnection();
    ASSERT_NE(live, 0u);
    link.SetEnabled(false);
    EXPECT_EQ(link.GetConnection(), 0u);
    EXPECT_EQ(connectionFromRef(*Manager().GetNavMesh(), live), nullptr);
    link.SetEnabled(true);
    EXPECT_EQ(link.GetConnection(), 0u);
    Manager().Update();
    EXPECT_NE(link.GetConnection(), 0u);

    // A teardown releases the entry.
    UnloadFloor();
    EXPECT_EQ(link.GetConnection(), 0u);
}

TEST(NavComponentRecords, LinkRecordsKeepTheAreaUnderItsOldName)
{
    OffMeshLink& link = Bare<OffMeshLink>();
    // The id need not belong to a loaded Transform, since the record only has to bring back the
    // same id.
    link.SetStart(PPtr<Transform>(12));
    link.SetAreaIndex(5);
    link.SetCostOverride(2.5f);
    link.SetBiDirectional(false);
    TypeTree tree;
    GenerateTypeTree(link, "OffMeshLink", tree, 0);
    const Bytes bytes = WriteRecord(link);
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    OffMeshLink& read = Bare<OffMeshLink>();
    SafeReadRecord(tree, bytes, read);
    EXPECT_EQ(read.GetAreaIndex(), 5u);
    EXPECT_EQ(read.GetCostOverride(), 2.5f);
    EXPECT_FALSE(read.GetBiDirectional());
    EXPECT_EQ(read.GetStart(), link.GetStart());

    // Read into the object that already holds area 5, so the 7 can only come from the field with
    // the old name.
    LinkVersion2 old{7};
    ReadOldRecord(old, "OffMeshLink", read);
    EXPECT_EQ(read.GetAreaIndex(), 7u);
    DeleteObjectNow(&read);
    DeleteObjectNow(&link);
}

TEST_F(NavComponentTest, AgentsCrossingARebuiltLinkKeepCrossingIt)
{
    LoadFloor();
    OffMeshLink& link = Link(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 1.0f));
    Manager().Update();
    NavMeshAgent& crossing = Agent(Vector3f(1.0f, 0.0f, 1.0f));
    NavMeshAgent& automatic = Agent(Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_TRUE(crossing.IsInCrowd());
    // Added straight through the manager, with no component behind it. The rebuild of the links
    // must leave it alone, along with the agent crossing it.
    const NavRef automaticLink =
        Manager().AddOffMeshConnection(Vector3f(2.0f, 0.0f, 2.0f), Vector3f(2.0f, 0.0f, 6.0f), 0, 1, 0);
    ASSERT_NE(automaticLink, 0u);
    crossing.SetCurrentOffMeshLink(link.GetConnection());
    automatic.SetCurrentOffMeshLink(automaticLink);

    // Not playing, every link is rebuilt each frame under a new reference.
    SetNavigationEditMode(true);
    const NavRef before = link.GetConnection();
    // With a delta time of 0 the crowd is not stepped, so the references can change only through
    // the rebuild of the link.
    PausedFrame();
    Manager().Update();
    EXPECT_NE(link.GetConnection(), before);
    EXPECT_EQ(crossing.GetCurrentOffMeshLink(), link.GetConnection());
    EXPECT_EQ(automatic.GetCurrentOffMeshLink(), automaticLink);
    // No component owns this connection, so it is removed by hand.
    Manager().RemoveOffMeshConnection(automaticLink);
}

// --- Lists ---

TEST_F(NavComponentTest, ListsWarnOfAgentAndObstacleTogetherAndMoveTheLastIntoGaps)
{
    for (bool agentFirst : {true, false})
    {
        SCOPED_TRACE(agentFirst);
        Vorla::GameObject& both = Make("both", Vector3f());
        // Inactive while the first component is added, so that activating the object can be
        // captured on its own and shown to raise no warning for a single component.
        both.SetActive(false);
        AddComponentByName(both, agentFirst ? "NavMeshAgent" : "NavMeshObstacle", nullptr);
        std::string reports = CaptureReports([&] { both.SetActive(true); });
        EXPECT_EQ(CountOccurrences(reports, kAgentAndObstacleWarning), 0u);
        reports =
            CaptureReports([&] { AddComponentByName(both, agentFirst ? "NavMeshObstacle" : "NavMeshAgent", nullptr); });
        EXPECT_EQ(CountOccurrences(reports, kAgentAndObstacleWarning), 1u) << reports;
        // The warning does not keep either out: both components have a place in their lists.
        EXPECT_NE(ComponentOf<NavMeshAgent>(both)->GetManagerIndex(), -1);
        EXPECT_NE(ComponentOf<NavMeshObstacle>(both)->GetManagerIndex(), -1);
        // Destroyed in each round, so that the obstacle list is empty again and the indices below
        // start at 0.
        DestroyGameObject(both);
    }

    std::vector<NavMeshObstacle*> obstacles;
    for (int i = 0; i < 3; ++i)
    {
        obstacles.push_back(&Obstacle(Vector3f()));
        EXPECT_EQ(obstacles.back()->GetManagerIndex(), i);
    }
    // Removing the last one leaves no gap, so the other indices stay as they are.
    obstacles[2]->SetEnabled(false);
    EXPECT_EQ(obstacles[0]->GetManagerIndex(), 0);
    EXPECT_EQ(obstacles[1]->GetManagerIndex(), 1);
    EXPECT_EQ(obstacles[2]->GetManagerIndex(), -1);
    // Enabled again it is appended at index 2. Removing index 0 then moves it, as the last, into
    // the gap, while index 1 is untouched. An index saved earlier may therefore name another
    // obstacle after a removal.
    obstacles[2]->SetEnabled(true);
    obstacles[0]->SetEnabled(false);
    EXPECT_EQ(obstacles[2]->GetManagerIndex(), 0);
    EXPECT_EQ(Manager().GetObstacles()[0].obstacle, obstacles[2]);
    EXPECT_EQ(obstacles[1]->GetManagerIndex(), 1);
    EXPECT_EQ(Manager().GetObstacles().size(), 2u);
}
