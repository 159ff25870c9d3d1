#pragma once

// The peer crowd's side of NavCrowdBench, in plain types only: its source includes the peer's
// headers and none of ours.
#include <memory>

namespace NavPeerBench
{
struct PeerAgentShape
{
    float radius;
    float height;
    float maxSpeed;
    float maxAcceleration;
    int divisions; // avoidance sampling
    int rings;
    int depth;
};

class PeerCrowd
{
public:
    PeerCrowd();
    ~PeerCrowd();
    PeerCrowd(const PeerCrowd&) = delete;
    PeerCrowd& operator=(const PeerCrowd&) = delete;

    // mesh is the peer's own mesh (PeerNavigation::peerMesh).
    bool init(void* mesh, int maxAgents, const PeerAgentShape& shape);
    // false when the point or the target finds no polygon.
    bool addAgent(const float* position, const float* target);
    void update(float dt);
    int agentCount() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};
} // namespace NavPeerBench
