// Level::Clone of a level of 500 objects of mixed kinds (a write through the level file, a read with
// the level's checks and the sweep of auxiliary objects), against pugixml parsing and printing the
// same document text alone, in the same run. Each copy is dropped as the game drops a level, its
// objects' event handlers removed outside the time. Both run on the player's heap settings, set up in
// the player's order, and every repetition of either starts from the same managed heap: the levels
// it made are dropped when it ends and the heap is collected before it starts, so neither side's
// figures depend on which repetitions ran before (kept, each level's critters stayed on the
// session's flick event, which then grew by a level's handlers a repetition and kept every earlier
// level alive for the collector to mark). The collector's marking belongs to the clone's time: it
// marks on as many threads as the process has cores, so pinned to one it marks on the clone's own.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Allocator/HugePageHeap.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
using namespace Game;

constexpr int32_t kObjects = 500;

template <class K>
LevelObject* Make()
{
    return NewLevelObject(Managed::ClassOf<K>());
}

Level* MixedLevel()
{
    Level* level = Level::New();
    for (int32_t i = 0; i < kObjects; ++i)
    {
        LevelObject* object = nullptr;
        switch (i % 6)
        {
            case 0:
                object = Make<LevelSolidObject>();
                break;
            case 1:
                object = Make<Critter>();
                break;
            case 2:
                object = Make<Spikes>();
                break;
            case 3:
                object = Make<Button>();
                break;
            case 4:
                object = Make<Spring>();
                break;
            default:
                object = Make<InfoPoint>();
                break;
        }
        object->UniqueID = i + 1;
        object->TextureID = i % 64;
        object->set_BoundingRectangle(RectXNA(0, 0, 64, 32));
        object->set_Position(VorlaEngine::Vector2(float(i % 80) * 16.0f, float(i / 80) * 16.0f + 0.5f));
        level->ListAllObjects->Add(object);
    }
    return level;
}

// A dropped level leaves the session's events as the game drops a level; kept, its critters' flick
// handlers would pile up and each later level would pay for every earlier one's.
void Drop(Level* level)
{
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        UnsubscribeByKind((*level->ListAllObjects)[i]);
    }
}

// The level being copied stays on the session's events while it is copied, as the level in play does.
void BM_LevelClone(benchmark::State& state)
{
    Managed::CollectGarbage();
    Level* level = MixedLevel();
    for (auto _ : state)
    {
        Level* copy = level->Clone();
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        Drop(copy);
        state.ResumeTiming();
    }
    Drop(level);
}

BENCHMARK(BM_LevelClone)->Unit(benchmark::kMicrosecond);

void BM_PugixmlParsesAndPrintsTheLevel(benchmark::State& state)
{
    Managed::CollectGarbage();
    Level* level = MixedLevel();
    const std::string text = level->WriteText();
    Drop(level);
    for (auto _ : state)
    {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size());
        std::ostringstream out;
        document.save(out, "  ");
        benchmark::DoNotOptimize(out.str());
    }
}

BENCHMARK(BM_PugixmlParsesAndPrintsTheLevel)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Managed::InitializeRuntime();
    // The objects draw their tie-breaks and ids from the engine's generator.
    RegisterAllInternalCalls();
    // The player's heap, reserved as the player does once its engine has started: freed document
    // pages stay for the next document instead of going back to the system and faulting in again.
    ReserveHugePageHeap();
    try
    {
        Level* level = MixedLevel();
        Drop(level->Clone());
        Drop(level);
    }
    catch (const Managed::ManagedException& e)
    {
        std::fprintf(stderr, "%s\n", Managed::GetExceptionMessage(e.GetObject()).c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
