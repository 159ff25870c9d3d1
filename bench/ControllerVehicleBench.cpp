// Character controllers and wheel vehicles in the engine against their stock Bullet peers, on the
// same scenes, alternately in one process, wall-clock.
// First: 100 CharacterControllers in ten lanes, each lane a wall beside a staircase of five 0.2 m
// steps, every controller moved once per fixed step forward, down and into its wall, then the
// manager's fixed step, 300 steps of 0.02 s; against btKinematicCharacterControllers with the same
// capsules, step height and walk in a raw world stepped with stepSimulation(0.02, 0).
// Second: 50 four-wheel vehicles (1,000 kg boxes, springs 35,000 and dampers 4,500) started at 5 m/s
// over a ground of 0.1 m bumps, 300 fixed steps of 0.02 s, against btRaycastVehicles with the same
// suspension values in a raw world. Aims: within 1.5x each. Counters: the times, the ratios and the
// cost per controller move and per wheel and step. Figures worth keeping come from the release preset.
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/WheelCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"
#include "Runtime/Transform/Transform.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
using namespace Physics3DBench;

// Both halves of each benchmark run this many steps, so 300 steps of 0.02 s make 6 s of simulated
// time. The per-move and per-wheel counters divide by it too.
constexpr int kSteps = 300;
constexpr int kLanes = 10;
constexpr int kPerLane = 10;
constexpr int kStairs = 5;
constexpr float kRise = 0.2f;
constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;
// Must stay above kRise: a controller can climb 0.3 m at a time and the steps rise 0.2 m.
constexpr float kStepOffset = 0.3f;
// A displacement for one step, not a velocity: 0.04 m over 300 steps is at most 12 m along x. The
// sideways 0.005 m closes the 0.1 m between capsule and wall in about 20 steps, after which the
// controller keeps pushing against it.
const Vector3f kWalk(0.04f, -0.03f, -0.005f);
constexpr int kVehicles = 50;
constexpr int kTiles = 30;
constexpr float kTile = 4.0f;

// A static box of `size` at `center`.
struct Block
{
    Vector3f center;
    Vector3f size;
};

// Each lane: its wall on the lane's low-z side and the five steps across it.
std::vector<Block> LaneBlocks()
{
    std::vector<Block> blocks;
    // One floor under all lanes; centred at y -0.5 and 1 m thick, its top lies at y 0, the height
    // the start positions count from.
    blocks.push_back({Vector3f(20, -0.5f, 10), Vector3f(80, 1, 40)});
    for (int lane = 0; lane < kLanes; ++lane)
    {
        const float z = 2.0f * float(lane);
        // The wall's near face lies at z - 0.5, while a capsule of radius 0.4 centred on z reaches
        // z - 0.4.
        blocks.push_back({Vector3f(20, 1.5f, z - 0.6f), Vector3f(80, 3, 0.2f)});
        for (int s = 0; s < kStairs; ++s)
        {
            // The steps are overlapping boxes that all stand on the floor, each starting 1 m
            // further along x and 0.2 m taller than the last. For s = 2 the box starts at x = 14
            // and its top is at 0.6. In z they run from z - 0.3 to z + 1.3, where the next lane's
            // wall begins.
            blocks.push_back({Vector3f(12 + float(s) + 20, kRise * float(s + 1) * 0.5f, z + 0.5f),
                              Vector3f(40, kRise * float(s + 1), 1.6f)});
        }
    }
    return blocks;
}

// Slots are 1.2 m apart, which leaves 0.4 m between capsules 0.8 m wide, and each capsule starts
// 0.05 m above the floor. Index 23 is lane 2, slot 3, so it starts at (3.6, 0.95, 4). Slot 9
// starts at x = 10.8, close to the first step at 12; slot 0 can only just reach it within the run.
Vector3f ControllerStart(int index)
{
    const int lane = index / kPerLane;
    const int slot = index % kPerLane;
    return Vector3f(1.2f * float(slot), kHeight * 0.5f + 0.05f, 2.0f * float(lane));
}

// Bumps: tiles of ground whose tops lie 0, 0.05 or 0.1 m up.
std::vector<Block> BumpyGround()
{
    std::vector<Block> blocks;
    for (int x = 0; x < kTiles; ++x)
    {
        for (int z = 0; z < kTiles; ++z)
        {
            const float top = 0.05f * float((x * 7 + z * 3) % 3);
            // Tiles meet edge to edge and are centred 0.5 m below their tops, since each is 1 m
            // thick. With 30 tiles of 4 m the ground spans -62 to 58 in x and z.
            blocks.push_back(
                {Vector3f(kTile * (float(x) - kTiles / 2.0f), top - 0.5f, kTile * (float(z) - kTiles / 2.0f)),
                 Vector3f(kTile, 1, kTile)});
        }
    }
    return blocks;
}

// Ten vehicles to a row, 8 m apart, with rows 10 m apart along z, the driving direction. The 50
// vehicles fill rows z = -40 to 0, and 6 s at 5 m/s adds at most 30 m, so the front row still has
// ground ahead at the end.
Vector3f VehicleStart(int index)
{
    return Vector3f(-40.0f + 8.0f * float(index % 10), 1.2f, -40.0f + 10.0f * float(index / 10));
}

// Wheel mounts in chassis space, front pair (+z) first. Both worlds read this table, so a change
// here keeps their vehicles alike; the raw world also takes the sign of z as its front-wheel flag.
const Vector3f kWheelCorners[4] = {{-1, -0.5f, 1.5f}, {1, -0.5f, 1.5f}, {-1, -0.5f, -1.5f}, {1, -0.5f, -1.5f}};

// The position is in world space. It is set after parenting, so the parent's own transform does
// not shift the object away from it.
Vorla::GameObject& MakeObject(const Vector3f& position, Transform* parent = nullptr)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("object", "Transform", nullptr);
    auto* transform = static_cast<Transform*>(object.GetTransform());
    if (parent != nullptr)
    {
        transform->SetParent(parent, false);
    }
    transform->SetPosition(position);
    return object;
}

// Owns the objects it creates in the engine for one half of a round. The components it hands out
// are valid only while it lives, and its destructor clears the scene before the other side or the
// next round is measured.
class EngineWorld
{
public:
    explicit EngineWorld(const std::vector<Block>& blocks)
    {
        for (const Block& block : blocks)
        {
            Vorla::GameObject& object = MakeObject(block.center);
            static_cast<BoxCollider*>(AddComponentByName(object, "BoxCollider", nullptr))->SetSize(block.size);
            m_Roots.push_back(&object);
        }
    }

    ~EngineWorld()
    {
        for (Vorla::GameObject* object : m_Roots)
        {
            DestroyGameObject(*object);
        }
    }

    // A copy would hold the same object pointers and destroy them a second time.
    EngineWorld(const EngineWorld&) = delete;
    EngineWorld& operator=(const EngineWorld&) = delete;

    CharacterController& AddController(const Vector3f& position)
    {
        Vorla::GameObject& object = MakeObject(position);
        m_Roots.push_back(&object);
        auto& controller =
            *static_cast<CharacterController*>(AddComponentByName(object, "CharacterController", nullptr));
        // The capsule's radius, height and step offset are all in place before Create is called.
        controller.SetRadius(kRadius);
        controller.SetHeight(kHeight);
        controller.SetStepOffset(kStepOffset);
        controller.Create(nullptr);
        return controller;
    }

    // No suspension value is set on the wheels, so they run with the WheelCollider's defaults. The
    // figures in RawWorld::AddVehicle have to match those defaults for the ratio to mean anything.
    Rigidbody& AddVehicle(const Vector3f& position)
    {
        Vorla::GameObject& object = MakeObject(position);
        m_Roots.push_back(&object);
        static_cast<BoxCollider*>(AddComponentByName(object, "BoxCollider", nullptr))->SetSize(Vector3f(2, 0.5f, 4));
        auto& body = *static_cast<Rigidbody*>(AddComponentByName(object, "Rigidbody", nullptr));
        body.SetMass(1000.0f);
        auto* transform = static_cast<Transform*>(object.GetTransform());
        for (const Vector3f& corner : kWheelCorners)
        {
            // The corner is turned into a world position because MakeObject expects one. Wheels
            // are not added to m_Roots: they hang under the chassis, which is already listed
            // there.
            Vorla::GameObject& wheel = MakeObject(transform->TransformPoint(corner), transform);
            AddComponentByName(wheel, "WheelCollider", nullptr);
        }
        body.SetVelocity(Vector3f(0, 0, 5));
        return body;
    }

private:
    std::vector<Vorla::GameObject*> m_Roots;
};

// The Bullet side of the comparison. Everything is held by unique_ptr, so growing a vector leaves
// the addresses Bullet keeps, and the references returned here, unchanged.
class RawWorld
{
public:
    explicit RawWorld(const std::vector<Block>& blocks)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (const Block& block : blocks)
        {
            // btBoxShape takes half extents, hence the 0.5; the engine's BoxCollider gets the full
            // size.
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(block.size.x, block.size.y, block.size.z) * 0.5f));
            // Mass 0 makes the body static in Bullet, so no inertia is needed.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), btVector3(block.center.x, block.center.y, block.center.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
        // Must be set before the first ghost is added. Without this callback the ghosts' own pair
        // lists stay empty, and the controllers would find nothing to collide with.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    }

    // Everything is detached while all members are still alive. The vectors are destroyed before
    // the world, whose destructor walks the objects still registered and would otherwise touch
    // freed ones. Actions go first, as they point to the ghosts and chassis.
    ~RawWorld()
    {
        for (auto& vehicle : vehicles)
        {
            world.removeAction(vehicle.get());
        }
        for (auto& controller : controllers)
        {
            world.removeAction(controller.get());
        }
        for (auto& ghost : ghosts)
        {
            world.removeCollisionObject(ghost.get());
        }
        for (auto& body : bodies)
        {
            world.removeRigidBody(body.get());
        }
    }

    RawWorld(const RawWorld&) = delete;
    RawWorld& operator=(const RawWorld&) = delete;

    btKinematicCharacterController& AddController(const Vector3f& position)
    {
        // Bullet's capsule height counts only the straight part between the cap centres: 1.8 - 2 *
        // 0.4 = 1.0 m, for 1.8 m overall.
        capsules.push_back(std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius));
        ghosts.push_back(std::make_unique<btPairCachingGhostObject>());
        btPairCachingGhostObject& ghost = *ghosts.back();
        ghost.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z)));
        ghost.setCollisionShape(capsules.back().get());
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        controllers.push_back(
            std::make_unique<btKinematicCharacterController>(&ghost, capsules.back().get(), kStepOffset));
        // The mask lacks CharacterFilter, so controllers in this world collide with the blocks but
        // not with one another.
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        world.addAction(controllers.back().get());
        return *controllers.back();
    }

    btRaycastVehicle& AddVehicle(const Vector3f& position)
    {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(1, 0.25f, 2)));
        btVector3 inertia;
        // A moving body needs its inertia to be able to turn. For this 2 x 0.5 x 4 m box the value
        // about x is 1000 / 12 * (0.25 + 16), about 1354.
        shapes.back()->calculateLocalInertia(1000, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1000, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& chassis = *bodies.back();
        // A chassis that fell asleep would drop out of the simulation and make later steps
        // cheaper.
        chassis.setActivationState(DISABLE_DEACTIVATION);
        chassis.setLinearVelocity(btVector3(0, 0, 5));
        world.addRigidBody(&chassis);
        raycasters.push_back(std::make_unique<btDefaultVehicleRaycaster>(&world));
        btRaycastVehicle::btVehicleTuning tuning;
        // Bullet's spring and damper act per unit chassis mass.
        tuning.m_suspensionStiffness = 35000.0f / 1000.0f;
        // Bullet damps extension and compression separately; equal values give one damper of 4.5
        // per kg both ways. At rest each wheel carries about 2,450 N, which the 35,000 spring
        // balances at 0.07 m.
        tuning.m_suspensionDamping = 4500.0f / 1000.0f;
        tuning.m_suspensionCompression = 4500.0f / 1000.0f;
        // In centimetres, unlike the lengths given to addWheel: 30 equals the 0.3 m rest length.
        tuning.m_maxSuspensionTravelCm = 30.0f;
        tuning.m_frictionSlip = 1.0f;
        vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, &chassis, raycasters.back().get()));
        btRaycastVehicle& vehicle = *vehicles.back();
        // Axis indices for right, up and forward: x, y and z, in line with the wheel table and the
        // starting velocity.
        vehicle.setCoordinateSystem(0, 1, 2);
        for (const Vector3f& corner : kWheelCorners)
        {
            // Each wheel copies its values from tuning, so tuning must be complete before this
            // loop. The ray points down and is 0.3 + 0.5 = 0.8 m long; from a mount 0.7 m up at
            // the start it already reaches ground at height 0.
            vehicle.addWheel(btVector3(corner.x, corner.y, corner.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f,
                             0.5f, tuning, corner.z > 0);
        }
        world.addAction(&vehicle);
        return vehicle;
    }

    // With zero substeps allowed, Bullet takes exactly one step of kStep and skips its time
    // accumulator, so each call matches one FixedStep. The registered controllers and vehicles
    // update inside it.
    void Step() { world.stepSimulation(kStep, 0); }

    // Declaration order matters here: the world takes pointers to the four members above it, and
    // the later vectors are destroyed first, so vehicles go before their raycasters and bodies,
    // and controllers before their ghosts and capsules.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCapsuleShape>> capsules;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    std::vector<std::unique_ptr<btDefaultVehicleRaycaster>> raycasters;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

void BM_CharacterControllers(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    const std::vector<Block> blocks = LaneBlocks();
    double engine = 0.0;
    double raw = 0.0;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            // Swaps which side goes first from round to round. Round 0 runs engine then raw, round
            // 1 raw then engine, so neither side always gets the warmer or cooler slot.
            if ((half == 0) == (round % 2 == 0))
            {
                EngineWorld scene(blocks);
                std::vector<CharacterController*> controllers;
                for (int i = 0; i < kLanes * kPerLane; ++i)
                {
                    controllers.push_back(&scene.AddController(ControllerStart(i)));
                }
                // Only the step loop is timed. Building and destroying the scene falls outside
                // engine and raw, but inside the time the benchmark library itself reports, so the
                // counters are the figures to compare.
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    for (CharacterController* controller : controllers)
                    {
                        controller->Move(kWalk);
                    }
                    manager.FixedStep(kStep);
                }
                engine += Seconds() - start;
            }
            else
            {
                RawWorld scene(blocks);
                for (int i = 0; i < kLanes * kPerLane; ++i)
                {
                    // Bullet adds the walk direction to the position once per step, so the same
                    // per-step displacement as the engine's is passed, without its downward part.
                    scene.AddController(ControllerStart(i)).setWalkDirection(btVector3(kWalk.x, 0, kWalk.z));
                }
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    for (auto& controller : scene.controllers)
                    {
                        // Bullet keeps the direction between steps, so repeating it does not
                        // change the motion; it adds one call per controller and step to the
                        // timing, as Move does on the other side.
                        controller->setWalkDirection(btVector3(kWalk.x, 0, kWalk.z));
                    }
                    scene.Step();
                }
                raw += Seconds() - start;
            }
        }
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_ms"] = 1e3 * engine / rounds;
    state.counters["raw_ms"] = 1e3 * raw / rounds;
    // Both sums cover the same rounds, so the ratio needs no division by them.
    state.counters["ratio"] = engine / raw;
    // Divides by 300 * 100 = 30,000 moves a round, and includes the manager's step: 300 ms would
    // read as 10 us per move.
    state.counters["engine_us_per_move"] = 1e6 * engine / rounds / double(kSteps * kLanes * kPerLane);
}

void BM_WheelVehicles(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    const std::vector<Block> ground = BumpyGround();
    double engine = 0.0;
    double raw = 0.0;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            // Same alternation as in the controller benchmark.
            if ((half == 0) == (round % 2 == 0))
            {
                EngineWorld scene(ground);
                for (int i = 0; i < kVehicles; ++i)
                {
                    scene.AddVehicle(VehicleStart(i));
                }
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    manager.FixedStep(kStep);
                }
                engine += Seconds() - start;
            }
            else
            {
                RawWorld scene(ground);
                for (int i = 0; i < kVehicles; ++i)
                {
                    scene.AddVehicle(VehicleStart(i));
                }
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    scene.Step();
                }
                raw += Seconds() - start;
            }
        }
        ++round;
    }
    const double rounds = double(round);
    // 300 steps * 50 vehicles * 4 wheels = 60,000, so 60 ms a round reads as 1,000 ns. The whole
    // step is counted, chassis and contacts included.
    const double wheelSteps = double(kSteps) * kVehicles * 4;
    state.counters["engine_ms"] = 1e3 * engine / rounds;
    state.counters["raw_ms"] = 1e3 * raw / rounds;
    state.counters["ratio"] = engine / raw;
    state.counters["engine_ns_per_wheel_step"] = 1e9 * engine / rounds / wheelSteps;
    state.counters["raw_ns_per_wheel_step"] = 1e9 * raw / rounds / wheelSteps;
}
} // namespace

// An even, fixed iteration count lets each side go first equally often, here twice.
BENCHMARK(BM_CharacterControllers)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_WheelVehicles)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
