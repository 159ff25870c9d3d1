#pragma once

// The scenes the 3D physics benchmarks share: the engine started with the kit and the physics
// manager in slot 9, box bodies as game objects with a BoxCollider and a Rigidbody, and the same
// boxes as a raw Bullet world with the kit's values (friction, iterations, margins, sleep speeds).
#include "Runtime/Core/Math/Vector3.h"

#include <memory>
#include <vector>

class btRigidBody;
class btTransform;
class PhysicsManager;
class Rigidbody;

namespace Vorla
{
class GameObject;
}

namespace Physics3DBench
{
constexpr float kStep = 0.02f;
constexpr float kHalf = 0.5f;

// The main thread's temporary stack, classes, the time manager, the physics manager in slot 9 and the job queue
// (KIT_WORKERS workers, else one fewer than the processors); once a process.
PhysicsManager& StartEngine();

// The thread's own processor time.
double ThreadSeconds();
// Wall-clock seconds, for steps whose work runs on workers.
double Seconds();

// 1,000 places resting in a 40 x 25 grid, then `falling` places above them.
std::vector<Vector3f> GridPlaces(int falling);
// `resting` places in a grid of about 8 columns to 5 rows (40 x 25 for 1,000), then `falling`
// places above its middle in rows half as wide.
std::vector<Vector3f> GridPlaces(int resting, int falling);

// A ground box and one body a place, their deferred mass and collision work done; destroyed with the
// scene, which then leaves the manager a new, empty kit scene, as unloading a level does.
class EngineScene
{
public:
    explicit EngineScene(const std::vector<Vector3f>& places);
    ~EngineScene();
    EngineScene(const EngineScene&) = delete;
    EngineScene& operator=(const EngineScene&) = delete;

    const std::vector<Rigidbody*>& Bodies() const { return m_Bodies; }

    const std::vector<Vorla::GameObject*>& Objects() const { return m_Objects; }

    size_t CountAwake() const;

private:
    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<Rigidbody*> m_Bodies;
};

// The same boxes as btRigidBody objects in a btDiscreteDynamicsWorld.
class RawScene
{
public:
    explicit RawScene(const std::vector<Vector3f>& places);
    ~RawScene();
    RawScene(const RawScene&) = delete;
    RawScene& operator=(const RawScene&) = delete;

    // stepSimulation(0.02, 0), then each active body's transform into `poses`.
    void Step(std::vector<btTransform>& poses);

    const std::vector<btRigidBody*>& Bodies() const;

private:
    struct World;
    std::unique_ptr<World> m_World;
};
} // namespace Physics3DBench
