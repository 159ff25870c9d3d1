/*
 * Builds one field of boxes in two ways, as engine game objects and as a bare Bullet world, and
 * supplies the clocks for timing them. StartEngine comes before any EngineScene, because creating
 * objects and components by class name needs the classes it starts. A list of places from
 * GridPlaces goes to either scene, and both size their ground from that list through the same
 * helper, so the two worlds match. Each scene owns what it makes and takes it down in its
 * destructor, so scenes can follow one another in a process.
 */
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"

#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

#include <btBulletDynamicsCommon.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace Physics3DBench
{
namespace
{
// The kit's values for the manager's defaults: friction 0.6 averaged (Bullet multiplies, so each
// side takes its root), sleep speed sqrt(2 x 0.005), six solver iterations, the box margin.
constexpr float kPeerFriction = 0.77459667f;
constexpr float kSleepSpeed = 0.1f;
constexpr float kAngularDamping = 0.05f;
constexpr float kMargin = 0.04f;
constexpr int kIterations = 6;
} // namespace

PhysicsManager& StartEngine()
{
    // The lambda runs on the first call only, and later calls return the same manager. Classes are
    // started before their ids are resolved, and both steps come before a manager is made from its
    // slot.
    static PhysicsManager* manager = []
    {
        // The player gives its main thread a temporary stack before anything else; so does this.
        GetMemoryManager().InitializeCurrentThread(0);
        VorlaPhys::InstallVorlaPhys();
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        auto* physics = static_cast<PhysicsManager*>(CreateManagerFromCode(kPhysicsManagerSlot));
        SetManagerBySlot(kPhysicsManagerSlot, physics);
        physics->AfterLoad(0);
        const char* workers = getenv("KIT_WORKERS");
        // With eight processors and no variable the queue gets seven workers. atoi gives 0 for
        // text that does not start with a number, so such text asks for zero workers.
        CreateJobQueue(workers != nullptr ? uint32_t(atoi(workers)) : uint32_t(GetProcessorCount() - 1));
        return physics;
    }();
    return *manager;
}

double ThreadSeconds()
{
    // This clock counts only the calling thread's processor time, so time spent waiting and work
    // done on job workers do not show in it.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Seconds()
{
    // The steady clock never runs backwards, but its zero point is arbitrary, so only differences
    // between two calls mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<Vector3f> GridPlaces(int falling)
{
    return GridPlaces(1000, falling);
}

std::vector<Vector3f> GridPlaces(int resting, int falling)
{
    // For 1,000 places: sqrt(1600) gives 40 columns and (1000 + 39) / 40 gives 25 rows. With no
    // resting places the maximum still gives one column, so the divisions below hold.
    const int columns = std::max(1, int(std::lround(std::sqrt(1.6 * double(resting)))));
    const int rows = (resting + columns - 1) / columns;
    std::vector<Vector3f> places;
    for (int i = 0; i < resting; ++i)
    {
        const int x = i % columns;
        const int z = i / columns;
        // Boxes of side 1 stand 1.1 apart, leaving gaps of 0.1. A centre at kHalf puts their
        // undersides at height 0, the top of the ground.
        places.emplace_back(-0.55f * float(columns) + 1.1f * float(x), kHalf, -0.55f * float(rows) + 1.1f * float(z));
    }
    // Forty columns give 20 here, starting at x = -10.5 against -22 for the resting grid, so the
    // falling boxes are offset from the columns below. The maximum guards the modulo when there is
    // one column.
    const int fallingColumns = std::max(1, columns / 2);
    for (int i = 0; i < falling; ++i)
    {
        const int x = i % fallingColumns;
        const int z = i / fallingColumns;
        places.emplace_back(-0.525f * float(fallingColumns) + 1.1f * float(x), 3.0f + 0.3f * float(x % 3),
                            -0.2f * float(rows) + 1.1f * float(z));
    }
    return places;
}

namespace
{
// 60 x 40 across, or wider to reach a unit past every place.
Vector3f GroundHalfExtents(const std::vector<Vector3f>& places)
{
    // The half height of 1 goes with a ground centre at y = -1 in both scenes, so the top lies at
    // 0. A place at x = 35 widens the half extent to 36.
    Vector3f half(30.0f, 1.0f, 20.0f);
    for (const Vector3f& place : places)
    {
        half.x = std::max(half.x, std::fabs(place.x) + 1.0f);
        half.z = std::max(half.z, std::fabs(place.z) + 1.0f);
    }
    return half;
}

Vorla::GameObject& MakeBox(const Vector3f& place)
{
    // The object starts with a Transform alone and is placed at once, so the callers add the
    // collider and body to an object that already stands where it belongs.
    Vorla::GameObject& object = CreateGameObjectWithComponents("box", "Transform", nullptr);
    static_cast<Transform*>(object.GetTransform())->SetPosition(place);
    return object;
}
} // namespace

EngineScene::EngineScene(const std::vector<Vector3f>& places)
{
    Vorla::GameObject& ground = MakeBox(Vector3f(0, -1, 0));
    static_cast<BoxCollider*>(AddComponentByName(ground, "BoxCollider", nullptr))
        ->SetSize(GroundHalfExtents(places) * 2.0f);
    // The ground has no Rigidbody and goes into m_Objects only, so Bodies()[i] belongs to
    // Objects()[i + 1].
    m_Objects.push_back(&ground);
    for (const Vector3f& place : places)
    {
        Vorla::GameObject& object = MakeBox(place);
        m_Bodies.push_back(static_cast<Rigidbody*>(AddComponentByName(object, "Rigidbody", nullptr)));
        AddComponentByName(object, "BoxCollider", nullptr);
        m_Objects.push_back(&object);
    }
    // The mass and collision work the bodies leave for the first step belongs to the untimed set-up,
    // as the raw scene's world is complete when it is built.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->ApplyPendingChanges();
    }
}

EngineScene::~EngineScene()
{
    for (Vorla::GameObject* object : m_Objects)
    {
        DestroyGameObject(*object);
    }
    // As when a level is unloaded: the next scene starts from a new kit world, as the raw side's
    // does, not from the pools and pair cache the last scene's teardown left behind.
    PhysicsManager::ResetSceneIfEmpty();
}

size_t EngineScene::CountAwake() const
{
    size_t awake = 0;
    for (const Rigidbody* body : m_Bodies)
    {
        awake += body->IsSleeping() ? 0 : 1;
    }
    return awake;
}

// Members are destroyed in reverse order, so the parts that `world` points to are declared before
// it, and the shapes before the bodies that use them.
struct RawScene::World
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::unique_ptr<btBoxShape> groundShape;
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> owned;
    std::vector<btRigidBody*> bodies;
};

RawScene::RawScene(const std::vector<Vector3f>& places)
    : m_World(std::make_unique<World>())
{
    World& w = *m_World;
    w.world.setGravity(btVector3(0, -9.81f, 0));
    w.world.getSolverInfo().m_numIterations = kIterations;
    w.world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
    const Vector3f groundHalf = GroundHalfExtents(places);
    w.groundShape = std::make_unique<btBoxShape>(btVector3(groundHalf.x, groundHalf.y, groundHalf.z));
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, w.groundShape.get());
    groundInfo.m_friction = kPeerFriction;
    w.ground = std::make_unique<btRigidBody>(groundInfo);
    // The transform is set before the body is added, because Bullet computes the broadphase box
    // from it when adding. Mass 0 makes the ground static.
    w.ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
    w.world.addRigidBody(w.ground.get());
    for (const Vector3f& p : places)
    {
        w.shapes.push_back(std::make_unique<btBoxShape>(btVector3(kHalf, kHalf, kHalf)));
        // Bullet's box keeps its outer size when the margin changes: a core of 0.46 plus 0.04 is
        // still 0.5.
        w.shapes.back()->setMargin(kMargin);
        // A cube of side 1 and mass 1: inertia 1/6 on every axis.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, w.shapes.back().get(),
                                                      btVector3(1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f));
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        info.m_angularDamping = kAngularDamping;
        info.m_restitution = 0.0f;
        info.m_friction = kPeerFriction;
        w.owned.push_back(std::make_unique<btRigidBody>(info));
        w.owned.back()->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
        w.world.addRigidBody(w.owned.back().get());
        w.bodies.push_back(w.owned.back().get());
    }
}

RawScene::~RawScene()
{
    // The bodies are freed before the world, whose destructor still visits each object it holds,
    // so they must leave it first.
    for (btRigidBody* body : m_World->bodies)
    {
        m_World->world.removeRigidBody(body);
    }
    m_World->world.removeRigidBody(m_World->ground.get());
}

void RawScene::Step(std::vector<btTransform>& poses)
{
    // With zero substeps Bullet takes the whole 0.02 as one step and does no interpolation.
    m_World->world.stepSimulation(kStep, 0);
    poses.clear();
    for (const btRigidBody* body : m_World->bodies)
    {
        if (body->isActive())
        {
            poses.push_back(body->getWorldTransform());
        }
    }
}

const std::vector<btRigidBody*>& RawScene::Bodies() const
{
    return m_World->bodies;
}
} // namespace Physics3DBench
