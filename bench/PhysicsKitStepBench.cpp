// The 3D physics kit's step through the engine's services against Bullet driven directly. The scene:
// a static ground box, 1,000 boxes of 1 m resting on it in a 40 x 25 grid and 200 boxes falling onto
// them from a 20 x 10 grid above. The kit runs 50 steps of 0.02 s, each through simulate with the
// engine's completion task, the job-queue dispatcher and a blocking fetch, then reads each awake
// actor's pose. The peer is a raw Bullet world with the same broadphase, solver, iteration count,
// masses, damping, sleep speeds and body order, stepped with stepSimulation(0.02, 0), then a plain
// loop copying each active body's world transform into an array. Both are built fresh for each run
// (not timed) and run alternately in one process; the times are wall-clock, since the kit's step
// runs on a worker. Counters: the two times and their ratio, without any report requests and with
// every pair asking for touch found, persists, lost and contact points. Aim: within 1.05x without
// report requests. Figures worth keeping come from the release preset. KIT_WORKERS sets the job
// queue's worker count (0: the main thread runs the step in its wait loop); KIT_ONLY and RAW_ONLY
// run one side alone, for profiling.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/ErrorStream.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"
#include "Runtime/Physics3D/PhysxJobDispatcher.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kSteps = 50;
constexpr float kStep = 0.02f;
constexpr float kHalf = 0.5f;
// The kit's defaults that the peer copies.
constexpr float kAngularDamping = 0.05f;
constexpr float kSleepSpeed = 0.1f;
constexpr float kMargin = 0.04f;
constexpr int kIterations = 4;
// Bullet multiplies two bodies' frictions; the kit averages its materials' 0.5 to 0.5.
constexpr float kPeerFriction = 0.70710678f;

struct Placement
{
    std::vector<btVector3> positions;

    Placement()
    {
        for (int z = 0; z < 25; ++z)
        {
            for (int x = 0; x < 40; ++x)
            {
                positions.emplace_back(-22.0f + 1.1f * x, kHalf, -13.75f + 1.1f * z);
            }
        }
        for (int z = 0; z < 10; ++z)
        {
            for (int x = 0; x < 20; ++x)
            {
                positions.emplace_back(-10.5f + 1.1f * x, 3.0f + 0.3f * (x % 3), -5.0f + 1.1f * z);
            }
        }
    }
};

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

VorlaPhys::FilterFlags ReportingShader(VorlaPhys::FilterObjectAttributes, VorlaPhys::FilterData,
                                       VorlaPhys::FilterObjectAttributes, VorlaPhys::FilterData,
                                       VorlaPhys::PairFlags& pairFlags, const void*, uint32_t)
{
    pairFlags = VorlaPhys::PairFlag::eCONTACT_DEFAULT | VorlaPhys::PairFlag::eNOTIFY_TOUCH_FOUND |
                VorlaPhys::PairFlag::eNOTIFY_TOUCH_PERSISTS | VorlaPhys::PairFlag::eNOTIFY_TOUCH_LOST |
                VorlaPhys::PairFlag::eNOTIFY_CONTACT_POINTS;
    return VorlaPhys::FilterFlag::eDEFAULT;
}

// Takes every pair's points, as the engine's contact recorder does.
class Extractor final : public VorlaPhys::SimulationEventCallback
{
public:
    void onConstraintBreak(VorlaPhys::ConstraintInfo*, uint32_t) override {}

    void onWake(VorlaPhys::Actor**, uint32_t) override {}

    void onSleep(VorlaPhys::Actor**, uint32_t) override {}

    void onContact(const VorlaPhys::ContactPairHeader&, const VorlaPhys::ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            points += pairs[i].extractContacts(buffer, 16);
        }
    }

    void onTrigger(VorlaPhys::TriggerPair*, uint32_t) override {}

    VorlaPhys::ContactPairPoint buffer[16];
    uint64_t points = 0;
};

double RunKit(const Placement& placement, bool reports, std::vector<VorlaPhys::Transform>& poses)
{
    const VorlaPhys::KitEntries& kit = VorlaPhys::PhysKitEntries();
    VorlaPhys::Foundation* foundation =
        kit.CreateFoundation(VorlaPhys::kPhysicsVersion, GetNovodexAllocator(), GetErrorStream());
    VorlaPhys::Physics* physics =
        kit.CreatePhysics(VorlaPhys::kPhysicsVersion, *foundation, VorlaPhys::TolerancesScale());
    Extractor extractor;
    VorlaPhys::SceneDesc desc(physics->getTolerancesScale());
    desc.gravity = Vector3f(0, -9.81f, 0);
    desc.filterShader = reports ? ReportingShader : kit.DefaultSimulationFilterShader;
    desc.cpuDispatcher = &GetPhysxJobDispatcher();
    desc.simulationEventCallback = &extractor;
    VorlaPhys::Scene* scene = physics->createScene(desc);
    VorlaPhys::Material* material = nullptr;
    physics->getMaterials(&material, 1, 0);
    VorlaPhys::RigidStatic* ground = physics->createRigidStatic(VorlaPhys::Transform(Vector3f(0, -1, 0)));
    ground->createShape(VorlaPhys::BoxGeometry(Vector3f(30, 1, 20)), *material);
    scene->addActor(*ground);
    std::vector<VorlaPhys::RigidDynamic*> boxes;
    for (const btVector3& p : placement.positions)
    {
        VorlaPhys::RigidDynamic* box = physics->createRigidDynamic(VorlaPhys::Transform(Vector3f(p.x(), p.y(), p.z())));
        box->createShape(VorlaPhys::BoxGeometry(Vector3f(kHalf, kHalf, kHalf)), *material);
        scene->addActor(*box);
        boxes.push_back(box);
    }
    CompletionTask& completion = GetPhysicsCompletionTask();
    const double start = Seconds();
    for (int step = 0; step < kSteps; ++step)
    {
        SimulateAndFetch(*scene, kStep, completion);
        poses.clear();
        for (VorlaPhys::RigidDynamic* box : boxes)
        {
            if (!box->isSleeping())
            {
                poses.push_back(box->getGlobalPose());
            }
        }
    }
    const double elapsed = Seconds() - start;
    benchmark::DoNotOptimize(extractor.points);
    scene->release();
    physics->release();
    foundation->release();
    return elapsed;
}

double RunRaw(const Placement& placement, std::vector<btTransform>& poses)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = kIterations;
    world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
    btBoxShape groundShape(btVector3(30, 1, 20));
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &groundShape);
    groundInfo.m_friction = kPeerFriction;
    btRigidBody ground(groundInfo);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
    world.addRigidBody(&ground);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const btVector3& p : placement.positions)
    {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(kHalf, kHalf, kHalf)));
        shapes.back()->setMargin(kMargin);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), btVector3(1, 1, 1));
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), p);
        info.m_angularDamping = kAngularDamping;
        info.m_restitution = 0.0f;
        info.m_friction = kPeerFriction;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
        world.addRigidBody(bodies.back().get());
    }
    const double start = Seconds();
    for (int step = 0; step < kSteps; ++step)
    {
        world.stepSimulation(kStep, 0);
        poses.clear();
        for (const auto& body : bodies)
        {
            if (body->isActive())
            {
                poses.push_back(body->getWorldTransform());
            }
        }
    }
    const double elapsed = Seconds() - start;
    for (const auto& body : bodies)
    {
        world.removeRigidBody(body.get());
    }
    world.removeRigidBody(&ground);
    return elapsed;
}

void BM_PhysicsKitStep(benchmark::State& state)
{
    static const bool queue = []
    {
        CreateJobQueue(getenv("KIT_WORKERS") ? atoi(getenv("KIT_WORKERS")) : GetProcessorCount() - 1);
        return true;
    }();
    (void)queue;
    const bool reports = state.range(0) != 0;
    const Placement placement;
    std::vector<VorlaPhys::Transform> kitPoses;
    std::vector<btTransform> rawPoses;
    double kit = 0.0;
    double raw = 0.0;
    for (auto _ : state)
    {
        if (getenv("RAW_ONLY") == nullptr)
        {
            kit += RunKit(placement, reports, kitPoses);
        }
        if (getenv("KIT_ONLY") == nullptr)
        {
            raw += RunRaw(placement, rawPoses);
        }
    }
    const double runs = double(state.iterations());
    state.counters["kit_ms"] = 1e3 * kit / runs;
    state.counters["raw_ms"] = 1e3 * raw / runs;
    state.counters["ratio"] = kit / raw;
    state.counters["awake_kit"] = double(kitPoses.size());
    state.counters["awake_raw"] = double(rawPoses.size());
}
} // namespace

BENCHMARK(BM_PhysicsKitStep)->ArgName("reports")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

BENCHMARK_MAIN();
