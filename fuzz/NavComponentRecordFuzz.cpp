// NavMeshAgent, NavMeshObstacle and OffMeshLink records from arbitrary bytes through the binary,
// byte-swapped and checked reads (the checked read also against the obstacle's versions 1 and 2 and
// the link's version 2), repaired by the consistency check, then put on game objects with
// transforms over a loaded writer mesh and stepped for a few frames with the obstacle and carving
// passes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read in either byte
// order; bits 2-3: the class, 0 agent, 1 obstacle, 2 link, 3 an agent and an obstacle on one object;
// bits 4-5: the stored version of the checked read, 0 the current one, 1 and 2 older ones), one
// byte of placement, then the record's bytes. Afterwards every value must lie within its range and
// every agent and obstacle position must be finite.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The time the engine sees, in seconds. Only Frame moves it forward, and it is never set back
// between inputs, so time keeps rising for the whole process.
double g_Seconds = 0.0;

double VirtualSeconds(void*)
{
    return g_Seconds;
}

// GenerateTypeTree runs over one instance of this at startup to get the tree of a version 1
// obstacle record, and the checked read later matches the current class against that tree. No
// input is read into the struct itself, so what counts is the names, types and order in Transfer.
struct ObstacleVersion1
{
    float radius = 0.5f;
    float height = 2.0f;
    bool carve = false;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(carve, "m_Carve");
        transfer.Align();
    }
};

// The same device for version 2, where a shape and a size stand in place of radius, height and
// carve flag.
struct ObstacleVersion2
{
    int32_t shape = 1;
    Vector3f size;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(size, "m_Size", kMathRecordMetaFlag);
    }
};

// The older link layout, with just a layer and the two ends. Every nonzero version value of the
// mode byte selects it, 1 and 3 as well as 2.
struct LinkVersion2
{
    uint32_t layer = 0;
    PPtr<Transform> start;
    PPtr<Transform> end;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
        transfer.Transfer(start, "m_Start");
        transfer.Transfer(end, "m_End");
    }
};

// Indexed by version minus one, so version 1 is at 0 and version 2 at 1. LLVMFuzzerInitialize
// fills these once and inputs only read them.
TypeTree g_ObstacleTrees[2];
TypeTree g_LinkTree;
TimeManager* g_Time = nullptr;

// Aborting is what makes the fuzzer keep the input as a failure. Unlike assert, this stays active
// when NDEBUG is defined.
void CheckAt(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "failed: %s\n", what);
        std::abort();
    }
}

#define Check(condition) CheckAt((condition), #condition)

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The tree matters only to the checked read, so the version bits change nothing in modes 0 and 1.
// For example, mode 0x16 has low bits 2, class 1 and version 1: a checked read of an obstacle
// against g_ObstacleTrees[0].
template <class T>
void ReadRecord(T& object, uint8_t mode, const TypeTree& tree, FuzzRecordStream& stream)
{
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(object, stream);
            break;
        case 1:
            ReadFuzzSwapped(object, 0, stream);
            break;
        default:
        {
            FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
            object.Transfer_SafeRead(read.Transfer());
            break;
        }
    }
}

// The record is read into a free-standing component (a record names its own game object), and its
// values go to a component on a game object.
void CopyAgent(const NavMeshAgent& from, NavMeshAgent& to)
{
    // A property without a line here keeps its default on the target, and its fuzzed value would
    // never reach the simulation. The same holds for the obstacle and link copies below.
    to.SetRadius(from.GetRadius());
    to.SetHeight(from.GetHeight());
    to.SetBaseOffset(from.GetBaseOffset());
    to.SetSpeed(from.GetSpeed());
    to.SetAngularSpeed(from.GetAngularSpeed());
    to.SetAcceleration(from.GetAcceleration());
    to.SetStoppingDistance(from.GetStoppingDistance());
    to.SetObstacleAvoidanceType(from.GetObstacleAvoidanceType());
    to.SetWalkableMask(from.GetWalkableMask());
    to.SetAvoidancePriority(from.GetAvoidancePriority());
    to.SetAutoTraverseOffMeshLink(from.GetAutoTraverseOffMeshLink());
    to.SetAutoBraking(from.GetAutoBraking());
    to.SetAutoRepath(from.GetAutoRepath());
}

void CopyObstacle(const NavMeshObstacle& from, NavMeshObstacle& to)
{
    to.SetShape(from.GetShape());
    to.SetCenter(from.GetCenter());
    to.SetExtents(from.GetExtents());
    to.SetCarve(from.GetCarve());
    to.SetCarveOnlyStationary(from.GetCarveOnlyStationary());
    to.SetMoveThreshold(from.GetMoveThreshold());
    to.SetTimeToStationary(from.GetTimeToStationary());
}

void CopyLink(const OffMeshLink& from, OffMeshLink& to)
{
    to.SetStart(from.GetStart());
    to.SetEnd(from.GetEnd());
    to.SetCostOverride(from.GetCostOverride());
    to.SetAreaIndex(from.GetAreaIndex());
    to.SetAutoUpdatePositions(from.GetAutoUpdatePositions());
    to.SetBiDirectional(from.GetBiDirectional());
    to.SetActivated(from.GetActivated());
}

void CheckAgent(NavMeshAgent& agent)
{
    // Comparisons with NaN are false, so each lower bound also rejects NaN. Infinity is ruled out
    // only where there is an upper bound or an isfinite test.
    Check(agent.GetRadius() >= 1e-5f && agent.GetHeight() >= 1e-5f);
    Check(agent.GetSpeed() >= 0.0f && agent.GetSpeed() <= 1e15f);
    Check(agent.GetAcceleration() >= 0.0f && agent.GetAngularSpeed() >= 0.0f && agent.GetStoppingDistance() >= 0.0f);
    Check(agent.GetAvoidancePriority() >= 0 && agent.GetAvoidancePriority() <= 99);
    Check(agent.GetObstacleAvoidanceType() >= 0 && agent.GetObstacleAvoidanceType() <= 4);
    Check(std::isfinite(agent.GetBaseOffset()));
    Check(Finite(GetTransformOf(*agent.GetGameObjectPtr())->GetPosition()));
}

void CheckObstacle(NavMeshObstacle& obstacle)
{
    Check(obstacle.GetShape() == 0 || obstacle.GetShape() == 1);
    const Vector3f& e = obstacle.GetExtents();
    Check(e.x >= 1e-5f && e.y >= 1e-5f && e.z >= 1e-5f && Finite(e));
    Check(obstacle.GetMoveThreshold() >= 0.0f && obstacle.GetTimeToStationary() >= 0.0f);
    Check(Finite(obstacle.GetCenter()));
    Check(Finite(GetTransformOf(*obstacle.GetGameObjectPtr())->GetPosition()));
}

// The clock must advance before UpdateTime, or the frame would pass with no time elapsed. The four
// frames of one input cover 0.2 seconds.
void Frame()
{
    g_Seconds += 0.05;
    g_Time->UpdateTime();
    NavigationManager& manager = *GetNavigationManager();
    manager.Update();
    manager.UpdateObstacles();
    manager.UpdateCarving();
}
} // namespace

// Runs once before the first input. The trees, managers and loaded mesh made here are shared by
// all inputs, so each input has to leave them as it found them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<NavMeshAgent>("NavMeshAgent", kMemBaseObject);
    GenerateFuzzRecordTree<NavMeshObstacle>("NavMeshObstacle", kMemBaseObject);
    GenerateFuzzRecordTree<OffMeshLink>("OffMeshLink", kMemBaseObject);
    ObstacleVersion1 first;
    GenerateTypeTree(first, "NavMeshObstacle", g_ObstacleTrees[0], 0);
    ObstacleVersion2 second;
    GenerateTypeTree(second, "NavMeshObstacle", g_ObstacleTrees[1], 0);
    LinkVersion2 link;
    GenerateTypeTree(link, "OffMeshLink", g_LinkTree, 0);
    if (GetNavigationManager() == nullptr)
    {
        CreateNavigationManager();
    }
    g_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, g_Time);
    // Installed before ResetTime and the first UpdateTime, so time steps come from g_Seconds and
    // an input replays with the same steps however fast the machine is.
    g_Time->SetClock(&VirtualSeconds, nullptr);
    g_Time->ResetTime(true);
    NavMeshDataRecipe recipe;
    // Two tiles of 8 units along x, 16 units together, each split into 4 squares of 2 units a
    // side.
    recipe.layout.tilesX = 2;
    recipe.layout.tileSize = 8.0f;
    recipe.layout.squaresPerSide = 4;
    auto* data = static_cast<NavMeshData*>(CreateObjectByClassID(NavMeshData::kClassID, 0, kMemBaseObject));
    FillNavMeshData(*data, recipe);
    // A zero result means nothing was loaded. Stopping here keeps the run from going on without a
    // mesh to step over.
    if (GetNavigationManager()->LoadNavMeshData(*data) == 0)
    {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The mode and placement bytes are required, but the record may be empty: an input of exactly
    // two bytes still goes through the reads.
    if (size < 2)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const uint8_t placement = data[1];
    FuzzRecordStream stream(data + 2, size - 2);
    const int kind = (mode >> 2) & 3;
    const int version = (mode >> 4) & 3;

    Vorla::GameObject& target = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    Transform& transform = *GetTransformOf(target);
    // The low four bits give x from 0 to 15, the top two give y from 0 to 3, and bits 4-5 give z
    // as 0, 2, 4 or 6. Placement 0x9D is therefore x 13, y 2, z 2.
    transform.SetPosition(Vector3f(float(placement & 15), float(placement >> 6), float((placement >> 4) & 3) * 2.0f));
    // Kept inactive until every component has its values, so activation below starts from the
    // fuzzed settings and not from defaults.
    target.SetActive(false);
    Vorla::GameObject& start = CreateGameObjectWithComponents("start", "Transform", nullptr);
    Vorla::GameObject& end = CreateGameObjectWithComponents("end", "Transform", nullptr);
    GetTransformOf(start)->SetPosition(Vector3f(1.0f, 0.0f, 1.0f));
    GetTransformOf(end)->SetPosition(Vector3f(9.0f, 0.0f, 3.0f));

    NavMeshAgent* agent = nullptr;
    NavMeshObstacle* obstacle = nullptr;
    OffMeshLink* link = nullptr;
    if (kind == 0 || kind == 3)
    {
        NavMeshAgent* read = NewFuzzRecordObject<NavMeshAgent>(kMemBaseObject);
        ReadRecord(*read, mode, FuzzRecordTree<NavMeshAgent>(), stream);
        // The repair comes before the copy, so the setters receive repaired values and not the raw
        // bytes. The temporary object is deleted once its values are copied.
        read->CheckConsistency();
        agent = static_cast<NavMeshAgent*>(AddComponentByName(target, "NavMeshAgent", nullptr));
        CopyAgent(*read, *agent);
        agent->UpdateCrowdParams();
        DeleteObjectNow(read);
    }
    if (kind == 1 || kind == 3)
    {
        NavMeshObstacle* read = NewFuzzRecordObject<NavMeshObstacle>(kMemBaseObject);
        // Version 3 has no tree of its own and falls through to the current one, like 0.
        const TypeTree& tree = version == 1   ? g_ObstacleTrees[0]
                               : version == 2 ? g_ObstacleTrees[1]
                                              : FuzzRecordTree<NavMeshObstacle>();
        ReadRecord(*read, mode, tree, stream);
        read->CheckConsistency();
        obstacle = static_cast<NavMeshObstacle*>(AddComponentByName(target, "NavMeshObstacle", nullptr));
        CopyObstacle(*read, *obstacle);
        // CheckObstacle later looks at this component and not at the one that was read, so it gets
        // its own repair after the setters.
        obstacle->CheckConsistency();
        DeleteObjectNow(read);
    }
    if (kind == 2)
    {
        OffMeshLink* read = NewFuzzRecordObject<OffMeshLink>(kMemBaseObject);
        ReadRecord(*read, mode, version != 0 ? g_LinkTree : FuzzRecordTree<OffMeshLink>(), stream);
        read->CheckConsistency();
        link = static_cast<OffMeshLink*>(AddComponentByName(target, "OffMeshLink", nullptr));
        CopyLink(*read, *link);
        // A reference that names nothing links the two markers instead.
        if ((placement & 1) != 0)
        {
            // Bit 0 of the placement decides this, whatever the record's references held. An even
            // placement keeps them as read. The bit is also part of x, so the marker case comes
            // with an odd x.
            link->SetStart(PPtr<Transform>(GetTransformOf(start)->GetInstanceID()));
            link->SetEnd(PPtr<Transform>(GetTransformOf(end)->GetInstanceID()));
        }
        DeleteObjectNow(read);
    }
    target.SetActive(true);
    if (agent != nullptr)
    {
        agent->SetDestination(Vector3f(12.0f, 0.0f, 6.0f));
    }
    for (int i = 0; i < 4; ++i)
    {
        // Frames 0 and 1 run at the starting place, then the link's end marker and the object both
        // shift, so frames 2 and 3 step over a change of position.
        if (i == 2)
        {
            GetTransformOf(end)->SetPosition(Vector3f(10.0f, 0.0f, 5.0f));
            transform.SetPosition(transform.GetPosition() + Vector3f(0.5f, 0.0f, 0.25f));
        }
        Frame();
    }
    if (agent != nullptr)
    {
        CheckAgent(*agent);
    }
    if (obstacle != nullptr)
    {
        CheckObstacle(*obstacle);
    }
    if (link != nullptr)
    {
        // Connection 0 means the link is not connected, which is allowed for any area. A connected
        // link must not have the not-walkable area.
        Check(link->GetConnection() == 0 || link->GetAreaIndex() != OffMeshLink::kNotWalkableArea);
    }
    DestroyGameObject(target);
    DestroyGameObject(start);
    DestroyGameObject(end);
    // The manager outlives the input, so anything still registered after its object is destroyed
    // would carry over into the next one.
    Check(GetNavigationManager()->GetAgents().empty() && GetNavigationManager()->GetObstacles().empty() &&
          GetNavigationManager()->GetOffMeshLinks().empty());
    return 0;
}
