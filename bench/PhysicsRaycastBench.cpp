// 10,000 nearest-hit rays (seeded random origins and unit directions) into 1,000 box colliders on
// four layers, one of them masked out, through the engine's raycast interface, against the same
// boxes as a raw Bullet collision world answering each ray with rayTest and a
// ClosestRayResultCallback whose needsCollision applies the same layer mask; then the same rays
// for all hits, against AllHitsRayResultCallback. The raw callbacks keep a box only where the ray
// truly enters it after its start, as the engine's answers do: Bullet's ray test alone also reports
// a few grazing passes by a box's edge and the boxes a ray starts in, and so would count other hits.
// Both worlds hold the same broadphase tree: the same exact boxes inserted once in the same order.
// Both sides run alternately in one process, timed in thread processor time. Figures worth keeping
// come from the release preset.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"
#include "Runtime/Transform/Transform.h"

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

constexpr int kBoxes = 1000;
constexpr int kRays = 10000;
constexpr float kWorld = 100.0f;
constexpr float kRayLength = 200.0f;
// Layers 0 to 3; layer 3 is left out.
constexpr uint32_t kMask = 0x7u;

struct Place
{
    Vector3f position;
    Vector3f size;
    int32_t layer;
};

struct Workload
{
    std::vector<Place> boxes;
    std::vector<Ray> rays;
};

const Workload& GetWorkload()
{
    static const Workload workload = []
    {
        Workload w;
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> coordinate(-kWorld * 0.5f, kWorld * 0.5f);
        std::uniform_real_distribution<float> extent(0.5f, 3.0f);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            w.boxes.push_back(Place{Vector3f(coordinate(random), coordinate(random), coordinate(random)),
                                    Vector3f(extent(random), extent(random), extent(random)), int32_t(i % 4)});
        }
        for (int i = 0; i < kRays; ++i)
        {
            Vector3f direction(normal(random), normal(random), normal(random));
            direction = direction / Magnitude(direction);
            w.rays.emplace_back(Vector3f(coordinate(random), coordinate(random), coordinate(random)), direction);
        }
        return w;
    }();
    return workload;
}

struct Timed
{
    double nearest = 0.0;
    double all = 0.0;
    size_t nearestHits = 0;
    size_t allHits = 0;
};

class EngineWorld
{
public:
    EngineWorld()
    {
        for (const Place& place : GetWorkload().boxes)
        {
            Vorla::GameObject& object = CreateGameObjectWithComponents("box", "Transform", nullptr);
            static_cast<Transform*>(object.GetTransform())->SetPosition(place.position);
            object.SetLayer(place.layer);
            static_cast<BoxCollider*>(AddComponentByName(object, "BoxCollider", nullptr))->SetSize(place.size);
            m_Objects.push_back(&object);
        }
    }

    ~EngineWorld()
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            DestroyGameObject(*object);
        }
    }

    EngineWorld(const EngineWorld&) = delete;
    EngineWorld& operator=(const EngineWorld&) = delete;

    Timed Run() const
    {
        IRaycast& raycast = *GetIPhysXRaycast();
        Timed timed;
        double start = ThreadSeconds();
        for (const Ray& ray : GetWorkload().rays)
        {
            RaycastHit hit;
            timed.nearestHits += raycast.Raycast(ray, kRayLength, kMask, hit) ? 1 : 0;
        }
        timed.nearest = ThreadSeconds() - start;
        dynamic_array<RaycastHit> hits(kMemTempAlloc);
        start = ThreadSeconds();
        for (const Ray& ray : GetWorkload().rays)
        {
            hits.clear_dont_free();
            timed.allHits += raycast.RaycastAll(ray, kMask, hits, kRayLength).size();
        }
        timed.all = ThreadSeconds() - start;
        return timed;
    }

private:
    std::vector<Vorla::GameObject*> m_Objects;
};

bool InMask(const btCollisionObject* object)
{
    return ((kMask >> object->getUserIndex()) & 1u) != 0;
}

// Whether the segment enters the object's box after its start (the slab test).
bool EntersBox(const btVector3& from, const btVector3& to, const btCollisionObject* object)
{
    const btVector3 centre = object->getWorldTransform().getOrigin();
    const btVector3 half = static_cast<const btBoxShape*>(object->getCollisionShape())->getHalfExtentsWithMargin();
    const btVector3 delta = to - from;
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar leave = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i)
    {
        if (delta[i] == 0)
        {
            if (from[i] < centre[i] - half[i] || from[i] > centre[i] + half[i])
            {
                return false;
            }
            continue;
        }
        btScalar a = (centre[i] - half[i] - from[i]) / delta[i];
        btScalar b = (centre[i] + half[i] - from[i]) / delta[i];
        if (a > b)
        {
            std::swap(a, b);
        }
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    return enter > 0 && enter <= leave && enter <= 1;
}

struct MaskedClosest final : btCollisionWorld::ClosestRayResultCallback
{
    using ClosestRayResultCallback::ClosestRayResultCallback;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (!EntersBox(m_rayFromWorld, m_rayToWorld, result.m_collisionObject))
        {
            return m_closestHitFraction;
        }
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return InMask(static_cast<const btCollisionObject*>(proxy->m_clientObject)) &&
               ClosestRayResultCallback::needsCollision(proxy);
    }
};

struct MaskedAll final : btCollisionWorld::AllHitsRayResultCallback
{
    using AllHitsRayResultCallback::AllHitsRayResultCallback;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (!EntersBox(m_rayFromWorld, m_rayToWorld, result.m_collisionObject))
        {
            return m_closestHitFraction;
        }
        return AllHitsRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return InMask(static_cast<const btCollisionObject*>(proxy->m_clientObject)) &&
               AllHitsRayResultCallback::needsCollision(proxy);
    }
};

class RawWorld
{
public:
    RawWorld()
        : m_Dispatcher(&m_Configuration)
        , m_World(&m_Dispatcher, &m_Broadphase, &m_Configuration)
    {
        for (const Place& place : GetWorkload().boxes)
        {
            auto shape =
                std::make_unique<btBoxShape>(btVector3(place.size.x * 0.5f, place.size.y * 0.5f, place.size.z * 0.5f));
            shape->setMargin(0.0f);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                                  btVector3(place.position.x, place.position.y, place.position.z)));
            object->setUserIndex(place.layer);
            m_World.addCollisionObject(object.get());
            m_Shapes.push_back(std::move(shape));
            m_Objects.push_back(std::move(object));
        }
        // No updateAabbs pass: it would widen every box by the contact threshold and re-insert each
        // into the full tree, a second, better-placed tree the kit's static actors never get (each
        // goes in once, at its exact box, in creation order, as here).
    }

    ~RawWorld()
    {
        for (auto& object : m_Objects)
        {
            m_World.removeCollisionObject(object.get());
        }
    }

    RawWorld(const RawWorld&) = delete;
    RawWorld& operator=(const RawWorld&) = delete;

    Timed Run()
    {
        Timed timed;
        double start = ThreadSeconds();
        for (const Ray& ray : GetWorkload().rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            MaskedClosest callback(from, to);
            m_World.rayTest(from, to, callback);
            timed.nearestHits += callback.hasHit() ? 1 : 0;
        }
        timed.nearest = ThreadSeconds() - start;
        start = ThreadSeconds();
        for (const Ray& ray : GetWorkload().rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            MaskedAll callback(from, to);
            m_World.rayTest(from, to, callback);
            timed.allHits += size_t(callback.m_collisionObjects.size());
        }
        timed.all = ThreadSeconds() - start;
        return timed;
    }

private:
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btCollisionWorld m_World;
    std::vector<std::unique_ptr<btBoxShape>> m_Shapes;
    std::vector<std::unique_ptr<btCollisionObject>> m_Objects;
};

void BM_PhysicsRaycast(benchmark::State& state)
{
    StartEngine();
    EngineWorld engineWorld;
    RawWorld rawWorld;
    Timed engine;
    Timed raw;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            const bool engineTurn = (half == 0) == (round % 2 == 0);
            const Timed t = engineTurn ? engineWorld.Run() : rawWorld.Run();
            Timed& sum = engineTurn ? engine : raw;
            sum.nearest += t.nearest;
            sum.all += t.all;
            sum.nearestHits = t.nearestHits;
            sum.allHits = t.allHits;
        }
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_nearest_ms"] = 1e3 * engine.nearest / rounds;
    state.counters["raw_nearest_ms"] = 1e3 * raw.nearest / rounds;
    state.counters["nearest_ratio"] = engine.nearest / raw.nearest;
    state.counters["engine_all_ms"] = 1e3 * engine.all / rounds;
    state.counters["raw_all_ms"] = 1e3 * raw.all / rounds;
    state.counters["all_ratio"] = engine.all / raw.all;
    state.counters["engine_hits"] = double(engine.nearestHits);
    state.counters["raw_hits"] = double(raw.nearestHits);
    state.counters["engine_all_hits"] = double(engine.allHits);
    state.counters["raw_all_hits"] = double(raw.allHits);
    // Zero when both sides answer alike; the hit counters above show only three figures.
    state.counters["hit_difference"] = std::fabs(double(engine.nearestHits) - double(raw.nearestHits)) +
                                       std::fabs(double(engine.allHits) - double(raw.allHits));
}
} // namespace

BENCHMARK(BM_PhysicsRaycast)->Unit(benchmark::kMillisecond)->Iterations(6);

BENCHMARK_MAIN();
