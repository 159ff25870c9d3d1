// The aim prediction on a level of 300 static obstacles (blocks and hazard triggers) and 20 moving
// ones over the play fixture's scene: 32 flicks of a crate aimed across the level, each a two-second
// prediction of eight points. The index run goes through the prediction's quadtree; the peer runs
// the same simulation over the plain list of the level's obstacles. Before timing, every flick's
// points are checked equal both ways. Both run alternately in one process. Aim: the index run at
// most half the peer's time, and under 1 ms a prediction.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Game::Scene::PhysObject2;
using Game::Scene::Prediction;
using Game::Scene::PredictionObstacle;
using Game::Scene::PredictionType;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

constexpr int32_t kStatic = 300;
constexpr int32_t kDynamic = 20;
constexpr int32_t kFlicks = 32;

using SceneBench::Scene;

struct Shared : SceneBench::Booted
{
    PhysObject2* crate = nullptr;
    Managed::List<PredictionObstacle*>* all = nullptr;
    std::vector<Vector2> flicks;
    bool same = true;
};

using SceneBench::NewObject;

void Obstacle(PredictionType type, float x, float y, float w, float h, bool instakill)
{
    GameObject* object = NewObject("Obstacle", x, y);
    auto* box = object->AddComponent<VorlaEngine::BoxCollider2D>();
    box->set_size(Vector2(w, h));
    box->set_isTrigger(type == PredictionType::StaticTrigger);
    if (type == PredictionType::Dynamic)
    {
        object->AddComponent<VorlaEngine::Rigidbody2D>()->set_isKinematic(true);
    }
    auto* obstacle = object->AddComponent<PredictionObstacle>();
    obstacle->Type = type;
    obstacle->Instakill = instakill;
    obstacle->Awake();
}

// Blocks in rows over the 1280 x 720 level, every tenth a hazard; moving platforms between them.
void Level(Shared& shared)
{
    std::mt19937 random(205);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t i = 0; i < kStatic; ++i)
    {
        const int32_t row = i / 30;
        const int32_t column = i % 30;
        const float w = 24.0f + 16.0f * unit(random);
        Obstacle(i % 10 == 9 ? PredictionType::StaticTrigger : PredictionType::Static, 20.0f + float(column) * 42.0f,
                 20.0f + float(row) * 70.0f, w, 16.0f, i % 10 == 9);
    }
    for (int32_t i = 0; i < kDynamic; ++i)
    {
        Obstacle(PredictionType::Dynamic, 60.0f + float(i) * 60.0f, 55.0f + float(i % 9) * 70.0f, 48.0f, 12.0f, false);
    }
    GameObject* holder = NewObject("Prediction", 0.0f, 0.0f);
    holder->AddComponent<Prediction>();
    GameObject* crate = NewObject("Crate", 640.0f, 380.0f);
    crate->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(40.0f, 40.0f));
    crate->AddComponent<VorlaEngine::Rigidbody2D>()->set_isKinematic(true);
    shared.crate = crate->AddComponent<PhysObject2>();
    shared.scene->Frames(1);
    shared.all = Managed::NewList<PredictionObstacle*>();
    Managed::ArrayOf<PredictionObstacle*>* inOrder =
        Game::Scene::LevelLoader::Instance->LevelContainer->GetComponentsInChildren<PredictionObstacle>();
    for (int32_t i = 0; i < inOrder->Length(); ++i)
    {
        shared.all->Add((*inOrder)[i]);
    }
    for (int32_t i = 0; i < kFlicks; ++i)
    {
        const float angle = 6.2831853f * float(i) / float(kFlicks);
        const float power = 1100.0f * (0.3f + 0.7f * unit(random));
        shared.flicks.emplace_back(std::cos(angle) * power, std::sin(angle) * power);
    }
    for (const Vector2& flick : shared.flicks)
    {
        Managed::ArrayOf<Vector4>* a = nullptr;
        Managed::ArrayOf<Vector4>* b = nullptr;
        const bool doomedA = Prediction::Predict(shared.crate, flick, 2.0f, 8, a);
        const bool doomedB = Prediction::PredictOverList(shared.crate, flick, 2.0f, 8, b, shared.all);
        shared.same = shared.same && doomedA == doomedB;
        for (int32_t k = 0; k < 8; ++k)
        {
            shared.same = shared.same && (*a)[k].x == (*b)[k].x && (*a)[k].y == (*b)[k].y;
        }
    }
}

Shared& Get()
{
    static Shared shared = []
    {
        Shared made;
        SceneBench::BootWithEmptyLevel(made);
        if (made.ready)
        {
            VorlaEngine::Physics2D::set_gravity(Vector2(0.0f, -900.0f));
            Level(made);
        }
        return made;
    }();
    return shared;
}

void Run(benchmark::State& state, bool indexed)
{
    Shared& shared = Get();
    if (!shared.ready || !shared.same)
    {
        state.SkipWithError(shared.ready ? "the index and the list disagree" : "the scene did not load");
        return;
    }
    Managed::ArrayOf<Vector4>* points = nullptr;
    for (auto _ : state)
    {
        for (const Vector2& flick : shared.flicks)
        {
            const bool doomed = indexed ? Prediction::Predict(shared.crate, flick, 2.0f, 8, points)
                                        : Prediction::PredictOverList(shared.crate, flick, 2.0f, 8, points, shared.all);
            benchmark::DoNotOptimize(doomed);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFlicks);
}

void BM_PredictIndex(benchmark::State& state)
{
    Run(state, true);
}

void BM_PredictList(benchmark::State& state)
{
    Run(state, false);
}

// Alternately, so both see the same machine; items per second are predictions.
BENCHMARK(BM_PredictList)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PredictIndex)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PredictList)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PredictIndex)->Unit(benchmark::kMillisecond)->MinTime(0.5);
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
