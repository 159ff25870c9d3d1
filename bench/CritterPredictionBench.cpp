// One flick prediction of a critter (72 frames of its invisible copy at 60 frames per second) in a
// level of 400 objects, against 72 ordinary frames of the same critter in the same level, in the
// same run.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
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

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

constexpr int32_t kObjects = 400;
// The ordinary run has to cover as many frames as one prediction, or the two times do not compare.
constexpr int32_t kFrames = 72;

double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

// The clock moves before UpdateTime reads it, which yields a frame delta of 1/60 s.
void NextFrame()
{
    g_Seconds += 1.0 / 60.0;
    GetTimeManager()->UpdateTime();
}

// Both benchmarks call this, and the library may enter each several times; the function-local
// static lets the setup run once. The time manager must be created before it is configured, and
// gets the stepped clock before its reset. The closing NextFrame leaves a delta of 1/60 s, which
// then stays put, as neither benchmark advances the clock.
void StartEngine()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();
        NextFrame();
        return true;
    }();
    (void)started;
}

template <class K>
LevelObject* Make()
{
    return NewLevelObject(Managed::ClassOf<K>());
}

// 400 blocks, springs, drums and stop blocks on a grid below the critter's arc.
Level* Build()
{
    MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    MKMain::GameState = GameState::Ingame;
    Level* level = Level::New();
    for (int32_t i = 0; i < kObjects; ++i)
    {
        LevelObject* object = nullptr;
        // Gives 100 objects of each kind. As 20 columns divide evenly by 4, each column holds a
        // single kind.
        switch (i % 4)
        {
            case 0:
                object = Make<LevelSolidObject>();
                break;
            case 1:
                object = Make<Spring>();
                break;
            case 2:
                object = Make<Oildrum>();
                break;
            default:
                object = Make<StopBlock>();
                break;
        }
        object->UniqueID = i + 1;
        object->IsSolidObject = true;
        object->BoundingRect = Rect(0, 0, 48, 24);
        // Columns are 64 apart and rows 36, which leaves gaps around the 48 x 24 boxes. Object 45
        // is in row 2, column 5, at (352, 1272).
        object->set_Position(Vector2(32.0f + float(i % 20) * 64.0f, 1200.0f + float(i / 20) * 36.0f));
        level->ListAllObjects->Add(object);
    }
    MKIngame::LevelCurrent = level;
    return level;
}

Critter* Thrown(Level* level)
{
    Critter* critter = Critter::New(Rect(0, 0, 32, 32), 30);
    // The ID follows the grid's 1 to 400, so it stays unique in the level.
    critter->UniqueID = kObjects + 1;
    level->ListAllObjects->Add(critter);
    return critter;
}

// Restores the state an iteration may have changed, so each one starts from the same throw. y
// grows downwards, so -400 sends the critter up.
void Throw(Critter* critter)
{
    critter->set_Position(Vector2(200, 300));
    critter->Velocity = Vector2(300, -400);
    critter->isGrounded = false;
    critter->CountdownToDeath = Critter::kNoCountdown;
}

void BM_FlickPrediction(benchmark::State& state)
{
    StartEngine();
    Level* level = Build();
    Critter* critter = Thrown(level);
    for (auto _ : state)
    {
        Throw(critter);
        // The flick and the Update after it are timed together, along with the small reset in
        // Throw.
        critter->WasFlicked(critter, 0);
        critter->Update(level);
        benchmark::DoNotOptimize(critter->CountdownToDeath);
    }
}

BENCHMARK(BM_FlickPrediction)->Unit(benchmark::kMicrosecond);

void BM_OrdinaryFrames(benchmark::State& state)
{
    StartEngine();
    Level* level = Build();
    Critter* critter = Thrown(level);
    // This is static and outlives a benchmark, so a critter left there by the flick runs would
    // carry over into these frames.
    Critter::CritterLastFlicked = nullptr;
    for (auto _ : state)
    {
        Throw(critter);
        // The critter is not reset between frames, so each Update continues from the last.
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            critter->Update(level);
        }
        benchmark::DoNotOptimize(critter->Velocity);
    }
}

BENCHMARK(BM_OrdinaryFrames)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Must precede the benchmarks, which create managed objects as soon as they build a level.
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
