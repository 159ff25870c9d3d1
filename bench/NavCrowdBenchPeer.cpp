/*
 * Hides Detour's crowd behind plain floats and a small shape struct, so callers need none of
 * Detour's types. init makes the crowd on the mesh it is given and fills one set of agent
 * parameters, which addAgent then uses for each agent before update moves them. init must
 * therefore succeed before those calls, and the mesh must outlive the object.
 */
#include "NavCrowdBenchPeer.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

namespace NavPeerBench
{
struct PeerCrowd::State
{
    dtCrowd* crowd = nullptr;
    dtCrowdAgentParams params{};
    int agents = 0;
};

PeerCrowd::PeerCrowd()
    : m_State(std::make_unique<State>())
{
}

PeerCrowd::~PeerCrowd()
{
    // dtFreeCrowd accepts null, so an object whose init was not called can be destroyed.
    dtFreeCrowd(m_State->crowd);
}

bool PeerCrowd::init(void* mesh, int maxAgents, const PeerAgentShape& shape)
{
    State& s = *m_State;
    s.crowd = dtAllocCrowd();
    if (s.crowd == nullptr || !s.crowd->init(maxAgents, shape.radius, static_cast<dtNavMesh*>(mesh)))
    {
        return false;
    }
    // Copied from slot 0 after init has filled it, so settings other than the sampling pattern
    // keep Detour's defaults.
    dtObstacleAvoidanceParams avoidance = *s.crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = (unsigned char)shape.divisions;
    avoidance.adaptiveRings = (unsigned char)shape.rings;
    avoidance.adaptiveDepth = (unsigned char)shape.depth;
    s.crowd->setObstacleAvoidanceParams(0, &avoidance);
    s.params.radius = shape.radius;
    s.params.height = shape.height;
    s.params.maxAcceleration = shape.maxAcceleration;
    s.params.maxSpeed = shape.maxSpeed;
    // The same reach as ours: speed times the two-second horizon, plus the radius.
    s.params.collisionQueryRange = shape.radius + shape.maxSpeed * 2.0f;
    s.params.pathOptimizationRange = shape.radius * 30.0f;
    s.params.updateFlags =
        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    s.params.obstacleAvoidanceType = 0;
    s.params.separationWeight = 0.7f;
    return true;
}

bool PeerCrowd::addAgent(const float* position, const float* target)
{
    State& s = *m_State;
    const dtNavMeshQuery* query = s.crowd->getNavMeshQuery();
    dtPolyRef ref = 0;
    float nearest[3];
    // findNearestPoly can succeed without finding a polygon and then leaves ref 0. Testing the
    // target before addAgent keeps a failure from using up a slot.
    if (dtStatusFailed(
            query->findNearestPoly(target, s.crowd->getQueryHalfExtents(), s.crowd->getFilter(0), &ref, nearest)) ||
        ref == 0)
    {
        return false;
    }
    const int index = s.crowd->addAgent(position, &s.params);
    if (index < 0)
    {
        return false;
    }
    s.crowd->requestMoveTarget(index, ref, nearest);
    ++s.agents;
    return true;
}

void PeerCrowd::update(float dt)
{
    m_State->crowd->update(dt, nullptr);
}

int PeerCrowd::agentCount() const
{
    return m_State->agents;
}
} // namespace NavPeerBench
