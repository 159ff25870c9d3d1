// Critters and crates on a level of blocks through the play fixture's scene: 400 static blocks in
// rows and 200 bodies (critters and crates, half each; the argument sets the count) stepped for
// 1,000 fixed steps of 0.02 s. The game run carries the behaviours (the physics objects' ground
// strips and their trigger contacts, the critters' walking, the knock checks); the peer run has the
// same bodies, colliders and strips, and its critters walk as the game's do (a plain walker keeps
// the walking speed each fixed step once the body has settled on its feet, so the same bodies stay
// awake), with no other game behaviour. Both run alternately in one process, each on a fresh set of
// objects made and destroyed outside the timing. Aim: the game run within 1.5x of the peer.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/ImpactNoise.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr int32_t kBlocks = 400;
// 1,000 fixed steps of 0.02 s in frames of a 60th of a second.
constexpr int32_t kFrames = 1200;
constexpr int32_t kSolidLayer = 16;

using SceneBench::Scene;

// The peer's critter: the game critter's walk without its other work. A body whose vertical speed
// stayed small for the game's grounding and settling time counts as standing; while it stands, each
// fixed step sets the walking velocity when the body is slower than the walk and brakes it when
// faster, as the game's critter does.
class PeerWalker : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr float kSpeed = 64.0f;
    static constexpr float kSettled = 0.4f;
    static constexpr float kStill = 1.0f;
    static constexpr float kBrake = 512.0f;

    VorlaEngine::Rigidbody2D* Body;
    float Standing;

    void Awake() { Body = GetComponent<VorlaEngine::Rigidbody2D>(); }

    void FixedUpdate()
    {
        const float step = VorlaEngine::Time::get_fixedDeltaTime();
        const Vector2 v = Body->get_velocity();
        Standing = v.y > -kStill && v.y < kStill ? Standing + step : 0.0f;
        if (Standing <= kSettled)
        {
            return;
        }
        if (v.x < kSpeed)
        {
            Body->set_velocity(Vector2(kSpeed, 0.0f));
        }
        else if (v.x > kSpeed)
        {
            Body->set_velocity(Vector2(v.x - kBrake * step, v.y));
        }
    }
};

Managed::Class* const s_PeerWalker = Managed::ClassBuilder<PeerWalker>(Game::kGameImage, "Bench", "PeerWalker")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&PeerWalker::Body>("Body")
                                         .Field<&PeerWalker::Standing>("Standing")
                                         .Method<&PeerWalker::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&PeerWalker::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
                                         .Register();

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

// Eight rows of 50 blocks of 64 x 16, 96 units apart, with a gap every tenth block.
void Blocks()
{
    for (int32_t i = 0; i < kBlocks; ++i)
    {
        const int32_t row = i / 50;
        const int32_t column = i % 50;
        GameObject* block = NewObject("Block", float(column) * 64.0f + 32.0f, float(row) * 96.0f + 8.0f);
        block->set_layer(kSolidLayer);
        block->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(column % 10 == 9 ? 16.0f : 64.0f, 16.0f));
    }
}

// Bodies above the rows; the game run gives them their behaviours, the peer a bare strip of the
// same size on the body and its critters the plain walker.
void Bodies(int32_t count, bool game)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float x = float(i % 50) * 64.0f + 40.0f;
        const float y = float(i / 50) * 96.0f + 60.0f;
        GameObject* body = NewObject(i % 2 == 0 ? "Critter" : "Crate", x, y);
        const bool critter = i % 2 == 0;
        body->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(critter ? Vector2(40.0f, 60.0f)
                                                                           : Vector2(40.0f, 40.0f));
        VorlaEngine::Rigidbody2D* rigid = body->AddComponent<VorlaEngine::Rigidbody2D>();
        if (critter)
        {
            rigid->set_fixedAngle(true);
        }
        if (game)
        {
            if (critter)
            {
                body->AddComponent<Game::Scene::Critter2>();
            }
            else
            {
                body->AddComponent<Game::Scene::PhysObject2>();
                body->AddComponent<Game::Scene::ImpactNoise>();
            }
            continue;
        }
        if (critter)
        {
            body->AddComponent<PeerWalker>();
        }
        auto* strip = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(strip, Managed::NewString("Strip"));
        strip->set_layer(19);
        strip->get_transform()->set_parent(body->get_transform());
        strip->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        auto* box = strip->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_isTrigger(true);
        box->set_size(Vector2(36.0f, 4.0f));
        box->set_offset(Vector2(0.0f, critter ? -32.0f : -22.0f));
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
        Blocks();
        Bodies(int32_t(state.range(0)), game);
        shared.scene->Frames(1);
        state.ResumeTiming();
        shared.scene->Frames(kFrames);
        state.PauseTiming();
        Empty(shared);
        state.ResumeTiming();
    }
}

void BM_CritterLevelGame(benchmark::State& state)
{
    Run(state, true);
}

void BM_CritterLevelPeer(benchmark::State& state)
{
    Run(state, false);
}

// Alternately, so both see the same machine; 200 bodies twice, and 50 and 400 for the growth with size.
BENCHMARK(BM_CritterLevelPeer)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(200);
BENCHMARK(BM_CritterLevelGame)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(200);
BENCHMARK(BM_CritterLevelPeer)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(200);
BENCHMARK(BM_CritterLevelGame)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(200);
BENCHMARK(BM_CritterLevelPeer)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(50);
BENCHMARK(BM_CritterLevelGame)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(50);
BENCHMARK(BM_CritterLevelPeer)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(400);
BENCHMARK(BM_CritterLevelGame)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(400);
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
