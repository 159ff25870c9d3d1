// One frame of the fire, explosion and decal managers (40 fires on oil, 10 growing explosions, 500
// decals) in a level of 400 objects (360 blocks, 40 moving bodies), against the same frame's object
// updates alone (the bodies' steps), in the same run.
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Time/TimeManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// Times one simulated frame in two ways over the same level: the effect managers in one benchmark,
// the bodies' updates in the other. Each iteration first puts bodies and explosions back to fixed
// values and moves a hand-driven clock by one frame, so the iterations start alike. The managers
// keep their contents in statics, so Build clears them before filling them again for the next
// benchmark. The time manager has to be created and given this clock in main before any benchmark
// runs.
constexpr int32_t kBlocks = 360;
constexpr int32_t kBodies = 40;
constexpr int32_t kFires = 40;
constexpr int32_t kExplosions = 10;
constexpr int32_t kDecals = 500;
constexpr double kFrame = 1.0 / 60.0;

// Only NextFrame advances this, so simulated time doesn't depend on how long an iteration really
// takes.
double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

void NextFrame()
{
    // The clock moves before UpdateTime reads it; the other way round, each update would see the
    // previous frame's time.
    g_Seconds += kFrame;
    GetTimeManager()->UpdateTime();
}

struct Scene
{
    Level* level = nullptr;
    std::vector<PhysObject*> bodies;
    // Runs parallel to bodies: entry i is the place Reset returns body i to.
    std::vector<Vector2> starts;
    std::vector<Explosion*> explosions;
};

Scene Build()
{
    Scene scene;
    scene.level = Level::New();
    MKIngame::LevelCurrent = scene.level;
    ExplosionManager::Clear(scene.level);
    FireManager::Clear();
    DecalManager::Clear();
    for (int32_t i = 0; i < kBlocks; ++i)
    {
        LevelObject* block = NewLevelObject(Managed::ClassOf<LevelSolidObject>());
        block->BoundingRect = Rect(0, 0, 48, 24);
        // 18 rows of 20 blocks, the last at x = 32 + 19 * 64 = 1248 and y = 40 + 17 * 36 = 652.
        block->set_Position(Vector2(32.0f + float(i % 20) * 64.0f, 40.0f + float(i / 20) * 36.0f));
        scene.level->ListAllObjects->Add(block);
    }
    for (int32_t i = 0; i < kBodies; ++i)
    {
        PhysObject* body = PhysObject::New();
        body->BoundingRect = Rect(0, 0, 32, 32);
        body->IsPhysical = true;
        scene.starts.emplace_back(20.0f + float(i) * 31.0f, 10.0f + float(i % 7) * 90.0f);
        scene.level->ListAllObjects->Add(body);
        scene.bodies.push_back(body);
    }
    // Oil under every fire, the rest blood and scorch marks spread over the screen.
    for (int32_t i = 0; i < kDecals; ++i)
    {
        const Vector2 at(float(i % 25) * 51.0f + 8.0f, float(i / 25) * 36.0f + 4.0f);
        // The first 40 are oil, and the other 460 alternate, 230 of blood and 230 of scorch marks.
        const DecalType type = i < kFires ? DecalType::Oil : (i % 2 == 0 ? DecalType::Blood : DecalType::Explosion);
        // Placed directly: the blood-impact effect is not part of what is measured.
        Decal::New(at, nullptr, type);
        ++DecalManager::TotalDecals;
    }
    for (int32_t i = 0; i < kFires; ++i)
    {
        // Relies on the first 40 entries of the list being the oil decals, which is why those are
        // made first, after the list was cleared.
        Decal* oil = (*DecalManager::Decals)[i];
        Fire* fire = Fire::New(scene.level, oil->Position);
        fire->Scale = 1.0f;
        // Reset doesn't bring fires back, so the ones made here have to last through all
        // iterations.
        fire->Permanent = true;
        fire->decal = oil;
        // Fire and decal point at each other, so both links have to be set together.
        oil->Fire = fire;
    }
    for (int32_t i = 0; i < kExplosions; ++i)
    {
        scene.explosions.push_back(Explosion::New(Vector2(100.0f + float(i) * 120.0f, 500.0f), 160.0f));
    }
    return scene;
}

void Reset(Scene& scene)
{
    for (size_t i = 0; i < scene.bodies.size(); ++i)
    {
        scene.bodies[i]->set_Position(scene.starts[i]);
        // Sideways speed cycles through -60, 0 and 60, with the same 200 in y for every body.
        scene.bodies[i]->Velocity = Vector2(float(i % 3) * 60.0f - 60.0f, 200.0f);
    }
    // The explosions stay halfway grown, so every frame is a growth frame.
    Managed::List<Explosion*>* list = ExplosionManager::get_Explosions();
    // Emptied before refilling, so an explosion still listed from the last frame isn't entered
    // twice and one that was removed comes back.
    list->Clear();
    for (Explosion* e : scene.explosions)
    {
        e->Radius = 80.0f;
        e->ScheduleRemoval = false;
        list->Add(e);
    }
    // Flashes left by earlier iterations would otherwise add up and make later frames dearer.
    ExplosionManager::get_Flashes()->Clear();
}

void UpdateObjects(Scene& scene)
{
    for (PhysObject* body : scene.bodies)
    {
        body->Update(scene.level);
    }
}

// Reset and NextFrame are timed in both benchmarks, so their cost is part of both figures.
void BM_EffectManagersFrame(benchmark::State& state)
{
    Scene scene = Build();
    for (auto _ : state)
    {
        Reset(scene);
        NextFrame();
        FireManager::UpdateFires();
        ExplosionManager::Update();
        // Removal comes after both updates, so what they schedule in this frame is handled within
        // the same iteration.
        FireManager::RemoveScheduled();
        DecalManager::RemoveScheduled();
        benchmark::DoNotOptimize(FireManager::Fires->Count());
    }
}

BENCHMARK(BM_EffectManagersFrame)->Unit(benchmark::kMicrosecond);

void BM_ObjectUpdatesAlone(benchmark::State& state)
{
    Scene scene = Build();
    for (auto _ : state)
    {
        Reset(scene);
        NextFrame();
        UpdateObjects(scene);
        benchmark::DoNotOptimize(scene.bodies[0]->Velocity);
    }
}

BENCHMARK(BM_ObjectUpdatesAlone)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    RunInitCallbacks();
    StartEngineClasses();
    ResolveManagerClassIDs();
    SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
    // The limit of 1 second is far above the 1/60 step, so the step isn't cut short.
    GetTimeManager()->SetMaximumDeltaTime(1.0f);
    // The clock is swapped before ResetTime and the first UpdateTime, so time starts from the
    // stepped 0 and the first frame sees no jump from real time.
    GetTimeManager()->SetClock(&SteppedClock, nullptr);
    GetTimeManager()->ResetTime(true);
    GetTimeManager()->UpdateTime();
    MKMain::GT = 1.0f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
