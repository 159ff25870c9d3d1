// The solid blocks' collider merge on the play fixture's scene: a 20 x 20 grid of blocks with gaps
// and mixed heights, as authored levels have them, merged by the consolidator (its scan, the blocks'
// colliders switched off and the merged boxes added), against instantiating the same 400 blocks
// through LevelObject2::InstantiateMobile, alternately in one process. The restarted scan the fast
// one is held to is timed alone on the same boxes, and the two scans' box lists must be identical.
// Aim: the merge within 1x of the instantiation.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/EdgeConsolidator.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Game::Scene::EdgeConsolidator;
using Game::Scene::LevelLoader;
using Game::Scene::LevelObject2;
using VorlaEngine::Bounds;
using VorlaEngine::GameObject;
using VorlaEngine::Object;

constexpr int32_t kSide = 20;

using SceneBench::Scene;

struct Shared : SceneBench::Booted
{
    std::vector<Game::LevelObject*> records;
    Managed::List<Game::LevelObject*>* keep = nullptr;
    std::vector<Bounds> boxes;
    bool ready = false;
};

Game::LevelObject* NewBlock(float x, float y, float w, float h)
{
    Game::LevelObject* record = Game::NewLevelObject(Managed::FindClassInAnyImage("Game", "LevelSolidObject"));
    record->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, w, h);
    record->set_Position(VorlaEngine::Vector2(x, y));
    return record;
}

// Everything made goes.
void Empty(Shared& shared)
{
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (int32_t i = container->get_childCount() - 1; i >= 0; --i)
    {
        Object::Destroy(container->GetChild(i)->get_gameObject());
    }
    LevelLoader::ListAllObjects->Clear();
    shared.scene->Frame();
}

void Build(Shared& shared)
{
    for (Game::LevelObject* record : shared.records)
    {
        LevelObject2::InstantiateMobile(record);
    }
}

Shared& Get()
{
    static Shared shared = []
    {
        Shared made;
        if (!SceneBench::BootWithEmptyLevel(made))
        {
            return made;
        }
        made.keep = Managed::NewList<Game::LevelObject*>();
        // Rows of 64 x 64 blocks with a gap in about one cell in eight, a 64 x 128 block standing
        // in about one in ten, in a shuffled order as levels are saved.
        std::mt19937 random(400);
        std::vector<bool> taken(size_t(kSide * kSide), false);
        for (int32_t row = 0; row < kSide; ++row)
        {
            for (int32_t column = 0; column < kSide; ++column)
            {
                if (taken[size_t(row * kSide + column)] || random() % 8 == 0)
                {
                    continue;
                }
                const bool tall = row + 1 < kSide && random() % 10 == 0;
                float h = 64.0f;
                if (tall)
                {
                    h = 128.0f;
                    taken[size_t((row + 1) * kSide + column)] = true;
                }
                Game::LevelObject* record =
                    NewBlock(float(column) * 64.0f + 32.0f, float(row) * 64.0f + h * 0.5f, 64.0f, h);
                made.records.push_back(record);
                made.keep->Add(record);
            }
        }
        std::shuffle(made.records.begin(), made.records.end(), random);
        Build(made);
        made.scene->Frame();
        Managed::ArrayOf<Game::Scene::LevelSolidObject2*>* blocks =
            LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Game::Scene::LevelSolidObject2>();
        for (int32_t i = 0; blocks != nullptr && i < blocks->Length(); ++i)
        {
            made.boxes.push_back((*blocks)[i]->GetComponent<VorlaEngine::BoxCollider2D>()->get_bounds());
        }
        Empty(made);
        std::vector<Bounds> fast = made.boxes;
        EdgeConsolidator::MergeBoxes(fast);
        std::vector<Bounds> reference = made.boxes;
        EdgeConsolidator::MergeByRestart(reference);
        made.ready = !made.boxes.empty() && fast.size() == reference.size() &&
                     std::memcmp(fast.data(), reference.data(), fast.size() * sizeof(Bounds)) == 0;
        return made;
    }();
    return shared;
}

void BM_InstantiateBlocks(benchmark::State& state)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        state.SkipWithError("the scene did not load or the scans differ");
        return;
    }
    for (auto _ : state)
    {
        Build(shared);
        state.PauseTiming();
        Empty(shared);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(shared.records.size()));
}

void BM_Consolidate(benchmark::State& state)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        state.SkipWithError("the scene did not load or the scans differ");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        Build(shared);
        shared.scene->Frame();
        state.ResumeTiming();
        // The loader's object, kept inactive so that only this call starts the merge.
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString("Merged"));
        object->SetActive(false);
        object->get_transform()->SetParent(LevelLoader::Instance->LevelContainer);
        object->AddComponent<EdgeConsolidator>()->Start();
        state.PauseTiming();
        Empty(shared);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(shared.records.size()));
}

void BM_ReferenceScan(benchmark::State& state)
{
    Shared& shared = Get();
    for (auto _ : state)
    {
        std::vector<Bounds> boxes = shared.boxes;
        EdgeConsolidator::MergeByRestart(boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
}

void BM_FastScan(benchmark::State& state)
{
    Shared& shared = Get();
    for (auto _ : state)
    {
        std::vector<Bounds> boxes = shared.boxes;
        EdgeConsolidator::MergeBoxes(boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
}

BENCHMARK(BM_InstantiateBlocks)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Consolidate)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_InstantiateBlocks)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Consolidate)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReferenceScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastScan)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared& shared = Get();
    shared.scene->Stop();
    shared.scene.reset();
    shared.boot.reset();
    return 0;
}
