// A chain of 100 box bodies joined by 99 hinge joints with limits (-30 to 60 degrees about z), the
// first hinged to a static point, 300 fixed steps of 0.02 s through the physics manager, against
// the same chain as raw Bullet: the six-degree-of-freedom spring constraints our kit makes for a
// limited revolute joint, stepped with stepSimulation(0.02, 0), the poses copied out and each
// constraint's feedback read as the per-step break test. Both sides are built fresh for each run
// (not timed) and run alternately in one process, wall-clock. Aim: within 1.15x. Figures worth
// keeping come from the release preset.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/HingeJoint.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"
#include "Runtime/Transform/Transform.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
using namespace Physics3DBench;

// Each chain class builds its whole chain in the constructor and takes it down in the destructor,
// so the benchmark creates one inside each half of a round and reads the clock only around the
// step loop. The engine chain is stepped from outside through the shared physics manager, which
// must be started first, while the raw chain owns its Bullet world and steps itself. Link i starts
// at x = i and height kHeight in both, which keeps the two simulations comparable.
constexpr int kLinks = 100;
constexpr int kSteps = 300;
constexpr float kHeight = 50.0f;

float Radians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

class EngineChain
{
public:
    EngineChain()
    {
        // A null previous marks the first link, which passes instance ID 0 and so connects to no
        // body.
        Rigidbody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            Vorla::GameObject& object = CreateGameObjectWithComponents("link", "Transform", nullptr);
            static_cast<Transform*>(object.GetTransform())->SetPosition(Vector3f(float(i), kHeight, 0));
            AddComponentByName(object, "BoxCollider", nullptr);
            auto* body = static_cast<Rigidbody*>(AddComponentByName(object, "Rigidbody", nullptr));
            auto* joint = static_cast<Vorla::HingeJoint*>(AddComponentByName(object, "HingeJoint", nullptr));
            joint->SetConnectedBody(PPtr<Rigidbody>(previous != nullptr ? previous->GetInstanceID() : 0));
            // The hinge sits half a unit to the left of the link's centre: link 5 at x = 5 pivots
            // at 4.5, midway between it and link 4.
            joint->SetAnchor(Vector3f(-0.5f, 0, 0));
            joint->SetAxis(Vector3f(0, 0, 1));
            joint->SetUseLimits(true);
            joint->SetLimits(JointLimits{-30, 0, 60, 0, 0});
            joint->AfterLoad(0);
            m_Objects.push_back(&object);
            previous = body;
        }
    }

    // Runs after the timed part. The next engine chain is built at the same positions, so the old
    // links have to go first.
    ~EngineChain()
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            DestroyGameObject(*object);
        }
    }

    EngineChain(const EngineChain&) = delete;
    EngineChain& operator=(const EngineChain&) = delete;

private:
    std::vector<Vorla::GameObject*> m_Objects;
};

class RawChain
{
public:
    RawChain()
    {
        m_World.setGravity(btVector3(0, -9.81f, 0));
        m_World.getSolverInfo().m_numIterations = 6;
        btRigidBody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            m_Shapes.push_back(std::make_unique<btBoxShape>(btVector3(kHalf, kHalf, kHalf)));
            m_Shapes.back()->setMargin(0.04f);
            // With no motion state, the body itself holds the pose, starting from
            // m_startWorldTransform. An inertia of 1/6 is that of a solid unit cube of mass 1: (1
            // + 1) / 12.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, m_Shapes.back().get(),
                                                          btVector3(1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f));
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(float(i), kHeight, 0));
            info.m_angularDamping = 0.05f;
            m_Bodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody* body = m_Bodies.back().get();
            body->setSleepingThresholds(0.1f, 0.1f);
            m_World.addRigidBody(body);
            // The hinge axis z as the frames' x axis, at the body's left face.
            const btQuaternion toZ(btVector3(0, 1, 0), -3.1415927f / 2);
            // The turn of -90 degrees about y takes (1, 0, 0) to (0, 0, 1), so the constraint's
            // first angular axis lies along the hinge.
            const btTransform own(toZ, btVector3(-0.5f, 0, 0));
            // For a later link this is the previous body's right face in that body's own space:
            // link 5 has its pivot at 5 - 0.5 and link 4 at 4 + 0.5, both 4.5, so the chain starts
            // without joint error.
            const btTransform other(toZ, previous != nullptr ? btVector3(0.5f, 0, 0)
                                                             : btVector3(float(i) - 0.5f, kHeight, 0));
            auto constraint =
                previous != nullptr
                    ? std::make_unique<btGeneric6DofSpring2Constraint>(*body, *previous, own, other, RO_XYZ)
                    : std::make_unique<btGeneric6DofSpring2Constraint>(*body, own, RO_XYZ);
            // Axes 0 to 2 are linear and 3 to 5 angular. Equal lower and upper limits lock an
            // axis.
            for (int axis = 0; axis < 6; ++axis)
            {
                constraint->setLimit(axis, 0, 0);
            }
            // Reopens axis 3 alone, so it has to follow the loop that locks all six. In radians
            // the range is about -1.047 to 0.524, a span of 90 degrees.
            constraint->setLimit(3, -Radians(60), Radians(30));
            constraint->enableFeedback(true);
            m_Feedback.emplace_back();
            // The true argument turns off collisions between the two linked bodies, which start
            // face to face and would otherwise push against the joint.
            m_World.addConstraint(constraint.get(), true);
            m_Constraints.push_back(std::move(constraint));
            previous = body;
        }
        // The addresses are handed out only once m_Feedback is full, because emplace_back may move
        // the elements and leave earlier pointers dangling. The vector must not grow after this.
        for (size_t i = 0; i < m_Constraints.size(); ++i)
        {
            m_Constraints[i]->setJointFeedback(&m_Feedback[i]);
        }
    }

    // The vectors are declared after m_World and so are destroyed before it. Without these
    // removals the world would still hold pointers to freed constraints and bodies. Constraints go
    // first, since they refer to the bodies.
    ~RawChain()
    {
        for (auto& constraint : m_Constraints)
        {
            m_World.removeConstraint(constraint.get());
        }
        for (auto& body : m_Bodies)
        {
            m_World.removeRigidBody(body.get());
        }
    }

    RawChain(const RawChain&) = delete;
    RawChain& operator=(const RawChain&) = delete;

    // One step, the poses copied out and the break test on every constraint's feedback.
    int Step(std::vector<btTransform>& poses)
    {
        // With zero substeps allowed, Bullet advances by exactly the time given, in one step, with
        // no accumulation or interpolation.
        m_World.stepSimulation(kStep, 0);
        // Clearing keeps the capacity, so only the first step with a given vector pays for its
        // growth.
        poses.clear();
        for (const auto& body : m_Bodies)
        {
            poses.push_back(body->getWorldTransform());
        }
        int broken = 0;
        for (const btJointFeedback& feedback : m_Feedback)
        {
            // A squared length passes the largest float only by overflowing to infinity, so
            // ordinary forces add 0. The count is just a tally: no constraint is removed.
            broken += feedback.m_appliedForceBodyA.length2() > 3.4028235e38f ? 1 : 0;
        }
        return broken;
    }

private:
    // Declaration order matters: the world takes pointers to the four objects above it, so they
    // are built before it and destroyed after it.
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration};
    std::vector<std::unique_ptr<btBoxShape>> m_Shapes;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> m_Constraints;
    std::vector<btJointFeedback> m_Feedback;
};

void BM_JointChainStep(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    double engine = 0.0;
    double raw = 0.0;
    int broken = 0;
    std::vector<btTransform> poses;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            // Even rounds run the engine first and odd rounds run raw Bullet first: in round 1,
            // half 0 compares true with false and takes the raw branch. Each round still runs both
            // sides once, and neither always gets the warmer caches.
            if ((half == 0) == (round % 2 == 0))
            {
                EngineChain chain;
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    manager.FixedStep(kStep);
                }
                // Read while the chain is still alive, so its destruction stays out of the sum.
                engine += Seconds() - start;
            }
            else
            {
                RawChain chain;
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    broken += chain.Step(poses);
                }
                raw += Seconds() - start;
            }
        }
        ++round;
    }
    // Keeps the compiler from discarding the break test, whose result nothing else uses.
    benchmark::DoNotOptimize(broken);
    const double rounds = double(round);
    // The counters carry the result, as the benchmark's own time also covers building and
    // destroying both chains. Each is the mean for one run of kSteps steps: 2 s over 4 rounds
    // gives 500 ms.
    state.counters["engine_ms"] = 1e3 * engine / rounds;
    state.counters["raw_ms"] = 1e3 * raw / rounds;
    state.counters["ratio"] = engine / raw;
}
} // namespace

// An even number of rounds gives each side the first turn equally often, here twice.
BENCHMARK(BM_JointChainStep)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
