/*
 * Drives a CrowdManager through small generated meshes and checks agent slots, path requests,
 * steering, overlaps, links and input clean-up. The fixture builds a mesh from a layout, hands it
 * to the crowd, and its tests then add agents, request targets and step time in sixtieths of a
 * second. Some tests call a single stage of the update directly, so that the other stages cannot
 * hide its result. The closing tests swap the navigation allocation hooks to count lasting blocks,
 * and run one seeded simulation with and without job workers to compare the results bit for bit.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
constexpr float kDt = 1.0f / 60.0f;

// Sets radius, speed and acceleration; the remaining fields keep the defaults of CrowdAgentParams,
// so a test that depends on flags, priority or area mask sets them itself.
CrowdAgentParams Params(float radius = 0.5f, float speed = 3.5f)
{
    CrowdAgentParams params;
    params.radius = radius;
    params.maxSpeed = speed;
    params.maxAcceleration = 8.0f;
    return params;
}

// A crowd on a layout of 1 x 1 squares, 8 a tile.
class CrowdFixture : public ::testing::Test
{
protected:
    explicit CrowdFixture(int maxNodes = 2048)
        : q(maxNodes)
    {
    }

    // Has to run before agents are added, because it gives the crowd its mesh. The ASSERT_ macros
    // return from a void function, so this work cannot sit in the constructor. Tiles go in ahead
    // of the connections, which join places on them. The crowd starts with room for four agents, a
    // number the slot test relies on.
    void Build(NavWalkableLayout layout)
    {
        const NavLayoutTiles tiles = describeWalkableLayout(layout);
        for (const NavTileDescription& tile : tiles.tiles)
        {
            q.holder.Insert(tile);
        }
        for (const OffMeshEntryParams& link : tiles.connections)
        {
            links.push_back(insertConnection(*q.holder.mesh, link));
        }
        ASSERT_TRUE(crowd.Init(4));
        ASSERT_TRUE(crowd.SetNavMesh(q.holder.mesh, nullptr, 4096, 1.0f));
    }

    // Returns the slot of the new agent. A refused agent fails the test through EXPECT_TRUE but
    // still returns, since ASSERT_TRUE is not usable in a function with a result.
    int Add(const Vector3f& at, const CrowdAgentParams& params = Params())
    {
        int handle = -1;
        EXPECT_TRUE(crowd.AddAgent(&handle, at, params));
        return handle;
    }

    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
        {
            crowd.Update(kDt);
        }
    }

    QueryHolder q;
    CrowdManager crowd;
    std::vector<NavRef> links;
};
} // namespace

// Starting from four slots, the fifth agent doubles the capacity to eight. Slots 1 and 3 are then
// freed in that order, so the next agents get 3, then 1, and after that the first unused slot, 5.
TEST_F(CrowdFixture, SlotsGrowByDoublingAndReuseTheLastFreedFirst)
{
    Build(SquareLayout(2, 1));
    std::vector<int> handles;
    for (int i = 0; i < 5; ++i)
    {
        handles.push_back(Add({0.5f + float(i), 0, 0.5f}));
    }
    EXPECT_EQ(crowd.AgentCapacity(), 8);
    EXPECT_EQ(handles, (std::vector<int>{0, 1, 2, 3, 4}));
    // RemoveAgent takes the handle by pointer and writes -1 to it, so the handles need variables
    // of their own.
    int one = 1, three = 3;
    crowd.RemoveAgent(&one);
    crowd.RemoveAgent(&three);
    EXPECT_EQ(one, -1);
    EXPECT_EQ(crowd.GetAgent(1), nullptr);
    EXPECT_EQ(Add({1.5f, 0, 2.5f}), 3);
    EXPECT_EQ(Add({1.5f, 0, 3.5f}), 1);
    EXPECT_EQ(Add({1.5f, 0, 4.5f}), 5);

    // Starts at 0, a valid slot, to show that a refused agent overwrites the handle with -1.
    int outside = 0;
    EXPECT_FALSE(crowd.AddAgent(&outside, {50.0f, 0, 50.0f}, Params()));
    EXPECT_EQ(outside, -1);

    // With no active agent an update stops before even listing the obstacles.
    int obstacle = -1;
    ASSERT_TRUE(crowd.AddObstacle(&obstacle));
    // The loop variable is a copy, so the -1 written by RemoveAgent lands there and the list stays
    // intact.
    for (int h : {0, 1, 2, 3, 4, 5})
    {
        crowd.RemoveAgent(&h);
    }
    crowd.Update(kDt);
    EXPECT_EQ(crowd.ActiveAgentCount(), 0);
    EXPECT_EQ(crowd.ActiveObstacleCount(), 0);
}

// Without workers the crowd stays in one slice, however many agents there are. Few agents also
// stay together: 50 agents on 14 workers give one slice, 120 on one worker give two. The count may
// exceed the number of workers, as 14 workers give 16 slices for 10000 agents.
TEST(CrowdSlices, CountFollowsWorkersAndActiveAgents)
{
    struct Case
    {
        int active, workers, slices;
    };

    const Case cases[] = {{49, 3, 1}, {200, 3, 4}, {200, 0, 1}, {10000, 14, 16}, {50, 14, 1}, {120, 1, 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CrowdManager::SliceCountFor(c.active, c.workers), c.slices) << c.active << " on " << c.workers;
    }
    // The optional third argument limits the result: the same 200 agents on 3 workers gave four
    // slices above.
    EXPECT_EQ(CrowdManager::SliceCountFor(200, 3, 1), 1);
}

// The hole covers x from 3 to 5 and z from 2 to 10. The slow agent has to go round it, roughly 10
// units or 3 seconds at 3.5 units a second, well within the 10 seconds simulated. The fast one has
// a straight run along z = 1.5, below the hole.
TEST_F(CrowdFixture, AgentsWalkAroundHolesToTheirTargetsAndBrakeOnThem)
{
    Build(SquareLayout(2, 2, {{3.0f, 2.0f, 5.0f, 10.0f}}));
    const int slow = Add({1.5f, 0, 6.5f});
    const int fast = Add({1.5f, 0, 1.5f}, Params(0.5f, 20.0f));
    CrowdAgent* agent = crowd.GetAgent(fast);
    // At 200 units per second squared the agent reaches a speed of 20 in about six updates. It
    // then covers a third of a unit per update, so late braking would show up clearly in
    // furthestX.
    agent->params.maxAcceleration = 200.0f;
    ASSERT_TRUE(crowd.RequestMoveTarget(slow, {7.5f, 0, 6.5f}));
    ASSERT_TRUE(crowd.RequestMoveTarget(fast, {12.5f, 0, 1.5f}));
    EXPECT_EQ(crowd.GetAgent(slow)->state, kAgentWalking);
    EXPECT_EQ(crowd.QueueLength(), 2);
    float furthestX = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        crowd.Update(kDt);
        // The maximum is taken after each update, because an agent that overshot and came back
        // would pass a check of its final position.
        furthestX = std::max(furthestX, agent->position.x);
    }
    EXPECT_LT(std::fabs(crowd.GetAgent(slow)->position.x - 7.5f), 0.05f);
    EXPECT_LT(std::fabs(crowd.GetAgent(slow)->position.z - 6.5f), 0.05f);
    EXPECT_FLOAT_EQ(agent->position.x, 12.5f);
    EXPECT_FLOAT_EQ(agent->position.z, 1.5f);
    EXPECT_LE(furthestX, 12.5f) << "no overshoot at a speed of 20";
    EXPECT_EQ(crowd.QueueLength(), 0);
}

// Follows two requests through the queue. The mesh is 32 units long and both targets lie in its
// fourth tile, so with two iterations an update the first search is still running while the second
// request waits.
TEST_F(CrowdFixture, PathRequestsKeepCancelAndDropAsTheQueueRequires)
{
    Build(SquareLayout(4, 1));
    const int a = Add({0.5f, 0, 0.5f});
    const int b = Add({0.5f, 0, 4.5f});
    crowd.SetPathIterationsPerUpdate(2); // a search across four tiles outlasts an update
    ASSERT_TRUE(crowd.RequestMoveTarget(a, {30.5f, 0, 0.5f}));
    ASSERT_TRUE(crowd.RequestMoveTarget(b, {30.5f, 0, 4.5f}));
    crowd.Update(kDt);
    ASSERT_EQ(crowd.GetAgent(a)->targetState, kTargetSearching);
    // An id of 0 means that no search is running, so the id must be non-zero before it can be
    // compared below.
    const int32_t running = crowd.RunningRequestId();
    ASSERT_NE(running, 0);

    // Another point on the same target polygon keeps the running search.
    ASSERT_TRUE(crowd.RequestMoveTarget(a, {30.3f, 0, 0.3f}));
    EXPECT_EQ(crowd.RunningRequestId(), running);
    // The running request still counts towards the length: one searching and one waiting.
    EXPECT_EQ(crowd.QueueLength(), 2);

    // Removing the searching agent gives the slot to the next request in the same update.
    int removed = a;
    crowd.RemoveAgent(&removed);
    // The removal itself ends the search; the waiting request of b starts in the update that
    // follows.
    EXPECT_EQ(crowd.RunningRequestId(), 0);
    EXPECT_EQ(crowd.QueueLength(), 1);
    crowd.Update(kDt);
    EXPECT_EQ(crowd.GetAgent(b)->targetState, kTargetSearching);
    EXPECT_NE(crowd.RunningRequestId(), 0);

    // A result that does not start at the corridor's last polygon is dropped.
    crowd.SetPathIterationsPerUpdate(100000);
    CrowdAgent* agent = crowd.GetAgent(b);
    const NavRef elsewhere = PolygonAt(q.mesh(), 0.5f, 7.5f);
    // The search for b began at the square around (0.5, 4.5). Moving the corridor to the square
    // around (0.5, 7.5) leaves the result with a start that no longer fits.
    agent->corridor.Reset(elsewhere, {0.5f, 0, 7.5f});
    // Called directly instead of through Update, so no movement or replanning can touch the
    // corridor between the result and the checks.
    crowd.ProcessPathRequests();
    EXPECT_EQ(agent->targetState, kTargetNone);
    // The dropped result must leave the corridor as Reset made it, with its single polygon.
    EXPECT_EQ(agent->corridor.PathCount(), 1);
    EXPECT_EQ(agent->corridor.FirstPolygon(), elsewhere);
}

// A polygon on the path changes to an area the agent may not enter. The crowd has to find a way
// round it while keeping the target, both when the polygon is several squares ahead and when it
// lies right next to the agent.
TEST_F(CrowdFixture, ALostPolygonOnThePathIsRoutedAround)
{
    Build(SquareLayout(2, 1));
    // Changes area and flags together, so that the flag bit matches the area number: area 5 gets
    // the bit 1 << 5, which the agent's mask leaves out. The reference stays valid because the
    // tile is edited in place.
    auto setArea = [&](NavRef ref, uint8_t area)
    {
        const dtMeshTile* tile = nullptr;
        const TilePolygon* poly = nullptr;
        ASSERT_TRUE(statusSucceeded(resolveRef(q.mesh(), ref, &tile, &poly)));
        const_cast<TilePolygon*>(poly)->area = area;
        const_cast<TilePolygon*>(poly)->flags = 1u << area;
    };
    for (float lostX : {7.5f, 1.5f}) // the eighth and the second polygon
    {
        SCOPED_TRACE(lostX);
        const NavRef lost = PolygonAt(q.mesh(), lostX, 0.5f);
        // A crowd of its own for each pass, so no corridor or queued request carries over; the
        // mesh is shared.
        CrowdManager local;
        ASSERT_TRUE(local.Init(4));
        ASSERT_TRUE(local.SetNavMesh(q.holder.mesh, nullptr, 4096, 1.0f));
        CrowdAgentParams params = Params(0.1f);
        params.areaMask = ~(1u << 5);
        int handle = -1;
        ASSERT_TRUE(local.AddAgent(&handle, {0.5f, 0, 0.5f}, params));
        ASSERT_TRUE(local.RequestMoveTarget(handle, {11.5f, 0, 0.5f}));
        local.Update(kDt);
        CrowdAgent* agent = local.GetAgent(handle);
        // The straight route from x = 0.5 to x = 11.5 has twelve squares. At least eight are
        // needed here, or the square at 7.5 would not be on the path and its loss would prove
        // nothing.
        ASSERT_GE(agent->corridor.PathCount(), 8);
        const NavRef target = agent->corridor.LastPolygon();
        setArea(lost, 5);
        local.Update(kDt);
        local.Update(kDt);
        const std::vector<NavRef> now(agent->corridor.Path(), agent->corridor.Path() + agent->corridor.PathCount());
        EXPECT_EQ(agent->state, kAgentWalking);
        EXPECT_EQ(now.back(), target);
        EXPECT_EQ(std::find(now.begin(), now.end(), lost), now.end());
        // The next pass uses the same mesh and needs this square walkable again.
        setArea(lost, 0);
    }
}

// The expected positions come from repeating the solver's arithmetic. The bodies touch at a
// distance of 1.0 and start 0.6 apart, an overlap of 0.4. Four iterations that each remove 70 per
// cent leave 0.12, 0.036, 0.0108 and 0.00324.
TEST_F(CrowdFixture, OverlapsArePushedApartByPriority)
{
    Build(SquareLayout(1, 1));

    struct Case
    {
        const char* what;
        uint8_t priorityA, priorityB;
        float shareA, shareB; // of each iteration's push
    };

    const Case cases[] = {
        {"equal priorities", 49, 49, 0.5f, 0.5f},
        {"a more important", 60, 49, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CrowdManager local;
        ASSERT_TRUE(local.Init(4));
        ASSERT_TRUE(local.SetNavMesh(q.holder.mesh, nullptr, 4096, 1.0f));
        CrowdAgentParams pa = Params(), pb = Params();
        pa.priority = c.priorityA;
        pb.priority = c.priorityB;
        // Neither agent has a target, so the position change measured here comes from the overlap
        // push.
        pa.flags = pb.flags = kAgentAvoidance;
        int a = -1, b = -1;
        ASSERT_TRUE(local.AddAgent(&a, {4.0f, 0, 4.0f}, pa));
        ASSERT_TRUE(local.AddAgent(&b, {4.6f, 0, 4.0f}, pb));
        local.Update(kDt);
        float xa = 4.0f, xb = 4.6f;
        for (int i = 0; i < 4; ++i)
        {
            // The overlap is taken once before both moves, as both shares refer to the same
            // distance. With equal priorities the first iteration moves each agent 0.4 * 0.5 * 0.7
            // = 0.14.
            const float overlap = 1.0f - (xb - xa);
            xa -= overlap * c.shareA * 0.7f;
            xb += overlap * c.shareB * 0.7f;
        }
        EXPECT_NEAR(local.GetAgent(a)->position.x, xa, 1e-4f);
        EXPECT_NEAR(local.GetAgent(b)->position.x, xb, 1e-4f);
    }

    // Two agents on one point go sideways apart, each its own way.
    CrowdAgentParams params = Params();
    params.flags = kAgentAvoidance;
    const int a = Add({2.0f, 0, 4.0f}, params);
    const int b = Add({2.0f, 0, 4.0f}, params);
    crowd.GetAgent(a)->desiredVelocity = crowd.GetAgent(b)->desiredVelocity = {1.0f, 0, 0};
    crowd.UpdateNeighbourGrid();
    crowd.Update(kDt); // lists the neighbours
    // The update has already pushed the two apart, so they go back to one point. There the
    // difference of positions gives no direction, and the heading has to supply it.
    crowd.GetAgent(a)->position = crowd.GetAgent(b)->position = {2.0f, 0, 4.0f};
    crowd.GetAgent(a)->desiredVelocity = crowd.GetAgent(b)->desiredVelocity = {1.0f, 0, 0};
    crowd.ResolveOverlaps();
    const float za = crowd.GetAgent(a)->position.z, zb = crowd.GetAgent(b)->position.z;
    // With a heading along +x, right is towards -z.
    EXPECT_LT(za, 4.0f) << "the lower slot goes right of its heading";
    EXPECT_GT(zb, 4.0f);
    EXPECT_NEAR(za - 4.0f, 4.0f - zb, 1e-5f);
}

// The agent stands half a unit from the box's centre along x and level with it in z, so a push
// away from the centre changes x and leaves z alone. It has no target that could move it
// otherwise.
TEST_F(CrowdFixture, AnAgentInsideABoxIsPushedOutFromItsCentre)
{
    Build(SquareLayout(1, 1));
    CrowdAgentParams params = Params();
    params.flags = kAgentAvoidance;
    const int a = Add({4.5f, 0, 4.0f}, params);
    int box = -1;
    ASSERT_TRUE(crowd.AddObstacle(&box));
    crowd.SetObstacleBox(box, {1.0f, 1.0f, 1.0f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    crowd.SetObstacleMotion(box, {4.0f, 0.5f, 4.0f}, {});
    EXPECT_EQ(crowd.GetObstacle(box)->kind, kObstacleBox);
    crowd.Update(kDt);
    const Vector3f& p = crowd.GetAgent(a)->position;
    EXPECT_GT(p.x, 4.5f);
    EXPECT_NEAR(p.z, 4.0f, 1e-4f);
}

TEST_F(CrowdFixture, AgentsCrossLinksOneAtATime)
{
    NavWalkableLayout layout = SquareLayout(2, 1, {{7.0f, 0.0f, 9.0f, 8.0f}});
    layout.links = {NavLayoutLink{{5.5f, 0, 4.5f}, {10.5f, 0, 4.5f}, false}};
    Build(layout);
    ASSERT_EQ(links.size(), 1u);
    CrowdAgentParams params = Params();
    // With avoidance off, the agents do not hold each other up by steering, and the waiting comes
    // from the link.
    params.flags &= uint8_t(~kAgentAvoidance);
    const int first = Add({5.0f, 0, 4.5f}, params);
    const int second = Add({5.0f, 0, 6.5f}, params);
    ASSERT_TRUE(crowd.RequestMoveTarget(first, {13.5f, 0, 4.5f}));
    ASSERT_TRUE(crowd.RequestMoveTarget(second, {13.5f, 0, 4.5f}));
    bool secondWaited = false, bothCrossed = false;
    bool onLinkAtOnce = false;
    for (int i = 0; i < 400 && !bothCrossed; ++i)
    {
        // Copies of the positions, since Update changes the agents in place.
        const Vector3f before[2] = {crowd.GetAgent(first)->position, crowd.GetAgent(second)->position};
        crowd.Update(kDt);
        const CrowdAgent* one = crowd.GetAgent(first);
        const CrowdAgent* two = crowd.GetAgent(second);
        // Measured over the whole update, the moves on and off the link included.
        for (int k = 0; k < 2; ++k)
        {
            const CrowdAgent* agent = k == 0 ? one : two;
            const Vector3f moved = (agent->position - before[k]) / kDt;
            ASSERT_NEAR(agent->measuredVelocity.x, moved.x, 1e-3f) << "update " << i << " agent " << k;
            ASSERT_NEAR(agent->measuredVelocity.z, moved.z, 1e-3f) << "update " << i << " agent " << k;
        }
        // The |= keeps a state seen in any update, as it may be gone by the end of the loop.
        onLinkAtOnce |= one->state == kAgentOnLink && two->state == kAgentOnLink;
        secondWaited |= two->state == kAgentWaitingAtLink && one->state == kAgentOnLink;
        bothCrossed = one->position.x > 10.0f && two->position.x > 10.0f;
    }
    EXPECT_TRUE(bothCrossed);
    EXPECT_TRUE(secondWaited);
    EXPECT_FALSE(onLinkAtOnce);
    // Past the link they walk on along the rest of their paths.
    Run(240);
    for (const int slot : {first, second})
    {
        SCOPED_TRACE(slot);
        const CrowdAgent* agent = crowd.GetAgent(slot);
        EXPECT_EQ(agent->state, kAgentWalking);
        EXPECT_GT(agent->position.x, 12.5f);
    }
}

// Checks the first part of a crossing, from where the agent stands to the link's start. A length
// of 10 has an approach of 1.125 and a length of 4 one of 0.6, so the share is 11.25 per cent in
// one case and 15 in the other.
TEST_F(CrowdFixture, LinkTraversalApproachesForAShareOfTheLength)
{
    Build(SquareLayout(2, 1));

    struct Case
    {
        float length, approach;
    };

    for (const Case& c : {Case{10.0f, 1.125f}, Case{4.0f, 0.6f}})
    {
        SCOPED_TRACE(c.length);
        const int slot = Add({1.0f, 0, 1.0f});
        crowd.Update(kDt); // lists the agent as active
        CrowdAgent* agent = crowd.GetAgent(slot);
        // The state is filled in by hand: the agent's position, the link's start one unit on, then
        // its end. The mesh needs no link for this.
        CrowdAgentLinkState* link = crowd.GetAgentLinkState(slot);
        *link = {{1.0f, 0, 1.0f}, {2.0f, 0, 1.0f}, {2.0f + c.length, 0, 1.0f}, 77, 0.0f, c.length};
        agent->state = kAgentOnLink;
        // Half the approach: midway between the start and the link start.
        const float dt = c.approach * 0.5f / (2.0f * agent->params.maxSpeed);
        crowd.TraverseOffMeshLinks(dt);
        EXPECT_NEAR(agent->position.x, 1.5f, 1e-4f);
        crowd.TraverseOffMeshLinks(dt);
        EXPECT_NEAR(agent->position.x, 2.0f, 1e-4f);
        int handle = slot;
        crowd.RemoveAgent(&handle);
    }
}

// Out-of-range input is corrected rather than refused: quality 9 becomes 4, and a negative or NaN
// cost becomes 0.
TEST_F(CrowdFixture, ParamsAreClampedCostsSanitisedAndABadStepIgnored)
{
    Build(SquareLayout(1, 1));
    CrowdAgentParams params = Params();
    params.avoidanceQuality = 9;
    int slot = Add({1.5f, 0, 1.5f}, params);
    EXPECT_EQ(crowd.GetAgent(slot)->params.avoidanceQuality, 4);
    const float costs[] = {2.0f, -3.0f, std::nanf("")};
    crowd.SetAgentAreaCosts(&slot, costs, 3);
    EXPECT_EQ(crowd.GetAgentFilter(slot)->areaCost(0), 2.0f);
    EXPECT_EQ(crowd.GetAgentFilter(slot)->areaCost(1), 0.0f);
    EXPECT_EQ(crowd.GetAgentFilter(slot)->areaCost(2), 0.0f);

    ASSERT_TRUE(crowd.RequestMoveTarget(slot, {6.5f, 0, 6.5f}));
    // Gets the agent moving first; at rest, a step that was wrongly carried out could leave
    // position and velocity unchanged.
    Run(10);
    const Vector3f before = crowd.GetAgent(slot)->position;
    const Vector3f velocity = crowd.GetAgent(slot)->velocity;
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    {
        crowd.Update(dt);
    }
    EXPECT_EQ(crowd.GetAgent(slot)->position, before);
    EXPECT_EQ(crowd.GetAgent(slot)->velocity, velocity);
}

namespace
{
// Counts the lasting blocks only (an update's scratch comes from the temporary hooks); blocks come
// from where the default hooks take them, since the crowd's process-wide queries outlive a test.
struct LastingAllocations
{
    // Resets the shared counter, so a count covers the time since the latest instance was made.
    // The destructor puts the default hooks back by passing null.
    LastingAllocations()
    {
        count = 0;
        setNavAllocationHooks(Alloc, nullptr, nullptr, nullptr, Realloc);
    }

    ~LastingAllocations() { setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr); }

    static void* Alloc(size_t size)
    {
        ++count;
        // A request for zero bytes asks for one, so null is left to mean that memory ran out.
        return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                           __LINE__);
    }

    static void* Realloc(void* ptr, size_t size)
    {
        ++count;
        return MemReallocLabelled(ptr, size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                  __LINE__);
    }

    // Static because the hooks are plain functions with no object to reach.
    static inline int count = 0;
};

// Every agent gets its path (one search an update) before the counted updates.
std::vector<Vector3f> SimulateCrowd(const dtNavMesh& mesh, unsigned workers, int* allocationsAfterWarmUp)
{
    // The queue exists before the crowd and is destroyed after it; the inner scope ends the
    // crowd's life in between.
    CreateJobQueue(workers);
    std::vector<Vector3f> positions;
    {
        CrowdManager crowd;
        EXPECT_TRUE(crowd.Init(4));
        EXPECT_TRUE(crowd.SetNavMesh(const_cast<dtNavMesh*>(&mesh), nullptr, 4096, 1.0f));
        // The fixed seed gives both runs the same agents and targets. The braced lists below
        // evaluate from left to right, so the order of the draws is fixed too.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(0.5f, 63.5f);
        for (int i = 0; i < 120; ++i)
        {
            int handle = -1;
            // A point that is refused, such as one in a hole, draws no target. That happens
            // equally in both runs, so the sequences stay aligned.
            if (crowd.AddAgent(&handle, {coordinate(random), 0, coordinate(random)}, Params(0.4f)))
            {
                crowd.RequestMoveTarget(handle, {coordinate(random), 0, coordinate(random)});
            }
        }
        // Moving obstacles among them, so the neighbour grid and search mix both kinds of body.
        for (int k = 0; k < 3; ++k)
        {
            int obstacle = -1;
            EXPECT_TRUE(crowd.AddObstacle(&obstacle));
            if (k == 1)
            {
                crowd.SetObstacleCapsule(obstacle, {0.6f, 1.0f, 0.6f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            }
            else
            {
                crowd.SetObstacleBox(obstacle, {1.5f, 1.0f, 0.8f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            }
            crowd.SetObstacleMotion(obstacle, {10.0f + 20.0f * float(k), 0.5f, 30.0f}, {0.5f, 0.0f, -0.3f});
        }
        crowd.SetPathIterationsPerUpdate(4000);
        // Runs at least two updates, then goes on until the queue is empty, with 300 as the limit.
        for (int i = 0; i < 300 && (i < 2 || crowd.QueueLength() > 0); ++i)
        {
            crowd.Update(kDt);
        }
        EXPECT_EQ(crowd.QueueLength(), 0);
        EXPECT_EQ(crowd.SliceCount(), workers > 0 ? 2 : 1);
        const int before = LastingAllocations::count;
        for (int i = 0; i < 40; ++i)
        {
            crowd.Update(kDt);
        }
        *allocationsAfterWarmUp = LastingAllocations::count - before;
        for (int i = 0; i < crowd.AgentCapacity(); ++i)
        {
            // Free slots give null. Going by slot number puts the agents of both runs in the same
            // order for the comparison.
            if (const CrowdAgent* agent = crowd.GetAgent(i))
            {
                positions.push_back(agent->position);
                positions.push_back(agent->measuredVelocity);
            }
        }
    }
    DestroyJobQueue();
    return positions;
}
} // namespace

TEST(CrowdDeterminism, WorkersChangeNoPositionAndUpdatesDoNotAllocate)
{
    QueryHolder q(2048, DefaultParams(8.0f));
    // Declared after the mesh holder, so the default hooks are back before the mesh is freed.
    LastingAllocations hooks;
    std::vector<NavLayoutBox> holes;
    for (int i = 0; i < 8; ++i)
    {
        // Holes of 2 by 2 units climbing across the mesh: the first covers x 3 to 5 and z 2 to 4,
        // the last x 59 to 61 and z 51 to 53.
        holes.push_back(
            {float(i) * 8.0f + 3.0f, float(i) * 7.0f + 2.0f, float(i) * 8.0f + 5.0f, float(i) * 7.0f + 4.0f});
    }
    q.holder.InsertLayout(SquareLayout(8, 8, holes));
    // The -1 would fail the checks for zero if a run did not store its count.
    int serialAllocations = -1, parallelAllocations = -1;
    const std::vector<Vector3f> serial = SimulateCrowd(q.mesh(), 0, &serialAllocations);
    const std::vector<Vector3f> parallel = SimulateCrowd(q.mesh(), 3, &parallelAllocations);
    ASSERT_GT(serial.size(), 100u);
    ASSERT_EQ(serial.size(), parallel.size());
    // Compares bytes, which is stricter than comparing floats: even 0.0 and -0.0 would differ.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(Vector3f)), 0);
    EXPECT_EQ(serialAllocations, 0);
    EXPECT_EQ(parallelAllocations, 0);
}

// The first path longer than the 32 entries a corridor and the result buffers start with arrives
// without growing any of them during the update.
TEST_F(CrowdFixture, ALongFirstPathTakesNoLastingBlockDuringTheUpdate)
{
    // The mesh is 64 squares long and the route runs from its first column to its last, so the
    // path has at least 64 polygons, twice the starting room.
    Build(SquareLayout(8, 1));
    const int slot = Add({0.5f, 0, 0.5f});
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, {63.5f, 0, 0.5f}));
    crowd.SetPathIterationsPerUpdate(4000);
    // Installed after the request, so blocks taken while adding the agent or queuing its target
    // are not counted.
    LastingAllocations hooks;
    Run(2);
    EXPECT_EQ(LastingAllocations::count, 0);
    EXPECT_GT(crowd.GetAgent(slot)->corridor.PathCount(), 32);
    EXPECT_EQ(crowd.GetAgent(slot)->state, kAgentWalking);
}
