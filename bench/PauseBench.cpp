// The in-level pause on the play fixture: ManualPause there and back on a level of 400 solid blocks,
// 100 moving bodies, 50 triggers and 20 sound sources under the level container, against a plain loop
// that disables and re-enables the same components and zeroes and restores the same bodies, in one
// run. Aim: the pause within 1.5x of the plain loop.
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Game::Scene::LevelLoader;
using Game::Scene::PauseIngame;
using VorlaEngine::GameObject;

using SceneBench::Scene;

// A level of the desert style with no objects.
constexpr const char* kEmptyLevel =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><RulesetType>Singleplayer</RulesetType><Name>Pause</Name>"
    "<LevelStyle>Desert</LevelStyle><ListAllObjects></ListAllObjects></Level>";

// Allocation and construction are separate steps for a managed object, so Construct must run
// before the object is used. The position is set after the parent, so attaching to the container
// can't alter it afterwards.
GameObject* NewObject(const std::string& name, VorlaEngine::Transform* parent, float x, float y)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->get_transform()->SetParent(parent, false);
    object->get_transform()->set_position(VorlaEngine::Vector3(x, y, 0.0f));
    return object;
}

// The lists hold plain pointers to components of objects under the level container. They own
// nothing and must not be used once the scene has been stopped.
struct Shared : SceneBench::Booted
{
    std::vector<VorlaEngine::Rigidbody2D*> bodies;
    std::vector<VorlaEngine::Collider2D*> triggers;
    std::vector<VorlaEngine::AudioSource*> sources;
};

// The level is loaded and filled once, on the first call, and both benchmarks then work on the
// same objects. If loading fails, ready stays false and the lists stay empty, so callers must test
// ready before touching the level.
Shared& Get()
{
    static Shared shared = []
    {
        Shared made;
        SceneBench::Boot(made);
        made.ready = made.scene->Load("Pause", kEmptyLevel);
        if (!made.ready)
        {
            return made;
        }
        VorlaEngine::Transform* level = LevelLoader::Instance->LevelContainer;
        for (int32_t i = 0; i < 400; ++i)
        {
            // Forty columns by ten rows, 64 apart: block 85 is in column 5, row 2, at x = 320 and
            // y = 128 - 2000 = -1872.
            GameObject* block = NewObject("Block", level, float(i % 40) * 64.0f, float(i / 40) * 64.0f - 2000.0f);
            block->AddComponent<VorlaEngine::BoxCollider2D>();
        }
        for (int32_t i = 0; i < 100; ++i)
        {
            // Twenty columns by five rows, 80 apart: body 47 is in column 7, row 2, at (560,
            // 1160). The rows span y = 1000 to 1320, well above the blocks, whose top row is at
            // -1424.
            GameObject* body = NewObject("Body", level, float(i % 20) * 80.0f, 1000.0f + float(i / 20) * 80.0f);
            body->AddComponent<VorlaEngine::BoxCollider2D>();
            auto* rigidbody = body->AddComponent<VorlaEngine::Rigidbody2D>();
            // Without gravity the bodies don't fall onto the blocks, so contacts don't add to the
            // cost being compared.
            rigidbody->set_gravityScale(0.0f);
            made.bodies.push_back(rigidbody);
        }
        for (int32_t i = 0; i < 50; ++i)
        {
            auto* trigger =
                NewObject("Trigger", level, float(i) * 64.0f, 3000.0f)->AddComponent<VorlaEngine::BoxCollider2D>();
            // The flag is what the plain loop selects on, so these 50 colliders are switched while
            // those of the blocks and bodies stay enabled.
            trigger->set_isTrigger(true);
            made.triggers.push_back(trigger);
        }
        for (int32_t i = 0; i < 20; ++i)
        {
            made.sources.push_back(
                NewObject("Source", level, float(i) * 64.0f, 4000.0f)->AddComponent<VorlaEngine::AudioSource>());
        }
        // These frames run before the velocities are given, so the new objects are past their
        // first frames when timing starts and the bodies have not yet moved from the grid.
        made.scene->Frames(2);
        for (size_t i = 0; i < made.bodies.size(); ++i)
        {
            // Body i gets velocity (i, 1) and spin i, so no body's velocity is zero and a value
            // restored to the wrong body would differ from its own.
            made.bodies[i]->set_velocity(VorlaEngine::Vector2(float(i), 1.0f));
            made.bodies[i]->set_angularVelocity(float(i));
        }
        return made;
    }();
    return shared;
}

void BM_ManualPause(benchmark::State& state)
{
    Shared& shared = Get();
    // Besides the level, the pause object itself has to exist; op_Implicit is the engine's own
    // test for that.
    if (!shared.ready || !VorlaEngine::Object::op_Implicit(PauseIngame::Instance))
    {
        state.SkipWithError("the level did not load");
        return;
    }
    PauseIngame* pause = PauseIngame::Instance;
    for (auto _ : state)
    {
        // The first call pauses and the second resumes, so an iteration ends in the state it began
        // in and the next one again measures a full round trip.
        pause->ManualPause();
        pause->ManualPause();
    }
    state.counters["bodies"] = double(shared.bodies.size());
}

// The same components found under the container and switched by hand, with the bodies' velocities
// kept in local lists.
void BM_PlainLoop(benchmark::State& state)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        state.SkipWithError("the level did not load");
        return;
    }
    VorlaEngine::Transform* level = LevelLoader::Instance->LevelContainer;
    std::vector<VorlaEngine::Vector2> velocities;
    std::vector<float> spins;
    for (auto _ : state)
    {
        // The searches are inside the timed loop, so the cost of finding the components counts in
        // each iteration. The arrays are kept for the second half, which re-enables exactly what
        // the first half disabled.
        auto* behaviours = level->GetComponentsInChildren<VorlaEngine::MonoBehaviour>();
        auto* sources = level->GetComponentsInChildren<VorlaEngine::AudioSource>();
        auto* colliders = level->GetComponentsInChildren<VorlaEngine::Collider2D>();
        auto* bodies = level->GetComponentsInChildren<VorlaEngine::Rigidbody2D>();
        for (int32_t i = 0; i < behaviours->Length(); ++i)
        {
            (*behaviours)[i]->set_enabled(false);
        }
        for (int32_t i = 0; i < sources->Length(); ++i)
        {
            // Sources are only queried, not paused. DoNotOptimize keeps the otherwise unused read
            // in the measurement.
            benchmark::DoNotOptimize((*sources)[i]->get_isPlaying());
        }
        for (int32_t i = 0; i < colliders->Length(); ++i)
        {
            if ((*colliders)[i]->get_isTrigger())
            {
                (*colliders)[i]->set_enabled(false);
            }
        }
        // clear keeps the capacity, so the lists allocate while they first grow and later
        // iterations reuse that memory.
        velocities.clear();
        spins.clear();
        for (int32_t i = 0; i < bodies->Length(); ++i)
        {
            VorlaEngine::Rigidbody2D* body = (*bodies)[i];
            // Both values are saved before the velocity is zeroed and the body made kinematic,
            // since the saved copy is the only record of the motion.
            velocities.push_back(body->get_velocity());
            spins.push_back(body->get_angularVelocity());
            body->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
            body->set_isKinematic(true);
        }
        for (int32_t i = 0; i < behaviours->Length(); ++i)
        {
            (*behaviours)[i]->set_enabled(true);
        }
        for (int32_t i = 0; i < colliders->Length(); ++i)
        {
            if ((*colliders)[i]->get_isTrigger())
            {
                (*colliders)[i]->set_enabled(true);
            }
        }
        for (int32_t i = 0; i < bodies->Length(); ++i)
        {
            VorlaEngine::Rigidbody2D* body = (*bodies)[i];
            // Index i matches because this is the same array the values were saved from, in the
            // same order.
            body->set_velocity(velocities[size_t(i)]);
            body->set_angularVelocity(spins[size_t(i)]);
            body->set_isKinematic(false);
        }
    }
}

BENCHMARK(BM_ManualPause)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

// Written out instead of using BENCHMARK_MAIN so that the play scene can be shut down explicitly
// rather than by static destructors at exit.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Returns the level the benchmarks used; if a filter ran none of them, it is built here just
    // to be torn down.
    Shared& shared = Get();
    shared.scene->Stop();
    // The scene is stopped and released before the boot object, so it never outlives what it was
    // started on.
    shared.scene.reset();
    shared.boot.reset();
    return 0;
}
