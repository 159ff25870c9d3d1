// Creating 2,000 box colliders under 200 bodies (ten children at depth 1 each, each child with its
// own BoxCollider) and then scaling the bodies' game objects by 1.5, against the same shapes made
// through raw Bullet: one btCompoundShape per body with ten btBoxShape children, added to a world,
// and on the scale change rebuilt from new boxes of the scaled size. The engine re-creates what the
// kit fixes at creation, so the aim is within 2x for each of the two. The engine's timed parts end
// with the work it leaves for the next step (PhysicsManager::ApplyPendingChanges), as the raw side
// builds and adds its compounds inside its own. Both sides run alternately in one process, timed in
// thread processor time. The floor counter is the engine adding a component with no physics
// (MeshFilter) to as many children of as many bodies without a Rigidbody: what adding any component
// costs before the collider's own work, which the raw side has no counterpart of. The physics ratio
// sets the creation beyond that floor (the shapes, the kit's compounds, the bodies' mass and their
// entry into the world) against the raw side's creation, which builds the same compounds and bodies
// and nothing else (its inertia is Bullet's estimate from each compound's box, where the engine sums
// the boxes' exact tensors); the 2x aim applies to it. The two sides run about as many instructions
// a collider, but the engine's path (general creation, collider, kit shape, Bullet box) is longer
// than the instruction cache holds, where the floor's loop and the raw loop fit: the physics ratio
// therefore rises with the machine's load, and only figures from one quiet run compare. Figures
// worth keeping come from the release preset.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
using namespace Physics3DBench;

constexpr int kBodies = 200;
constexpr int kChildren = 10;
constexpr float kScale = 1.5f;

Vector3f BodyPlace(int i)
{
    return Vector3f(-40.0f + 4.0f * float(i % 20), 2.0f, -20.0f + 4.0f * float(i / 20));
}

Vector3f ChildOffset(int j)
{
    return Vector3f(-1.0f + 0.25f * float(j), 0.5f * float(j % 3), 0.0f);
}

struct Timed
{
    double create = 0.0;
    double scale = 0.0;
    double floor = 0.0;
};

double RunComponentFloor()
{
    std::vector<Vorla::GameObject*> parents;
    std::vector<Vorla::GameObject*> children;
    for (int i = 0; i < kBodies; ++i)
    {
        Vorla::GameObject& parent = CreateGameObjectWithComponents("holder", "Transform", nullptr);
        static_cast<Transform*>(parent.GetTransform())->SetPosition(BodyPlace(i));
        parents.push_back(&parent);
        for (int j = 0; j < kChildren; ++j)
        {
            Vorla::GameObject& child = CreateGameObjectWithComponents("part", "Transform", nullptr);
            auto* transform = static_cast<Transform*>(child.GetTransform());
            transform->SetParent(static_cast<Transform*>(parent.GetTransform()), false);
            transform->SetLocalPosition(ChildOffset(j));
            children.push_back(&child);
        }
    }
    const double start = ThreadSeconds();
    for (Vorla::GameObject* child : children)
    {
        AddComponentByName(*child, "MeshFilter", nullptr);
    }
    const double seconds = ThreadSeconds() - start;
    for (Vorla::GameObject* parent : parents)
    {
        DestroyGameObject(*parent);
    }
    return seconds;
}

Timed RunEngine(PhysicsManager& manager)
{
    std::vector<Vorla::GameObject*> bodies;
    std::vector<Vorla::GameObject*> children;
    for (int i = 0; i < kBodies; ++i)
    {
        Vorla::GameObject& body = CreateGameObjectWithComponents("body", "Transform", nullptr);
        static_cast<Transform*>(body.GetTransform())->SetPosition(BodyPlace(i));
        AddComponentByName(body, "Rigidbody", nullptr);
        bodies.push_back(&body);
        for (int j = 0; j < kChildren; ++j)
        {
            Vorla::GameObject& child = CreateGameObjectWithComponents("part", "Transform", nullptr);
            auto* transform = static_cast<Transform*>(child.GetTransform());
            transform->SetParent(static_cast<Transform*>(body.GetTransform()), false);
            transform->SetLocalPosition(ChildOffset(j));
            children.push_back(&child);
        }
    }
    Timed timed;
    double start = ThreadSeconds();
    for (Vorla::GameObject* child : children)
    {
        AddComponentByName(*child, "BoxCollider", nullptr);
    }
    manager.ApplyPendingChanges();
    timed.create = ThreadSeconds() - start;
    start = ThreadSeconds();
    for (Vorla::GameObject* body : bodies)
    {
        static_cast<Transform*>(body->GetTransform())->SetLocalScale(Vector3f(kScale, kScale, kScale));
    }
    manager.ApplyPendingChanges();
    timed.scale = ThreadSeconds() - start;
    for (Vorla::GameObject* body : bodies)
    {
        DestroyGameObject(*body);
    }
    timed.floor = RunComponentFloor();
    return timed;
}

struct RawBody
{
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::unique_ptr<btRigidBody> body;
};

void BuildCompound(RawBody& raw, float scale)
{
    raw.compound = std::make_unique<btCompoundShape>();
    raw.boxes.clear();
    for (int j = 0; j < kChildren; ++j)
    {
        const Vector3f offset = ChildOffset(j) * scale;
        raw.boxes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f) * scale));
        raw.compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(offset.x, offset.y, offset.z)),
                                    raw.boxes.back().get());
    }
}

Timed RunRaw()
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    std::vector<RawBody> bodies(kBodies);
    Timed timed;
    double start = ThreadSeconds();
    for (int i = 0; i < kBodies; ++i)
    {
        RawBody& raw = bodies[size_t(i)];
        BuildCompound(raw, 1.0f);
        btVector3 inertia;
        raw.compound->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, raw.compound.get(), inertia);
        const Vector3f p = BodyPlace(i);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        raw.body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(raw.body.get());
    }
    timed.create = ThreadSeconds() - start;
    start = ThreadSeconds();
    for (RawBody& raw : bodies)
    {
        world.removeRigidBody(raw.body.get());
        BuildCompound(raw, kScale);
        btVector3 inertia;
        raw.compound->calculateLocalInertia(1.0f, inertia);
        raw.body->setCollisionShape(raw.compound.get());
        raw.body->setMassProps(1.0f, inertia);
        world.addRigidBody(raw.body.get());
    }
    timed.scale = ThreadSeconds() - start;
    for (RawBody& raw : bodies)
    {
        world.removeRigidBody(raw.body.get());
    }
    return timed;
}

void BM_ColliderCreate(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    Timed engine;
    Timed raw;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            const Timed t = (half == 0) == (round % 2 == 0) ? RunEngine(manager) : RunRaw();
            Timed& sum = (half == 0) == (round % 2 == 0) ? engine : raw;
            sum.create += t.create;
            sum.scale += t.scale;
            sum.floor += t.floor;
        }
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_create_ms"] = 1e3 * engine.create / rounds;
    state.counters["raw_create_ms"] = 1e3 * raw.create / rounds;
    state.counters["create_ratio"] = engine.create / raw.create;
    state.counters["engine_scale_ms"] = 1e3 * engine.scale / rounds;
    state.counters["raw_scale_ms"] = 1e3 * raw.scale / rounds;
    state.counters["scale_ratio"] = engine.scale / raw.scale;
    state.counters["engine_floor_ms"] = 1e3 * engine.floor / rounds;
    state.counters["floor_ratio"] = engine.floor / raw.create;
    state.counters["physics_ratio"] = (engine.create - engine.floor) / raw.create;
}
} // namespace

BENCHMARK(BM_ColliderCreate)->Unit(benchmark::kMillisecond)->Iterations(6);

BENCHMARK_MAIN();
