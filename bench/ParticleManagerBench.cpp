// One ParticleManager::Update of the game's particle system with 2048 live particles, 25 % of them
// solid, over a level of 200 solid blocks spread over the quadtree, against the same 2048 particles
// all non-solid, in the same run. Frames are 1/60 s on a stepped clock.
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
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

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// The size of the single burst. With a solid chance of 25 in 100, about 512 of these are expected
// to be solid.
constexpr int32_t kParticles = 2048;
constexpr int32_t kBlocks = 200;

// Runs on across benchmarks and is not set back to zero; StartClock resets the time manager to the
// current value instead.
double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

// The engine starts once, through the static, while the clock is reset on every call. The library
// may call a benchmark function several times to settle its iteration count, so the second part
// has to be repeatable.
void StartClock()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        // The time manager must be in its slot before the GetTimeManager calls below.
        SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        return true;
    }();
    (void)started;
    // Far above the 1/60 s frame, so the cap does not shorten a step.
    GetTimeManager()->SetMaximumDeltaTime(10.0f);
    GetTimeManager()->SetClock(&SteppedClock, nullptr);
    GetTimeManager()->ResetTime(true);
    GetTimeManager()->UpdateTime();
}

// A level of 200 blocks on a 20 x 10 grid over the screen, its quadtree, and one emitter whose one
// burst leaves 2048 slow particles spread over the screen.
ParticleManager* Build(bool solid)
{
    // The areas, the level, the quadtree and the manager are statics of the game, so each call
    // replaces what the previous Build left there.
    MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
    MKMain::GameState = GameState::Ingame;
    Level* level = Level::New();
    // Reaches to 100000 on both axes, far past the 1280 x 720 screen, so slow particles drifting
    // off it are still in bounds.
    level->rectOutOfBounds = Rect(-100000, -100000, 200000, 200000);
    for (int32_t i = 0; i < kBlocks; ++i)
    {
        LevelObject* block = LevelObject::New();
        // The column is i % 20 and the row i / 20. Block 25 is column 5, row 1, at (336, 92); the
        // last, 199, is at (1232, 668) and still ends inside the screen.
        block->BoundingRect = Rect(16.0f + float(i % 20) * 64.0f, 20.0f + float(i / 20) * 72.0f, 32, 16);
        block->Kind = LevelObjectKind::LevelSolidObject;
        block->CollisionRules = CollisionRules::Solid;
        block->IsSolidObject = true;
        level->ListAllObjects->Add(block);
    }
    MKIngame::LevelCurrent = level;
    MKIngame::Quadtree = Quadtree::New();
    ParticleManager* manager = ParticleManager::New();
    MKMain::ParticleManager = manager;
    manager->Activate(level);
    manager->RefreshGlobalParticleList();

    ParticleEmitter* emitter = manager->NewEmitter();
    emitter->aName = Managed::NewString("Bench");
    emitter->ePosition = Vector2(640, 360);
    emitter->pSpawnType = ParticleSpawnType::Rect;
    emitter->pSpawnRectX = 1280;
    emitter->pSpawnRectY = 720;
    emitter->ParticlesPerEmission = kParticles;
    emitter->MaxEmissions = kParticles;
    emitter->EmitterLifespanSeconds = 1e9f;
    emitter->eEmissionConeDegrees = 360;
    emitter->pVelocity = 20.0f;
    // At 1/60 s a frame, 1e9 s is about 6e10 frames, so no particle expires during a run and the
    // live count holds.
    emitter->pLifespanSeconds = 1e9f;
    emitter->pCustomBoundingRect = Rect(0, 0, 4, 4);
    // The one setting that differs between the two benchmarks. The chance below is set in both and
    // matters only when this is true.
    emitter->pIsSolid = solid;
    emitter->pSolidChance = 25;
    emitter->pBounceAmount = 1.0f;
    emitter->pImpactType = ParticleImpactType::None;
    // One frame is stepped here so that the burst is emitted before timing starts; the timed
    // frames then update particles that already exist.
    g_Seconds += 1.0 / 60.0;
    GetTimeManager()->UpdateTime();
    manager->Update();
    return manager;
}

void Run(benchmark::State& state, bool solid)
{
    StartClock();
    ParticleManager* manager = Build(solid);
    for (auto _ : state)
    {
        // The order matters: the clock moves, UpdateTime turns that into a frame step, and Update
        // consumes it. Without the first two, the particles would be updated with no time passing.
        g_Seconds += 1.0 / 60.0;
        GetTimeManager()->UpdateTime();
        manager->Update();
    }
    // Read after the loop, to show that both variants carried the same load.
    state.counters["live"] = double(ParticleManager::TotalParticlesActive);
}

void BM_ParticleFrameQuarterSolid(benchmark::State& state)
{
    Run(state, true);
}

BENCHMARK(BM_ParticleFrameQuarterSolid)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrameNoneSolid(benchmark::State& state)
{
    Run(state, false);
}

BENCHMARK(BM_ParticleFrameNoneSolid)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The managed runtime comes first because Build creates managed objects and strings. The
    // engine classes are started later, by the first StartClock.
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
