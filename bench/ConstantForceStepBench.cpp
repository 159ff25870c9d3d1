// 1,000 bodies with a BoxCollider and a ConstantForce (a force and a relative torque) in a 40 x 25
// grid above a ground box, 200 fixed steps of 0.02 s: the fixed-behaviour list, then the manager's
// fixed step with its write-back; against the same boxes as raw Bullet where a loop calls
// applyCentralForce and applyTorque (the relative torque turned into the world) on each btRigidBody
// before stepSimulation(0.02, 0) and copies the active poses out. Both run alternately in one
// process, wall-clock (the kit's step runs on a worker). Aim: within 1.15x. Counters: the times, the
// ratio and the cost per body of the engine's force calls (the fixed-behaviour list alone).
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Physics3D/Components/ConstantForce.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace
{
using namespace Physics3DBench;

constexpr int kSteps = 200;
const Vector3f kForce(0.0f, 12.0f, 0.5f);
const Vector3f kRelativeTorque(0.0f, 0.2f, 0.0f);

std::vector<Vector3f> LiftedPlaces()
{
    std::vector<Vector3f> places = GridPlaces(0);
    for (Vector3f& p : places)
    {
        p.y += 2.0f;
    }
    return places;
}

void BM_ConstantForceStep(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    const std::vector<Vector3f> places = LiftedPlaces();
    double engine = 0.0;
    double forces = 0.0;
    double raw = 0.0;
    std::vector<btTransform> poses;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            if ((half == 0) == (round % 2 == 0))
            {
                EngineScene scene(places);
                ConstantForce::Settings settings;
                settings.force = kForce;
                settings.relativeTorque = kRelativeTorque;
                for (Rigidbody* body : scene.Bodies())
                {
                    auto* push = static_cast<ConstantForce*>(
                        AddComponentByName(*body->GetGameObjectPtr(), "ConstantForce", nullptr));
                    push->SetSettings(settings);
                }
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    const double listStart = Seconds();
                    GetFixedBehaviourManager().Update();
                    forces += Seconds() - listStart;
                    manager.FixedStep(kStep);
                }
                engine += Seconds() - start;
            }
            else
            {
                RawScene scene(places);
                const double start = Seconds();
                const btVector3 force(kForce.x, kForce.y, kForce.z);
                const btVector3 torque(kRelativeTorque.x, kRelativeTorque.y, kRelativeTorque.z);
                for (int step = 0; step < kSteps; ++step)
                {
                    for (btRigidBody* body : scene.Bodies())
                    {
                        body->activate(true);
                        body->applyCentralForce(force);
                        body->applyTorque(body->getWorldTransform().getBasis() * torque);
                    }
                    scene.Step(poses);
                }
                raw += Seconds() - start;
            }
        }
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_ms"] = 1e3 * engine / rounds;
    state.counters["raw_ms"] = 1e3 * raw / rounds;
    state.counters["ratio"] = engine / raw;
    state.counters["force_calls_ns_per_body"] = forces / rounds / (double(kSteps) * double(places.size())) * 1e9;
}
} // namespace

BENCHMARK(BM_ConstantForceStep)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
