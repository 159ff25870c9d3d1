// One 0.1 s frame of 30 moving bodies in a level of 400 blocks, spikes, springs, drums and elevators,
// against the same body-object pairs tested with a plain rectangle-overlap loop and no contact
// handling, in the same run.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// A multiple of five, so Build makes 80 objects of each of its five kinds.
constexpr int32_t kObjects = 400;
constexpr int32_t kBodies = 30;
// The cut a 0.1 s frame is run in.
constexpr float kSteps[] = {0.016f, 0.016f, 0.016f, 0.016f, 0.016f, 0.016f, 0.004f};

template <class K>
LevelObject* Make()
{
    return NewLevelObject(Managed::ClassOf<K>());
}

struct Scene
{
    Level* level;
    std::vector<PhysObject*> bodies;
    std::vector<Vector2> starts;
};

Scene Build()
{
    Scene scene{Level::New(), {}, {}};
    for (int32_t i = 0; i < kObjects; ++i)
    {
        LevelObject* object = nullptr;
        // The grid has 20 columns and the kinds repeat every five objects, so each column holds a
        // single kind: columns 0, 5, 10 and 15 are all LevelSolidObject.
        switch (i % 5)
        {
            case 0:
                object = Make<LevelSolidObject>();
                break;
            case 1:
                object = Make<Spikes>();
                break;
            case 2:
                object = Make<Spring>();
                break;
            case 3:
                object = Make<Oildrum>();
                break;
            default:
                object = Make<Elevator>();
                break;
        }
        object->UniqueID = i + 1;
        object->IsSolidObject = true;
        object->BoundingRect = Rect(0, 0, 48, 24);
        // Cells are 64 by 36 for rectangles of 48 by 24, which leaves gaps of 16 and 12. Object 47
        // is in column 7, row 2, at (480, 112).
        object->set_Position(Vector2(32.0f + float(i % 20) * 64.0f, 40.0f + float(i / 20) * 36.0f));
        scene.level->ListAllObjects->Add(object);
    }
    for (int32_t i = 0; i < kBodies; ++i)
    {
        Critter* body = Critter::New();
        body->BoundingRect = Rect(0, 0, 32, 32);
        // Continues after the objects' IDs 1 to 400, so bodies get 401 to 430 and no ID repeats.
        body->UniqueID = kObjects + i + 1;
        body->IsDecoyCritter = true;
        // Bodies that share a starting height are seven apart, 287 units in x, so their 32-wide
        // rectangles start well clear of each other.
        scene.starts.emplace_back(20.0f + float(i) * 41.0f, 10.0f + float(i % 7) * 90.0f);
        scene.bodies.push_back(body);
    }
    return scene;
}

// Gives each iteration the same start, since a frame changes positions, velocities and collision
// lists. Horizontal velocity cycles through -60, 0 and 60. Both benchmarks call it inside the
// timed loop, so its cost is in both results.
void Reset(Scene& scene)
{
    for (size_t i = 0; i < scene.bodies.size(); ++i)
    {
        scene.bodies[i]->set_Position(scene.starts[i]);
        scene.bodies[i]->Velocity = Vector2(float(i % 3) * 60.0f - 60.0f, 200.0f);
        scene.bodies[i]->CustomCollisionList->Clear();
    }
}

void BM_BodyFrame(benchmark::State& state)
{
    Scene scene = Build();
    for (auto _ : state)
    {
        Reset(scene);
        // A body runs all seven steps before the next one starts, 210 updates per iteration. The
        // bodies are not in ListAllObjects.
        for (PhysObject* body : scene.bodies)
            for (float step : kSteps)
                body->Update(scene.level, step);
        benchmark::DoNotOptimize(scene.bodies[0]->Velocity);
    }
}

BENCHMARK(BM_BodyFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainOverlapLoop(benchmark::State& state)
{
    Scene scene = Build();
    Managed::List<LevelObject*>* all = scene.level->ListAllObjects;
    for (auto _ : state)
    {
        Reset(scene);
        int32_t contacts = 0;
        for (PhysObject* body : scene.bodies)
        {
            for (float step : kSteps)
            {
                // Velocity changes before position, so the new speed already counts in this step's
                // move.
                body->Velocity.y += body->Gravity * step;
                body->set_Position(
                    Vector2(body->position.x + body->Velocity.x * step, body->position.y + body->Velocity.y * step));
                // Every object is tested with no early exit: 30 bodies, 7 steps and 400 objects
                // make 84,000 tests per iteration.
                for (int32_t j = 0; j < all->Count(); ++j)
                    contacts +=
                        Extensions::MyExtensions::Intersects(body->BoundingRect, (*all)[j]->BoundingRect) ? 1 : 0;
            }
        }
        // Using the count keeps the compiler from dropping the overlap tests.
        benchmark::DoNotOptimize(contacts);
    }
}

BENCHMARK(BM_PlainOverlapLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The scenes are made of managed objects, so the runtime and the internal calls are set up
    // before any benchmark runs.
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
