// Eight zappers whose beams cross 40 objects through the play fixture's scene, with two fans blowing
// on ten crates, for 1,000 frames. Each beam meets, from its foot up, an explosive drum on a layer it
// stops on (set off every frame and cast past), a glass pane and a crate on layers it passes, and a
// block that ends it; two beams also cross a critter, zapped in the first frame. The game run carries
// the zappers' casts and line updates and the fans' wind; the peer run has the same objects without
// the zappers and fans and makes the same two plain line casts per beam each frame. Both run
// alternately in one process, each on a fresh set of objects made and destroyed outside the timing.
// Aim: the game run within 2x of the peer.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Fan2.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/Zapper2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr int32_t kZappers = 8;
constexpr int32_t kFrames = 1000;
constexpr int32_t kCritterLayer = 12;
constexpr int32_t kDrumLayer = 13;
constexpr int32_t kSolidLayer = 16;
constexpr int32_t kMask = (1 << kCritterLayer) | (1 << kDrumLayer) | (1 << kSolidLayer);

using SceneBench::Scene;

struct Shared : SceneBench::Booted
{
};

Shared& Get()
{
    static Shared shared = []
    {
        Shared made;
        SceneBench::BootWithEmptyLevel(made);
        return made;
    }();
    return shared;
}

using SceneBench::NewObject;

float BeamX(int32_t i)
{
    return 80.0f + float(i) * 100.0f;
}

void Box(GameObject* object, float w, float h)
{
    object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(w, h));
}

// The objects in the beams, and ten crates in the fans' columns.
void World(bool game)
{
    for (int32_t i = 0; i < kZappers; ++i)
    {
        const float x = BeamX(i);
        GameObject* drum = NewObject("Drum", x, 200.0f, kDrumLayer);
        Box(drum, 40.0f, 60.0f);
        drum->AddComponent<Game::Scene::LevelObject2>()->IsExplosive = true;
        GameObject* pane = NewObject("Glass", x, 300.0f);
        Box(pane, 16.0f, 64.0f);
        pane->AddComponent<Game::Scene::Glass2>();
        GameObject* crate = NewObject("Crate", x, 400.0f);
        Box(crate, 40.0f, 40.0f);
        crate->AddComponent<VorlaEngine::Rigidbody2D>()->set_isKinematic(true);
        GameObject* block = NewObject("Block", x, 600.0f, kSolidLayer);
        Box(block, 64.0f, 64.0f);
        if (i % 4 == 0)
        {
            GameObject* critter = NewObject("Critter", x, 480.0f, kCritterLayer);
            Box(critter, 40.0f, 60.0f);
            critter->AddComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
            critter->AddComponent<Game::Scene::Critter2>();
        }
    }
    for (int32_t i = 0; i < 10; ++i)
    {
        GameObject* crate =
            NewObject("Pushed", 1000.0f + float(i % 2) * 160.0f, 300.0f + float(i / 2) * 80.0f, kCritterLayer);
        Box(crate, 30.0f, 30.0f);
        crate->AddComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
    }
    if (!game)
    {
        return;
    }
    for (int32_t i = 0; i < kZappers; ++i)
    {
        GameObject* object = NewObject("Zapper", BeamX(i), 100.0f);
        GameObject* beam = NewObject("Beam", BeamX(i), 100.0f, 17);
        beam->get_transform()->set_parent(object->get_transform());
        auto* box = beam->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_isTrigger(true);
        beam->AddComponent<VorlaEngine::LineRenderer>();
        auto* zapper = object->AddComponent<Game::Scene::Zapper2>();
        zapper->Enabled = true;
        zapper->CollideWith.set_value(kMask);
    }
    for (int32_t i = 0; i < 2; ++i)
    {
        GameObject* object = NewObject("Fan", 1000.0f + float(i) * 160.0f, 100.0f);
        object->AddComponent<VorlaEngine::BoxCollider2D>()->set_isTrigger(true);
        NewObject("Streaks", 0.0f, 0.0f)->get_transform()->set_parent(object->get_transform());
        object->AddComponent<Game::Scene::Fan2>()->Enabled = true;
    }
}

void Empty(Shared& shared)
{
    VorlaEngine::Transform* container = Game::Scene::LevelLoader::Instance->LevelContainer;
    for (int32_t i = container->get_childCount() - 1; i >= 0; --i)
    {
        Object::Destroy(container->GetChild(i)->get_gameObject());
    }
    shared.scene->Frames(1);
}

void Run(benchmark::State& state, bool game)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        World(game);
        shared.scene->Frames(1);
        state.ResumeTiming();
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            shared.scene->Frames(1);
            if (game)
            {
                continue;
            }
            for (int32_t i = 0; i < kZappers; ++i)
            {
                const Vector2 from(BeamX(i), 100.0f);
                const Vector2 to(BeamX(i), 2100.0f);
                benchmark::DoNotOptimize(VorlaEngine::Physics2D::Linecast(from, to, kMask));
                benchmark::DoNotOptimize(VorlaEngine::Physics2D::Linecast(Vector2(from.x, 231.0f), to, kMask));
            }
        }
        state.PauseTiming();
        Empty(shared);
        state.ResumeTiming();
    }
}

void BM_ZapperGame(benchmark::State& state)
{
    Run(state, true);
}

void BM_ZapperPeer(benchmark::State& state)
{
    Run(state, false);
}

// Alternately, so both see the same machine.
BENCHMARK(BM_ZapperPeer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZapperGame)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZapperPeer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZapperGame)->Unit(benchmark::kMillisecond)->Iterations(2);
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
