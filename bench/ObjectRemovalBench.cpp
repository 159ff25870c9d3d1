// The frame's removal pass over a level of 4,000 plain objects of which every tenth is marked for
// removal, against std::erase_if over a vector of the same objects with the same predicate (marked,
// or wholly inside an exit zone), in the same run. Rebuilding the lists is outside the timing.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <benchmark/benchmark.h>
#include <gc/gc_allocator.h>

#include <vector>

namespace
{
using namespace Game;
using Extensions::MyExtensions;
using VorlaEngine::Rect;

constexpr int32_t kObjects = 4000;
constexpr int32_t kEvery = 10;

// The objects live on the collector's heap, which does not scan native memory: a plain vector's
// buffer would leave them to be collected under the benchmark.
using ObjectList = std::vector<LevelObject*, traceable_allocator<LevelObject*>>;

ObjectList MakeObjects()
{
    MKIngame::BoundLeft = Rect(-576, 0, 512, 2048);
    MKIngame::BoundRight = Rect(1280 + 64, 0, 512, 2048);
    MKIngame::BoundDown = Rect(-64, 720 + 128, 1280 + 128, 1024);
    MKIngame::BoundUp = Rect(-1024, -1024, 1280 + 1024, 1024);
    ObjectList objects;
    for (int32_t k = 0; k < kObjects; ++k)
    {
        LevelObject* obj = NewLevelObject(Managed::ClassOf<LevelObject>());
        obj->BoundingRect = Rect(float(k % 40) * 30.0f, float(k / 40 % 20) * 30.0f, 24, 24);
        obj->UniqueID = k + 1;
        objects.push_back(obj);
    }
    return objects;
}

void Mark(const ObjectList& objects)
{
    for (int32_t k = 0; k < kObjects; ++k)
    {
        objects[k]->ScheduleRemoval = k % kEvery == kEvery / 2;
    }
}

bool Leaves(const LevelObject* obj)
{
    const Rect& box = obj->BoundingRect;
    return obj->ScheduleRemoval || MyExtensions::Contains2(MKIngame::BoundLeft, box) ||
           MyExtensions::Contains2(MKIngame::BoundRight, box) || MyExtensions::Contains2(MKIngame::BoundDown, box) ||
           MyExtensions::Contains2(MKIngame::BoundUp, box);
}

void BM_RemovalPass(benchmark::State& state)
{
    const ObjectList objects = MakeObjects();
    Level* level = Level::New();
    for (auto _ : state)
    {
        state.PauseTiming();
        Mark(objects);
        level->ListAllObjects->Clear();
        for (LevelObject* obj : objects)
        {
            level->ListAllObjects->Add(obj);
        }
        level->TotalObjects = kObjects;
        state.ResumeTiming();
        MKIngame::RemoveFinishedObjects(level);
        benchmark::DoNotOptimize(level->TotalObjects);
    }
}

BENCHMARK(BM_RemovalPass)->Unit(benchmark::kMicrosecond);

void BM_EraseIf(benchmark::State& state)
{
    const ObjectList objects = MakeObjects();
    ObjectList list;
    for (auto _ : state)
    {
        state.PauseTiming();
        Mark(objects);
        list = objects;
        state.ResumeTiming();
        std::erase_if(list, Leaves);
        benchmark::DoNotOptimize(list.data());
    }
}

BENCHMARK(BM_EraseIf)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    RunInitCallbacks();
    StartEngineClasses();
    ResolveManagerClassIDs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
