// Fire and explosions through the play fixture's scene: 160 oil puddles lit at once and 32 lethal
// blasts every two seconds among 200 critters standing on a floor, for 600 fixed steps of 0.02 s.
// The game run takes its fires and blasts from the level's pools (Explosion2::Create,
// Fire2::CreateFireFromOilPuddle; the fires burn the critters standing in them by trigger-stay; at
// the end every fire is killed back to its pool). The peer run makes the same effects with
// Object::Instantiate from the same prefabs and removes them with Destroy, their pools taken out of
// the registry for the run (the pools of blood and droplets that both runs' deaths use stay).
// Both run alternately in one process, each on a fresh set of critters and puddles made and
// removed outside the timing. Aim: the pooled run at most 0.5x the peer.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using Game::Scene::Explosion2;
using Game::Scene::Fire2;
using Game::Scene::LevelPrefabs;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr int32_t kCritters = 200;
constexpr int32_t kPuddles = 160;
constexpr int32_t kBlasts = 32;
// 600 fixed steps of 0.02 s in frames of a 60th of a second, a volley of blasts every two seconds.
constexpr int32_t kFrames = 720;
constexpr int32_t kVolleyFrames = 120;
// A blast is over (trigger off, flash gone) well within this many frames.
constexpr int32_t kBlastFrames = 60;
constexpr int32_t kSolidLayer = 16;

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

GameObject* Place(GameObject* prefab, Vector3 at)
{
    auto* object = static_cast<GameObject*>(Object::Instantiate(prefab, at, VorlaEngine::Quaternion::identity()));
    object->get_transform()->set_parent(Game::Scene::LevelLoader::Instance->LevelContainer);
    object->SetActive(true);
    return object;
}

// A floor along the bottom, 200 critters standing on it in four rows of shelves, and 160 oil
// puddles among them, each in a cell of its own of the oil grid.
struct Set
{
    std::vector<GameObject*> objects;
    std::vector<VorlaEngine::Collider2D*> puddles;
    // The collector does not scan the vectors: this list keeps their objects (critters killed in the
    // run among them) from being collected before Remove looks at them.
    Managed::GCHandle held = 0;
    Managed::List<Object*>* kept = nullptr;
};

Set MakeSet()
{
    Set set;
    set.kept = Managed::NewList<Object*>();
    set.held = Managed::NewHandle(set.kept, Managed::HandleKind::kStrong);
    for (int32_t row = 0; row < 4; ++row)
    {
        auto* floor = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(floor, Managed::NewString("Floor"));
        floor->get_transform()->set_position(Vector3(640.0f, float(row) * 160.0f + 8.0f, 0.0f));
        floor->set_layer(kSolidLayer);
        floor->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(1400.0f, 16.0f));
        Game::Scene::LevelLoader::Grab(floor);
        set.objects.push_back(floor);
        set.kept->Add(floor);
    }
    GameObject* critter = (*LevelPrefabs::Instance->Critters)[0];
    for (int32_t i = 0; i < kCritters; ++i)
    {
        const float x = float(i % 50) * 25.0f + 16.0f;
        const float y = float(i / 50) * 160.0f + 80.0f;
        set.objects.push_back(Place(critter, Vector3(x, y, 0.0f)));
        set.kept->Add(set.objects.back());
    }
    for (int32_t i = 0; i < kPuddles; ++i)
    {
        const float x = float(i % 40) * 32.0f + 16.0f;
        const float y = float(i / 40) * 160.0f + 24.0f;
        GameObject* decal = Game::Scene::DecalManager2::AddDecal(Game::Scene::DecalType::Oil, Vector3(x, y, 0.0f));
        if (decal != nullptr)
        {
            set.puddles.push_back(decal->GetComponent<VorlaEngine::Collider2D>());
            set.kept->Add(set.puddles.back());
        }
    }
    return set;
}

void Remove(Shared& shared, Set& set)
{
    for (GameObject* object : set.objects)
    {
        if (Object::op_Implicit(object))
        {
            Object::Destroy(object);
        }
    }
    for (VorlaEngine::Collider2D* puddle : set.puddles)
    {
        Game::Scene::DecalManager2::SetOilDensity(puddle->get_transform()->get_position(), false);
    }
    shared.scene->Frames(2);
    Managed::FreeHandle(set.held);
}

Vector3 BlastAt(int32_t volley, int32_t i)
{
    return Vector3(float((i * 97 + volley * 61) % 1280), float((i * 53 + volley * 29) % 600) + 40.0f, 0.0f);
}

void Pooled(Shared& shared, const Set& set)
{
    for (VorlaEngine::Collider2D* puddle : set.puddles)
    {
        Fire2::CreateFireFromOilPuddle(puddle, false);
    }
    for (int32_t frame = 0; frame < kFrames; frame += kVolleyFrames)
    {
        for (int32_t i = 0; i < kBlasts; ++i)
        {
            Explosion2::Create(BlastAt(frame / kVolleyFrames, i), false, 1.0f);
        }
        shared.scene->Frames(kVolleyFrames);
    }
    std::vector<Fire2*> burning;
    for (int32_t i = 0; Fire2::Fires != nullptr && i < Fire2::Fires->Count(); ++i)
    {
        burning.push_back((*Fire2::Fires)[i]);
    }
    for (Fire2* fire : burning)
    {
        if (Object::op_Implicit(fire))
        {
            fire->Kill();
        }
    }
}

void Unpooled(Shared& shared, const Set& set)
{
    // Without their pools in the registry a spent blast or fire goes nowhere, and each is destroyed
    // here; the other pools (blood, droplets) serve both runs alike.
    auto* pools = LevelPrefabs::PoolDictionary;
    GameObject* taken[] = {LevelPrefabs::Instance->Explosion, LevelPrefabs::Instance->FireNew};
    Game::Scene::PoolMarker* markers[2] = {};
    for (int32_t k = 0; k < 2; ++k)
    {
        Game::Scene::PoolMarker** marker = pools->Find(taken[k]);
        markers[k] = marker != nullptr ? *marker : nullptr;
        pools->Remove(taken[k]);
    }
    std::vector<GameObject*> fires;
    for (VorlaEngine::Collider2D* puddle : set.puddles)
    {
        GameObject* fire = Place(LevelPrefabs::Instance->FireNew, puddle->get_transform()->get_position());
        if (auto* behaviour = fire->GetComponent<Fire2>())
        {
            behaviour->OilPuddleCollider = puddle;
        }
        fires.push_back(fire);
    }
    for (int32_t frame = 0; frame < kFrames; frame += kVolleyFrames)
    {
        std::vector<GameObject*> blasts;
        for (int32_t i = 0; i < kBlasts; ++i)
        {
            const Vector3 at = BlastAt(frame / kVolleyFrames, i);
            GameObject* blast = Place(LevelPrefabs::Instance->Explosion, at);
            blast->GetComponent<Explosion2>()->Trigger(at, 1.0f);
            blasts.push_back(blast);
        }
        shared.scene->Frames(kBlastFrames);
        for (GameObject* blast : blasts)
        {
            Object::Destroy(blast);
        }
        shared.scene->Frames(kVolleyFrames - kBlastFrames);
    }
    for (GameObject* fire : fires)
    {
        if (Object::op_Implicit(fire))
        {
            Object::Destroy(fire);
        }
    }
    for (int32_t k = 0; k < 2; ++k)
    {
        if (markers[k] != nullptr)
        {
            pools->Set(taken[k], markers[k]);
        }
    }
}

void Run(benchmark::State& state, bool pooled)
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
        Set set = MakeSet();
        shared.scene->Frames(1);
        state.ResumeTiming();
        if (pooled)
        {
            Pooled(shared, set);
        }
        else
        {
            Unpooled(shared, set);
        }
        shared.scene->Frames(1);
        state.PauseTiming();
        Remove(shared, set);
        state.ResumeTiming();
    }
}

void BM_FireAndExplosionPooled(benchmark::State& state)
{
    Run(state, true);
}

void BM_FireAndExplosionUnpooled(benchmark::State& state)
{
    Run(state, false);
}

// Alternately, so both see the same machine.
BENCHMARK(BM_FireAndExplosionUnpooled)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FireAndExplosionPooled)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FireAndExplosionUnpooled)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FireAndExplosionPooled)->Unit(benchmark::kMillisecond)->Iterations(2);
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
