// 200 spheres (radius 0.5, mass 1) dropped from seeded random places onto a 513 x 513 terrain
// collider of rolling hills (512 x 40 x 512 units), falling and rolling for 300 fixed steps of
// 0.02 s, then 10,000 seeded downward rays at the ground, through the engine's physics manager and
// raycast interface; against the same scene as raw Bullet: a btHeightfieldTerrainShape over the same
// samples placed as the kit places its field, btSphereShape bodies with the kit's values in a
// btDiscreteDynamicsWorld stepped with stepSimulation(0.02, 0), and rayTest with a
// ClosestRayResultCallback. Both sides are built fresh for each run (not timed) and run alternately
// in one process, wall-clock (the kit's step runs on a worker). Aim: within 1.2x for the steps and
// for the rays. Counters: the times, both ratios, the hit counts and the mean height difference of
// the rays' hits. Figures worth keeping come from the release preset.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace Physics3DBench;

constexpr int kSpheres = 200;
constexpr int kSteps = 300;
constexpr int kRays = 10000;
constexpr int kLevels = 5; // 16 * 2^5 + 1 = 513 samples a side
constexpr float kSide = 512.0f;
constexpr float kHeight = 40.0f;
constexpr float kRadius = 0.5f;
constexpr float kFullHeightSample = 32766.0f;
// The kit's values for the manager's defaults, as the shared physics scenes give them.
constexpr float kPeerFriction = 0.77459667f;
constexpr float kSleepSpeed = 0.1f;
constexpr float kAngularDamping = 0.05f;
constexpr int kIterations = 6;

// The input that both worlds share. Drops and ray origins are drawn once and stored, so the two
// sides can't get different numbers, whatever the random distribution yields on a given library.
struct Workload
{
    TerrainData* data = nullptr;
    std::vector<Vector3f> drops;
    std::vector<Vector3f> rayOrigins;
};

const Workload& GetWorkload()
{
    // Built on the first call and kept for the life of the process. MakeTerrainData makes an
    // engine object, so the engine must be started before that first call; BM_TerrainCollider sees
    // to the order.
    static const Workload workload = []
    {
        Workload w;
        TerrainRecipe recipe;
        recipe.levels = kLevels;
        recipe.scale = Vector3f(1.0f, kHeight, 1.0f);
        // A share of the full height. The waves add at most 0.25 either way and the last term at
        // most 0.05, so for u and v from 0 to 1 the result stays within 0.2 to 0.8, which is 8 to
        // 32 units. At u = v = 0.5 it is about 0.729, or 29 units.
        recipe.height = [](float u, float v)
        {
            return 0.5f + 0.25f * std::sin(u * 9.0f) * std::cos(v * 7.0f) + 0.2f * (u - 0.5f) * (v - 0.5f);
        };
        w.data = MakeTerrainData(recipe);
        std::mt19937 random(4321);
        // Starts lie between 20 and 492 on both axes, which leaves the spheres room to roll before
        // they reach an edge.
        std::uniform_real_distribution<float> across(20.0f, kSide - 20.0f);
        for (int i = 0; i < kSpheres; ++i)
        {
            // Start heights run from 45 to 54 and repeat after ten spheres. The ground peaks below
            // 32, so even the lowest sphere, its underside at 44.5, starts clear of it and has to
            // fall.
            w.drops.emplace_back(across(random), kHeight + 5.0f + float(i % 10), across(random));
        }
        std::uniform_real_distribution<float> anywhere(0.0f, kSide);
        for (int i = 0; i < kRays; ++i)
        {
            // Rays start far above the spheres and, at 2000 units long, end at y = -1000, so they
            // span the full height of the terrain.
            w.rayOrigins.emplace_back(anywhere(random), 1000.0f, anywhere(random));
        }
        return w;
    }();
    return workload;
}

// Result of one run: steps and rays are in seconds, and heightSum adds up the y of the hits, to be
// divided by hits for a mean.
struct Timed
{
    double steps = 0.0;
    double rays = 0.0;
    size_t hits = 0;
    double heightSum = 0.0;
};

// The scene built from game objects. It lives in the one global physics manager, so two of these
// must not exist at once and the destructor has to leave the manager empty for the next run.
class EngineWorld
{
public:
    EngineWorld()
    {
        const Workload& w = GetWorkload();
        Vorla::GameObject& terrain = CreateGameObjectWithComponents("terrain", "Transform", nullptr);
        m_Objects.push_back(&terrain);
        static_cast<TerrainCollider*>(AddComponentByName(terrain, "TerrainCollider", nullptr))
            ->SetTerrainData(PPtr<TerrainData>(w.data->GetInstanceID()));
        for (const Vector3f& drop : w.drops)
        {
            Vorla::GameObject& sphere = CreateGameObjectWithComponents("sphere", "Transform", nullptr);
            // The position is set before the components are added, so the body and collider find
            // the transform already at its drop point.
            static_cast<Transform*>(sphere.GetTransform())->SetPosition(drop);
            AddComponentByName(sphere, "Rigidbody", nullptr);
            AddComponentByName(sphere, "SphereCollider", nullptr);
            m_Objects.push_back(&sphere);
        }
        // Applies the changes queued by the setup here, so that the first timed step doesn't pay
        // for them.
        GetPhysicsManager().ApplyPendingChanges();
    }

    ~EngineWorld()
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            DestroyGameObject(*object);
        }
        // Comes after the loop because the reset depends on an empty scene: the terrain and the
        // spheres must be gone first.
        PhysicsManager::ResetSceneIfEmpty();
    }

    EngineWorld(const EngineWorld&) = delete;
    EngineWorld& operator=(const EngineWorld&) = delete;

    Timed Run()
    {
        PhysicsManager& manager = GetPhysicsManager();
        Timed timed;
        double start = Seconds();
        for (int step = 0; step < kSteps; ++step)
        {
            manager.FixedStep(kStep);
        }
        timed.steps = Seconds() - start;
        // Fetched before the clock restarts, so the lookup isn't counted with the rays. The
        // pointer is used without a check, which relies on CreatePhysicsModule having run.
        IRaycast& raycast = *GetIPhysXRaycast();
        start = Seconds();
        for (const Vector3f& origin : GetWorkload().rayOrigins)
        {
            RaycastHit hit;
            // The mask has all 32 bits set, so no layer is left out and a ray may stop at a sphere
            // instead of the ground, as it may on the Bullet side.
            if (raycast.Raycast(Ray(origin, Vector3f(0.0f, -1.0f, 0.0f)), 2000.0f, 0xFFFFFFFFu, hit))
            {
                ++timed.hits;
                timed.heightSum += hit.point.y;
            }
        }
        timed.rays = Seconds() - start;
        return timed;
    }

private:
    std::vector<Vorla::GameObject*> m_Objects;
};

// The same scene made directly from Bullet objects. Bullet keeps plain pointers to shapes, bodies
// and samples and owns none of them, so this class owns them and must keep them alive and in place
// while the world uses them.
class RawWorld
{
public:
    RawWorld()
    {
        const Workload& w = GetWorkload();
        const Heightmap& heightmap = w.data->GetHeightmap();
        // Despite their names, both fields are sample counts: m_Width along x and m_Height along
        // z.
        const int rows = heightmap.m_Width;
        const int columns = heightmap.m_Height;
        // Bullet reads x fastest; the heightmap keeps z fastest.
        m_Heights.resize(size_t(rows) * size_t(columns));
        int16_t low = INT16_MAX;
        int16_t high = INT16_MIN;
        for (int x = 0; x < rows; ++x)
        {
            for (int z = 0; z < columns; ++z)
            {
                const int16_t sample = int16_t(heightmap.m_Heights[size_t(x) * size_t(columns) + size_t(z)]);
                // Swaps the two axes. With 513 samples a side, the sample at x = 2, z = 3 is read
                // from index 2 * 513 + 3 = 1029 and written to 3 * 513 + 2 = 1541.
                m_Heights[size_t(z) * size_t(rows) + size_t(x)] = sample;
                low = std::min(low, sample);
                high = std::max(high, sample);
            }
        }
        // Flat ground would give low == high and a shape of no thickness, so the range is kept at
        // least one sample step wide. The shape and the centre below must use this same pair.
        high = std::max(high, int16_t(low + 1));
        const Vector3f scale = heightmap.m_Scale;
        const float heightScale = scale.y / kFullHeightSample;
        // The shape reads m_Heights in place, so the vector must not be resized from here on. The
        // height factor of 1 leaves low and high in raw sample units; the local scaling set next
        // turns them into world units. The 1 after high makes y the up axis.
        m_Terrain = std::make_unique<btHeightfieldTerrainShape>(rows, columns, m_Heights.data(), 1.0f, low, high, 1,
                                                                PHY_SHORT, false);
        m_Terrain->setLocalScaling(btVector3(scale.x, heightScale, scale.z));
        // Bullet centres a heightfield on the middle of its bounds, so the body is moved by half
        // the extent to put the first corner at x = z = 0 and sample 0 at y = 0. Along x that is
        // 0.5 * 512 = 256; with low 8000 and high 26000 the y would be 17000 * 40 / 32766, about
        // 20.75.
        const btVector3 centre(0.5f * btScalar(rows - 1) * scale.x, 0.5f * btScalar(low + high) * heightScale,
                               0.5f * btScalar(columns - 1) * scale.z);
        // A mass of 0 makes the body static in Bullet. With no motion state, the start transform
        // in the info sets its place.
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, m_Terrain.get());
        groundInfo.m_friction = kPeerFriction;
        groundInfo.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), centre);
        m_Ground = std::make_unique<btRigidBody>(groundInfo);

        m_World.setGravity(btVector3(0, -9.81f, 0));
        m_World.getSolverInfo().m_numIterations = kIterations;
        m_World.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
        m_World.addRigidBody(m_Ground.get());
        m_Sphere.setMargin(kRadius);
        // Inertia of a solid sphere, 2/5 * m * r * r, with the mass of 1 left out: 0.4 * 0.25 =
        // 0.1.
        const float inertia = 0.4f * kRadius * kRadius;
        for (const Vector3f& drop : w.drops)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_Sphere,
                                                          btVector3(inertia, inertia, inertia));
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(drop.x, drop.y, drop.z));
            info.m_angularDamping = kAngularDamping;
            info.m_restitution = 0.0f;
            info.m_friction = kPeerFriction;
            // Held by pointer because the world stores the body's address, which must not change
            // when the vector grows.
            m_Bodies.push_back(std::make_unique<btRigidBody>(info));
            m_Bodies.back()->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
            m_World.addRigidBody(m_Bodies.back().get());
        }
    }

    ~RawWorld()
    {
        // Members are destroyed in reverse order, so the bodies would go before m_World, whose
        // destructor still visits the bodies registered with it. Taking them out first prevents
        // that use of freed memory.
        for (auto& body : m_Bodies)
        {
            m_World.removeRigidBody(body.get());
        }
        m_World.removeRigidBody(m_Ground.get());
    }

    RawWorld(const RawWorld&) = delete;
    RawWorld& operator=(const RawWorld&) = delete;

    Timed Run()
    {
        Timed timed;
        double start = Seconds();
        for (int step = 0; step < kSteps; ++step)
        {
            // With 0 as the substep limit Bullet advances by exactly the time passed in, one step
            // a call, with no leftover time carried over.
            m_World.stepSimulation(kStep, 0);
            // The engine writes every awake body's pose back into its Transform.
            for (const auto& body : m_Bodies)
            {
                if (body->isActive())
                {
                    m_Poses.push_back(body->getWorldTransform());
                }
            }
            // Clearing keeps the capacity, so once the vector has grown the later steps store
            // their poses without allocating.
            m_Poses.clear();
        }
        timed.steps = Seconds() - start;
        start = Seconds();
        for (const Vector3f& origin : GetWorkload().rayOrigins)
        {
            const btVector3 from(origin.x, origin.y, origin.z);
            const btVector3 to = from - btVector3(0.0f, 2000.0f, 0.0f);
            // Made anew for each ray, since it holds the closest hit found so far and would carry
            // it into the next test.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            m_World.rayTest(from, to, callback);
            if (callback.hasHit())
            {
                ++timed.hits;
                timed.heightSum += callback.m_hitPointWorld.y();
            }
        }
        timed.rays = Seconds() - start;
        return timed;
    }

private:
    // These four come before m_World because it is built from their addresses and needs them until
    // it is destroyed.
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration};
    std::vector<int16_t> m_Heights;
    std::unique_ptr<btHeightfieldTerrainShape> m_Terrain;
    std::unique_ptr<btRigidBody> m_Ground;
    btSphereShape m_Sphere{kRadius};
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    std::vector<btTransform> m_Poses;
};

void BM_TerrainCollider(benchmark::State& state)
{
    StartEngine();
    // The module's interface builds the heightmap's field, once a process.
    static const bool module = []
    {
        CreatePhysicsModule();
        return true;
    }();
    (void)module;
    // Called for its side effect: the terrain and the random points are ready before the first
    // round.
    GetWorkload();
    Timed engine;
    Timed raw;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            // Swaps who goes first: round 0 runs engine then raw, round 1 raw then engine. Neither
            // side gains from a steady place in the order.
            const bool engineTurn = (half == 0) == (round % 2 == 0);
            Timed t;
            if (engineTurn)
            {
                // Building and tearing down the world falls outside the times in t, but inside the
                // library's own time per iteration. The comparison is therefore read from the
                // counters.
                EngineWorld world;
                t = world.Run();
            }
            else
            {
                RawWorld world;
                t = world.Run();
            }
            Timed& sum = engineTurn ? engine : raw;
            sum.steps += t.steps;
            sum.rays += t.rays;
            // Times add up over the rounds, while hits and heights are overwritten, so the last
            // run's values are reported.
            sum.hits = t.hits;
            sum.heightSum = t.heightSum;
        }
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_steps_ms"] = 1e3 * engine.steps / rounds;
    state.counters["raw_steps_ms"] = 1e3 * raw.steps / rounds;
    state.counters["steps_ratio"] = engine.steps / raw.steps;
    state.counters["engine_rays_ms"] = 1e3 * engine.rays / rounds;
    state.counters["raw_rays_ms"] = 1e3 * raw.rays / rounds;
    state.counters["rays_ratio"] = engine.rays / raw.rays;
    // If either count is 0 there is no mean to compare, and the height difference below is given
    // as -1.
    state.counters["engine_hits"] = double(engine.hits);
    state.counters["raw_hits"] = double(raw.hits);
    // Near zero when both sides meet the same ground (spheres resting on it count on both sides).
    state.counters["mean_height_difference"] =
        engine.hits > 0 && raw.hits > 0
            ? std::fabs(engine.heightSum / double(engine.hits) - raw.heightSum / double(raw.hits))
            : -1.0;
}
} // namespace

// A fixed, even number of rounds, so that each side goes first twice.
BENCHMARK(BM_TerrainCollider)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
