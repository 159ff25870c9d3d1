// One play-session frame of a 400-object level with 30 critters walking on floors between walls:
// the whole MKIngame::Update against the same level's object updates called directly in a loop, and
// the same frame while the trajectory preview of 8 dots is shown, in the same run.
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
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

// Total the level is filled up to. Floors, critters, walls and the target make 10 + 30 + 2 + 1 =
// 43 objects, so the fill loop in Build adds 357 blocks. A value below 43 would add no blocks and
// still leave 43 objects.
constexpr int32_t kObjects = 400;
// Spread over ten floors by integer division, so keep it a multiple of 10: 35 would still place
// only 3 per floor.
constexpr int32_t kCritters = 30;

// Simulated time in seconds, shared by all benchmarks in the process. It is not reset between
// them, so the clock only moves forward.
double g_Seconds = 0.0;

// Stands in for a wall clock, so a frame's delta doesn't depend on how long the measured work
// takes.
double SteppedClock(void*)
{
    return g_Seconds;
}

// The clock moves before UpdateTime reads it; in the other order each frame would see the previous
// step.
void NextFrame()
{
    g_Seconds += 1.0 / 60.0;
    GetTimeManager()->UpdateTime();
}

// Every benchmark calls this, and the library may enter a benchmark function several times while
// it picks an iteration count. The function-local static runs the lambda on the first call only,
// so the managers are created once per process.
void StartEngine()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        // Ten seconds is 600 times the 1/60 step, so the cap cannot shorten a simulated frame.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        // Installed before ResetTime and the first UpdateTime, so that time starts from g_Seconds
        // and not from another clock.
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();
        NextFrame();
        NextFrame();
        return true;
    }();
    (void)started;
}

// K selects the managed class to create and has to be a level object type, since the result is
// cast without a check.
template <class K>
K* Place(Level* level, Rect r)
{
    auto* obj = static_cast<K*>(NewLevelObject(Managed::ClassOf<K>()));
    obj->BoundingRect = r;
    obj->set_Position(r.center());
    // Taken before Add, so ids start at 1 and follow list order: the object at index 0 has id 1.
    obj->UniqueID = level->ListAllObjects->Count() + 1;
    level->ListAllObjects->Add(obj);
    return obj;
}

Message* Hidden()
{
    Message* msg = Message::New();
    msg->Visible = false;
    return msg;
}

// Ten floors of three critters each, closed by walls; the rest of the 400 objects are solid blocks
// in rows above the floors.
MKIngame* Build()
{
    // Session and level state lives in statics, so each Build replaces what the preceding
    // benchmark left behind.
    MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    MKMain::GameState = GameState::Ingame;
    MKMain::GT = 1.0f;
    MKMain::isFocused = true;
    MKIngame* session = MKIngame::New();
    MKMain::MKIngame = session;
    // Each slot gets its own Message, so changing one does not show another. The two failure
    // messages are static members and the rest belong to the session.
    for (Message** msg :
         {&session->msgEverythingDied, &session->msgSpecialComplete, &session->msgResetLevel, &session->msgEndLevel,
          &session->msgReadMessage, &session->msgVictoryNext, &session->msgVictoryMenu, &session->msgVictoryIns,
          &session->msgSpecialRetry, &session->msgSpecialQuit, &MKIngame::msgFailureRestart, &MKIngame::msgFailureQuit})
    {
        *msg = Hidden();
    }
    Level* level = Level::New();
    level->Ruleset = reinterpret_cast<Managed::Object*>(Ruleset::New(RulesetType::Singleplayer));
    MKIngame::LevelCurrent = level;
    for (int32_t floor = 0; floor < 10; ++floor)
    {
        // A critter is 40 high and its slab starts at y + 40, so its feet touch the slab from the
        // start. Floor 0 has critters at 64 to 104 and the slab at 104 to 120; floor 9 ends at
        // 696, inside the 720 screen.
        const float y = 64.0f + float(floor) * 64.0f;
        Place<LevelSolidObject>(level, Rect(0, y + 40.0f, 1280, 16))->IsSolidObject = true;
        for (int32_t c = 0; c < kCritters / 10; ++c)
        {
            // Even floors place critters at x = 100, 250 and 400, odd floors at 740, 890 and 1040.
            Place<Critter>(level, Rect(float(floor % 2) * 640.0f + 100.0f + float(c) * 150.0f, y, 24, 40));
        }
    }
    Place<LevelSolidObject>(level, Rect(0, 0, 16, 720))->IsSolidObject = true;
    Place<LevelSolidObject>(level, Rect(1264, 0, 16, 720))->IsSolidObject = true;
    auto* target = Place<Target>(level, Rect(608, 328, 64, 64));
    level->TargetPlayer1 = target;
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Target*>*>(Managed::NewArray(Managed::ClassOf<Target>(), 2));
    (*MKIngame::TargetPlayer)[0] = target;
    // Runs until the list reaches kObjects, whatever was placed before. With 40 blocks of width
    // 32, a row spans the 1280 screen width; 357 blocks make eight full rows and one of 37. The
    // rows go upward from y = -400, so none overlaps the floors.
    for (int32_t k = 0; level->ListAllObjects->Count() < kObjects; ++k)
    {
        LevelObject* block =
            Place<LevelSolidObject>(level, Rect(float(k % 40) * 32.0f, -400.0f - float(k / 40) * 32.0f, 32, 32));
        block->IsSolidObject = true;
        block->CollisionRules = CollisionRules::Solid;
    }
    // Gives critters their own collision rules by Kind; every other object keeps the rules it
    // already has.
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        (*level->ListAllObjects)[k]->CollisionRules = (*level->ListAllObjects)[k]->Kind == LevelObjectKind::Critter
                                                          ? CollisionRules::Critter
                                                          : (*level->ListAllObjects)[k]->CollisionRules;
    }
    MKIngame::Quadtree = Quadtree::New();
    ParticleManager::InitializeClass();
    MKMain::ParticleManager = ParticleManager::New();
    MKMain::ParticleManager->Activate(level);
    // A few frames so the critters stand on their floors and walk.
    for (int32_t k = 0; k < 10; ++k)
    {
        // Same order as in the timed loops: the clock steps first, so Update sees a fresh 1/60
        // delta.
        NextFrame();
        session->Update();
    }
    return session;
}

void BM_SessionFrame(benchmark::State& state)
{
    StartEngine();
    MKIngame* session = Build();
    // Build is outside the timing. The level is not rebuilt between iterations, so each frame
    // continues from the state the last one left.
    for (auto _ : state)
    {
        NextFrame();
        session->Update();
        benchmark::DoNotOptimize(MKIngame::LevelCurrent->InternalTimer);
    }
    // Read after the run, so the figure shows the count at the end and not just the one Build
    // produced.
    state.counters["objects"] = double(MKIngame::LevelCurrent->ListAllObjects->Count());
}

BENCHMARK(BM_SessionFrame)->Unit(benchmark::kMicrosecond);

// Baseline for BM_SessionFrame: the same level and clock step, but only the objects' own Update
// methods, without the rest of the session's work.
void BM_ObjectUpdatesOnly(benchmark::State& state)
{
    StartEngine();
    Build();
    Level* level = MKIngame::LevelCurrent;
    // The Update declared on LevelObject, used as the key from which GetVirtualMethod finds the
    // override for each object's class.
    const Managed::Method* base = nullptr;
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        if (method->name == "Update")
        {
            base = method;
        }
    }
    for (auto _ : state)
    {
        NextFrame();
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        void* const args[] = {level};
        // The count is read again each round, so an object appended during an update is visited in
        // the same pass.
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            LevelObject* obj = (*objects)[i];
            const Managed::Method* method = Managed::GetVirtualMethod(obj, base);
            // A class without its own Update resolves back to base; such objects cost a lookup but
            // no call.
            if (method != base)
            {
                Managed::Object* exception = nullptr;
                Managed::Invoke(method, obj, args, 1, &exception);
            }
        }
        benchmark::DoNotOptimize(level->InternalTimer);
    }
}

BENCHMARK(BM_ObjectUpdatesOnly)->Unit(benchmark::kMicrosecond);

void BM_SessionFrameWithPreview(benchmark::State& state)
{
    StartEngine();
    MKIngame* session = Build();
    // Eight dots use indices 0 to 7, which is why the loop reads GhostPosition[7], the last one.
    MKIngame::GhostDots = 8;
    for (auto _ : state)
    {
        // The aim is set again before every Update, so each timed frame starts from the same input
        // whatever the last one changed. Clear keeps the list at one entry; without it the list
        // could grow with each iteration. These few writes are part of the measured time.
        session->TargetAimList[0]->Clear();
        session->TargetAimList[0]->Add(Vector2(0.5f, -0.6f));
        MKIngame::fArrowScale[0] = 0.8f;
        MKIngame::GhostVisible = true;
        NextFrame();
        session->Update();
        benchmark::DoNotOptimize(session->GhostPosition[7]);
    }
}

BENCHMARK(BM_SessionFrameWithPreview)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The runtime and its internal calls must be ready before any benchmark runs, because Build
    // creates managed objects.
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
