// The navigation manager's component lists and its per-frame work: links, the crowd step, the
// agents' write-back, obstacles and carving.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace VorlaNav;

namespace
{
// Relaxed access is enough, because no other data is published through this flag.
std::atomic<bool> g_EditMode{false};

// Only the main thread's frame runs a write-back, so one table serves every frame.
AgentWriteBackSlice g_WriteBackSlices[kMaxAgentWriteBackSlices];

// Without a time manager the frame lasts zero seconds, which makes UpdateCrowdAndAgents skip its
// work.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

void RunWriteBackSlice(void* slices, unsigned index)
{
    UpdateAgentTransformsJob(static_cast<AgentWriteBackSlice*>(slices), index);
}

// Removal from an index-tracked list: the last entry takes the gap and learns its new place.
template <class T, class IndexOf>
void RemoveMovingLast(dynamic_array<T>& list, int32_t& index, IndexOf indexOf)
{
    // With entries A, B and C and index 0, C moves to place 0, its own index becomes 0, the list
    // shrinks to two and `index` ends as -1. The order of the list is therefore not kept. An index
    // of -1 or past the end leaves the list alone, so removing twice does no more than removing
    // once.
    const int32_t removed = index;
    if (removed < 0 || size_t(removed) >= list.size())
    {
        index = -1;
        return;
    }
    const size_t last = list.size() - 1;
    if (size_t(removed) != last)
    {
        list[size_t(removed)] = list[last];
        indexOf(list[size_t(removed)]) = removed;
    }
    list.pop_back();
    index = -1;
}

// Whether another listed agent sits above this Transform: such an agent reads a Transform that a
// write-back job may be writing.
bool HasAgentAncestor(const Transform& transform)
{
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        const Vorla::GameObject* gameObject = parent->GetGameObjectPtr();
        const Vorla::Component* component =
            gameObject != nullptr ? gameObject->FindComponentDerivedFrom(NavMeshAgent::kClassID) : nullptr;
        // An agent with index -1 is not in the manager's list, so no job writes its Transform and
        // it is no reason to defer the agents below it.
        if (component != nullptr && static_cast<const NavMeshAgent*>(component)->GetManagerIndex() != -1)
        {
            return true;
        }
    }
    return false;
}

// Beyond any mesh, and small enough that the crowd's and carving's squares and sums stay finite.
constexpr float kObstacleReach = 1e9f;

bool WithinReach(const Vector3f& v)
{
    // A comparison with NaN is false, so a NaN component fails here just as an infinite one does,
    // without a test of its own.
    return std::fabs(v.x) <= kObstacleReach && std::fabs(v.y) <= kObstacleReach && std::fabs(v.z) <= kObstacleReach;
}

// An obstacle whose shape or motion is not finite or lies past the reach is left out of the crowd and
// of carving until it comes back: it could only turn their arithmetic into infinities.
bool ObstacleWithinReach(const NavMeshObstacle& obstacle)
{
    Vector3f centre;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    obstacle.GetWorldShape(centre, xAxis, yAxis, zAxis);
    return WithinReach(centre) && WithinReach(obstacle.GetScaledExtents()) && WithinReach(obstacle.GetVelocity());
}

// Notes the link by its component's instance id and not by its connection, because the rebuild
// between noting and use may give the component another connection.
struct LinkCrossing
{
    int32_t agentIndex;
    int32_t userId;
};
} // namespace

bool IsNavigationPlaying()
{
    // Edit mode wins: while it is set, navigation counts as not playing even if the application
    // plays.
    return !g_EditMode.load(std::memory_order_relaxed) && IsApplicationPlaying();
}

void SetNavigationEditMode(bool editMode)
{
    g_EditMode.store(editMode, std::memory_order_relaxed);
}

// Aims at one slice for each ten agents begun, up to the cap. If the cap allows three, 25 agents
// give 25 / 10 + 1 = 3 slices with counts 8, 8 and 9. No slice is empty, and for zero or fewer
// agents `counts` is left unwritten.
int AgentWriteBackSliceCounts(int32_t agentCount, int32_t counts[kMaxAgentWriteBackSlices])
{
    if (agentCount <= 0)
    {
        return 0;
    }
    const int slices = std::min(agentCount / 10 + 1, kMaxAgentWriteBackSlices);
    int32_t remaining = agentCount;
    for (int k = 0; k < slices; ++k)
    {
        // Dividing what is left by the slices left spreads the remainder: 25 / 3 = 8, then 17 / 2
        // = 8, then 9 / 1 = 9. The last division is by 1, so the counts add up to the number of
        // agents.
        counts[k] = remaining / (slices - k);
        remaining -= counts[k];
    }
    return slices;
}

// Runs on several threads at once without a lock. That holds because the slices cover separate
// ranges of the shared arrays, and each call writes only the masks and transforms of its own
// slice.
void UpdateAgentTransformsJob(AgentWriteBackSlice* slices, unsigned sliceIndex)
{
    const AgentWriteBackSlice& slice = slices[sliceIndex];
    for (int32_t i = 0; i < slice.count; ++i)
    {
        // A mask already set marks an agent that the main thread writes after the jobs.
        if (slice.masks[i] != 0)
        {
            // Cleared so that the slot reads as unchanged until the main thread fills it in.
            // WriteBackAgents copies the marks before the jobs start, since they are lost here.
            slice.masks[i] = 0;
            continue;
        }
        slice.masks[i] = slice.agents[i]->UpdateTransformFromCrowd(&slice.transforms[i], slice.deltaTime);
    }
}

// Warns once both components are listed. The one that registers first finds the other's index
// still at -1 and stays quiet; the second one finds the first in its list and warns.
void NavigationManager::WarnIfAgentAndObstacle(const Object& component, int32_t otherClassID) const
{
    const auto& self = static_cast<const Vorla::Component&>(component);
    const Vorla::GameObject* gameObject = self.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return;
    }
    const Vorla::Component* other = gameObject->FindComponentDerivedFrom(otherClassID);
    if (other == nullptr)
    {
        return;
    }
    // The cast in the second branch is valid only for an obstacle's class id; RegisterAgent and
    // RegisterObstacle pass one of the two ids tested here.
    const int32_t otherIndex = otherClassID == NavMeshAgent::kClassID
                                   ? static_cast<const NavMeshAgent*>(other)->GetManagerIndex()
                                   : static_cast<const NavMeshObstacle*>(other)->GetManagerIndex();
    if (otherIndex != -1)
    {
        WarningStringObject(kAgentAndObstacleWarning, gameObject->GetInstanceID());
    }
}

void NavigationManager::RegisterAgent(NavMeshAgent& agent, int32_t& index)
{
    // The size before the push is the place the agent is about to take. `index` has to be the
    // agent's own field, since RemoveMovingLast later corrects it through ManagerIndex() when
    // another removal moves this agent.
    index = int32_t(m_Agents.size());
    m_Agents.push_back(&agent);
    WarnIfAgentAndObstacle(agent, NavMeshObstacle::kClassID);
}

void NavigationManager::UnregisterAgent(int32_t& index)
{
    RemoveMovingLast(m_Agents, index, [](NavMeshAgent* agent) -> int32_t& { return agent->ManagerIndex(); });
}

void NavigationManager::RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index)
{
    index = int32_t(m_Obstacles.size());
    // Both handles start at -1, in neither the crowd nor the carving; UpdateObstacles hands them
    // out once it knows where the obstacle belongs.
    m_Obstacles.push_back(NavObstacleEntry{&obstacle, -1, -1});
    WarnIfAgentAndObstacle(obstacle, NavMeshAgent::kClassID);
}

void NavigationManager::UnregisterObstacle(int32_t& index)
{
    // The handles live in the list entry, so they are given back before RemoveMovingLast
    // overwrites or drops it. The range is tested here as well because the entry is read first.
    if (index >= 0 && size_t(index) < m_Obstacles.size())
    {
        NavObstacleEntry& entry = m_Obstacles[size_t(index)];
        if (entry.carveHandle != -1 && m_Carving != nullptr)
        {
            m_Carving->RemoveObstacle(entry.carveHandle);
        }
        if (entry.crowdHandle != -1 && m_Crowd != nullptr)
        {
            m_Crowd->RemoveObstacle(&entry.crowdHandle);
        }
    }
    RemoveMovingLast(m_Obstacles, index,
                     [](NavObstacleEntry& entry) -> int32_t& { return entry.obstacle->ManagerIndex(); });
}

void NavigationManager::RegisterOffMeshLink(OffMeshLink& link, int32_t& index)
{
    index = int32_t(m_OffMeshLinks.size());
    m_OffMeshLinks.push_back(&link);
}

void NavigationManager::UnregisterOffMeshLink(int32_t& index)
{
    RemoveMovingLast(m_OffMeshLinks, index, [](OffMeshLink* link) -> int32_t& { return link->ManagerIndex(); });
}

// The components outlive these lists. With their index at -1, a later unregister finds nothing to
// remove instead of hitting an entry that now belongs to another component. The obstacles' crowd
// and carving handles are dropped without being given back, which suits the destructor, where the
// crowd and the carving are destroyed right after.
void NavigationManager::ForgetComponents()
{
    for (NavMeshAgent* agent : m_Agents)
    {
        agent->ManagerIndex() = -1;
    }
    for (NavObstacleEntry& entry : m_Obstacles)
    {
        entry.obstacle->ManagerIndex() = -1;
    }
    for (OffMeshLink* link : m_OffMeshLinks)
    {
        link->ManagerIndex() = -1;
    }
    m_Agents.clear();
    m_Obstacles.clear();
    m_OffMeshLinks.clear();
}

void NavigationManager::Update()
{
    // The query exists only together with the mesh, so this test also covers the uses of *m_Mesh
    // below.
    if (m_Query == nullptr)
    {
        return;
    }
    if (m_Carving != nullptr)
    {
        // Carved tiles land before anything else, so the link rebuild and the crowd step below
        // work on the changed mesh.
        m_Carving->ApplyCarveResults();
    }
    // Agents on a link component's entry; automatic links have user id 0 and are never rebuilt here.
    dynamic_array<LinkCrossing> crossings(kMemTempAlloc);
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const NavRef link = m_Agents[i]->GetCurrentOffMeshLink();
        int32_t userId = 0;
        if (link != 0 && statusSucceeded(connectionUserId(*m_Mesh, link, &userId)) && userId != 0)
        {
            crossings.push_back(LinkCrossing{int32_t(i), userId});
        }
    }
    // Has to run between the two loops: the first notes who is on which link while the old
    // connections still stand, the second moves those agents to the connections the rebuild left.
    UpdateOffMeshLinks();
    for (const LinkCrossing& crossing : crossings)
    {
        // The id is looked up afresh, and the class test is what makes the cast to OffMeshLink
        // below valid. An object that is gone or of another class leaves the agent as it was.
        Object* object = DereferenceInstanceID(crossing.userId);
        if (object == nullptr || !ClassDerivesFrom(object->ClassIDOfInstance(), OffMeshLink::kClassID) ||
            size_t(crossing.agentIndex) >= m_Agents.size())
        {
            continue;
        }
        if (const NavRef connection = static_cast<OffMeshLink*>(object)->GetConnection(); connection != 0)
        {
            m_Agents[size_t(crossing.agentIndex)]->SetCurrentOffMeshLink(connection);
        }
    }
    UpdateCrowdAndAgents();
}

void NavigationManager::UpdateOffMeshLinks()
{
    if (m_OffMeshLinks.empty())
    {
        return;
    }
    const bool playing = IsNavigationPlaying();
    // Rebuilding never adds or removes links; indices keep the walk safe all the same.
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
    {
        if (playing)
        {
            m_OffMeshLinks[i]->UpdateConnection();
        }
        else
        {
            m_OffMeshLinks[i]->RebuildConnection();
        }
    }
}

void NavigationManager::UpdateCrowdAndAgents()
{
    const float dt = FrameDeltaTime();
    // A frame of zero length skips both the crowd step and the write-back, so the agents'
    // Transforms stay untouched while time stands still.
    if (dt == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
    {
        return;
    }
    m_Crowd->Update(dt);
    WriteBackAgents(dt);
}

// Works on arrays that run parallel to m_Agents: it marks the nested agents, lets jobs write the
// others, writes the marked ones itself and only then sends the change messages. By that time no
// job is writing a Transform that a message handler could read.
void NavigationManager::WriteBackAgents(float deltaTime)
{
    const size_t n = m_Agents.size();
    dynamic_array<Transform*> transforms(n, nullptr, kMemTempAlloc);
    dynamic_array<uint32_t> masks(n, 0u, kMemTempAlloc);

    // An agent below another agent's Transform would read it while a job writes it: the jobs skip
    // such agents (marked by a mask set in advance) and the main thread writes them afterwards.
    bool anyDeferred = false;
    for (size_t i = 0; i < n; ++i)
    {
        const Vorla::GameObject* gameObject = m_Agents[i]->GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
        if (transform != nullptr && transform->GetParent() != nullptr && HasAgentAncestor(*transform))
        {
            masks[i] = 1;
            anyDeferred = true;
        }
    }
    // A separate copy is needed because the jobs reset the marks in `masks` to 0. It is allocated
    // only if some agent is marked.
    dynamic_array<uint8_t> deferred(kMemTempAlloc);
    if (anyDeferred)
    {
        deferred = dynamic_array<uint8_t>(n, uint8_t(0), kMemTempAlloc);
        for (size_t i = 0; i < n; ++i)
        {
            deferred[i] = masks[i] != 0 ? 1 : 0;
        }
    }

    int32_t counts[kMaxAgentWriteBackSlices];
    const int slices = AgentWriteBackSliceCounts(int32_t(n), counts);
    size_t first = 0;
    for (int k = 0; k < slices; ++k)
    {
        // The slices are views into the arrays above, one range after another: counts of 8, 8 and
        // 9 start at 0, 8 and 16. Neither the agent list nor the arrays may change size until the
        // jobs are done.
        AgentWriteBackSlice& slice = g_WriteBackSlices[k];
        slice.agents = m_Agents.data() + first;
        slice.transforms = transforms.data() + first;
        slice.masks = masks.data() + first;
        slice.count = counts[k];
        slice.deltaTime = deltaTime;
        first += size_t(counts[k]);
    }
    JobBatchHandle handle;
    ScheduleJobForEach(handle, &RunWriteBackSlice, g_WriteBackSlices, unsigned(slices), nullptr, {},
                       kScheduleImmediate);
    // The wait cannot move further down: the slices point into temporary arrays of this call, and
    // the nested agents written next read Transforms the jobs have just set.
    AwaitJobBatch(handle);

    if (anyDeferred)
    {
        for (size_t i = 0; i < n; ++i)
        {
            if (deferred[i] != 0)
            {
                masks[i] = m_Agents[i]->UpdateTransformFromCrowd(&transforms[i], deltaTime);
            }
        }
    }

    // The agents hear nothing of their own write-back, or they would warp their slots back.
    MessageHandlerTable& table = GetMessageHandlerTable();
    const int32_t message = kTransformChanged.messageID;
    table.SetMessageSupported(NavMeshAgent::kClassID, message, false);
    for (size_t i = 0; i < n; ++i)
    {
        // A mask of 0 means the write-back changed nothing, so that agent's Transform sends no
        // message.
        if (masks[i] != 0 && transforms[i] != nullptr)
        {
            transforms[i]->NotifyTransformChanged(masks[i]);
        }
    }
    // The switch holds for the whole agent class, not for this call alone. An early return added
    // between the two calls would leave every agent deaf to later Transform changes.
    table.SetMessageSupported(NavMeshAgent::kClassID, message, true);
}

void NavigationManager::UpdateObstacles()
{
    const float dt = FrameDeltaTime();
    for (NavObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        // Comes before the test of IsMoving, whose state it updates, so an obstacle that starts or
        // stops changes sides within the same pass.
        obstacle.UpdateChangeTracking(dt);
        // When a carving obstacle starts to move, this turns false: its carve handle is given back
        // and, further down, it takes a place in the crowd. When it comes to rest, the reverse
        // happens.
        const bool carves = obstacle.GetCarve() && !obstacle.IsMoving();
        const bool usable = ObstacleWithinReach(obstacle);
        if (m_Carving != nullptr)
        {
            // Testing the handle makes this act on changes only; an obstacle that already carves
            // is not added again each frame.
            if (carves && usable && entry.carveHandle == -1)
            {
                m_Carving->AddObstacle(&obstacle, entry.carveHandle);
            }
            else if ((!carves || !usable) && entry.carveHandle != -1)
            {
                m_Carving->RemoveObstacle(entry.carveHandle);
            }
        }
        if (m_Crowd == nullptr)
        {
            continue;
        }
        if (carves || !usable)
        {
            if (entry.crowdHandle != -1)
            {
                m_Crowd->RemoveObstacle(&entry.crowdHandle);
            }
            continue;
        }
        // A crowd that cannot grow leaves the obstacle out this frame; it asks again next frame.
        if (entry.crowdHandle == -1 && !m_Crowd->AddObstacle(&entry.crowdHandle))
        {
            // Written again after the failed call, which was given the handle's address, so that
            // the next frame sees an obstacle without a place and retries.
            entry.crowdHandle = -1;
            continue;
        }
        const Vector3f extents = obstacle.GetScaledExtents();
        Vector3f centre;
        Vector3f xAxis;
        Vector3f yAxis;
        Vector3f zAxis;
        obstacle.GetWorldShape(centre, xAxis, yAxis, zAxis);
        // Position, velocity and shape are sent in every pass without a test for change, so a
        // place taken just above is filled before the crowd steps again.
        m_Crowd->SetObstacleMotion(entry.crowdHandle, centre, obstacle.GetVelocity());
        if (obstacle.GetShape() == NavMeshObstacle::kShapeCapsule)
        {
            m_Crowd->SetObstacleCapsule(entry.crowdHandle, extents, xAxis, yAxis, zAxis);
        }
        else
        {
            // Any shape value other than the capsule is handled as a box.
            m_Crowd->SetObstacleBox(entry.crowdHandle, extents, xAxis, yAxis, zAxis);
        }
    }
}

void NavigationManager::UpdateCarving()
{
    if (m_Carving == nullptr)
    {
        return;
    }
    m_Carving->PrepareCarving();
    m_Carving->ScheduleCarving();
    // While playing, the results wait for the next Update, so this frame need not wait for the
    // jobs. Outside play they are applied at once, so the mesh shows the carving without a further
    // frame.
    if (!IsNavigationPlaying())
    {
        m_Carving->ApplyCarveResults();
    }
}
