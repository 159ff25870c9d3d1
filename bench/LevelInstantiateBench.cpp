// The level-object factory on the play fixture's scene and its described prefabs: 2,000 records of a
// level's usual mix (solid blocks of the four sizes, critters, spikes, springs, buttons) through
// LevelObject2::InstantiateMobile, against a plain loop that instantiates the same prefabs, sets the
// same place, rotation and scale and parents under the container; a third run times Prep alone on
// the made objects. All run in one
// process; the container is emptied between iterations outside the timing. Aim: the factory within
// 1.5x of the plain loop.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using Game::Scene::LevelLoader;
using Game::Scene::LevelObject2;
using Game::Scene::LevelPrefabs;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

constexpr int32_t kRecords = 2000;

using SceneBench::Scene;

// One set of records serves all three benchmarks. boot and scene, which main tears down, come from
// the base. records and prefabs run in parallel: the prefab at an index is the one the plain loop
// instantiates for the record at that index.
struct Shared : SceneBench::Booted
{
    std::vector<Game::LevelObject*> records;
    // The prefab each record takes, for the plain loop.
    std::vector<GameObject*> prefabs;
    // Holds the same records as the native vector above, but in a managed list.
    Managed::List<Game::LevelObject*>* keep = nullptr;
    // Stays false unless the boot succeeded and all records were made; each benchmark checks it
    // before touching the scene.
    bool ready = false;
};

// Finds the record's class by name, so kind has to match a class in the Game namespace. The
// rectangle starts at 0, 0 and carries only the size; the place is held by the position alone.
Game::LevelObject* NewRecord(const char* kind, float x, float y, float w, float h)
{
    Game::LevelObject* record = Game::NewLevelObject(Managed::FindClassInAnyImage("Game", kind));
    record->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, w, h);
    record->set_Position(VorlaEngine::Vector2(x, y));
    return record;
}

// Boots the scene and builds the records on the first call, which a benchmark makes before its
// timed loop. Later calls return the same object, also after a failed boot: the boot is not tried
// again and ready stays false.
Shared& Get()
{
    static Shared shared = []
    {
        Shared made;
        if (!SceneBench::BootWithEmptyLevel(made))
        {
            return made;
        }
        LevelPrefabs* p = LevelPrefabs::Instance;
        made.keep = Managed::NewList<Game::LevelObject*>();
        // Half blocks, then critters, spikes, springs and buttons, as levels hold them.
        for (int32_t i = 0; i < kRecords; ++i)
        {
            // A grid of 40 columns and 50 rows, 32 apart across and 14 down: record 85 is in
            // column 5 of row 2, so it sits at 160, 28.
            const float x = float(i % 40) * 32.0f;
            const float y = float(i / 40) * 14.0f;
            Game::LevelObject* record = nullptr;
            GameObject* prefab = nullptr;
            // Each ten records hold five blocks, two critters, one spikes, one spring and one
            // button, which makes 1000, 400, 200, 200 and 200 of them in all.
            switch (i % 10)
            {
                case 0:
                case 1:
                case 2:
                case 3:
                case 4:
                {
                    // In the registry's order: 64 x 64, 64 x 128, 128 x 64, 128 x 128.
                    const int32_t size = i % 4;
                    // The size number doubles as the index into SolidObjects, so the rectangle and
                    // the prefab have to be picked from the same value. Record 13 gives 13 % 4 =
                    // 1, a block 64 wide and 128 high. Over the whole set sizes 0 and 2 come up
                    // 300 times each, sizes 1 and 3 200 times each.
                    const float w = size < 2 ? 64.0f : 128.0f;
                    const float h = size % 2 == 0 ? 64.0f : 128.0f;
                    record = NewRecord("LevelSolidObject", x, y, w, h);
                    prefab = (*p->SolidObjects)[size];
                    break;
                }
                case 5:
                case 6:
                    record = NewRecord("Critter", x, y, 64.0f, 63.0f);
                    prefab = (*p->Critters)[0];
                    break;
                case 7:
                    record = NewRecord("Spikes", x, y, 64.0f, 32.0f);
                    prefab = p->Spikes;
                    break;
                case 8:
                    record = NewRecord("Spring", x, y, 64.0f, 32.0f);
                    prefab = p->Spring;
                    break;
                default:
                {
                    record = NewRecord("Button", x, y, 64.0f, 16.0f);
                    // Buttons are the records ending in 9, so i / 10 counts them and every second
                    // one is one-touch: record 9 is, record 19 is not. The flag on the record and
                    // the prefab chosen for the plain loop must agree, or the two benchmarks would
                    // build different objects.
                    const bool oneTouch = (i / 10) % 2 == 0;
                    static_cast<Game::Button*>(record)->OneTouch = oneTouch;
                    prefab = oneTouch ? p->ButtonOneTouch : p->ButtonPressure;
                    break;
                }
            }
            // All three lists grow together, once per record, which keeps their indices matched.
            made.keep->Add(record);
            made.records.push_back(record);
            made.prefabs.push_back(prefab);
        }
        made.ready = true;
        return made;
    }();
    return shared;
}

// Everything made goes.
void Empty(Shared& shared)
{
    // Goes from the last child down, so the indices still to come stay valid even if a destroyed
    // child leaves the container at once.
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (int32_t i = container->get_childCount() - 1; i >= 0; --i)
    {
        Object::Destroy(container->GetChild(i)->get_gameObject());
    }
    // BM_PrepAlone takes this list as the objects just made, so entries of destroyed objects must
    // not stay in it.
    LevelLoader::ListAllObjects->Clear();
    // Runs a frame after the destroy calls, so that destruction put off to the end of a frame is
    // also done before the next iteration starts.
    shared.scene->Frame();
}

// The same, outside the timing.
void Clear(benchmark::State& state, Shared& shared)
{
    state.PauseTiming();
    Empty(shared);
    state.ResumeTiming();
}

// Each iteration turns all 2,000 records into scene objects. The records themselves are reused, so
// only the scene side has to be emptied between iterations.
void BM_Factory(benchmark::State& state)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        // SkipWithError only marks the run as failed; the return is needed to keep the code below
        // from using a scene that is not there.
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state)
    {
        for (Game::LevelObject* record : shared.records)
        {
            benchmark::DoNotOptimize(LevelObject2::InstantiateMobile(record));
        }
        Clear(state, shared);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

void BM_PlainLoop(benchmark::State& state)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        state.SkipWithError("the scene did not load");
        return;
    }
    // Can be fetched once for all iterations, since Empty destroys the container's children and
    // not the container.
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (auto _ : state)
    {
        for (size_t i = 0; i < shared.records.size(); ++i)
        {
            Game::LevelObject* record = shared.records[i];
            GameObject* prefab = shared.prefabs[i];
            // Records count y downwards from the top of a 720-high level while the scene counts it
            // upwards, hence the subtraction: a record at y 28 is placed at 692. The prefab's own
            // rotation is passed on, and the record's is added to it by Rotate below.
            auto* object = static_cast<GameObject*>(Object::CastTo(
                Object::Instantiate(prefab, Vector3(record->position.x, 720.0f - record->position.y, 1.0f),
                                    prefab->get_transform()->get_rotation()),
                Managed::ClassOf<GameObject>()));
            VorlaEngine::Transform* transform = object->get_transform();
            transform->set_localScale(Vector3(record->Scale, record->Scale, record->Scale));
            transform->Rotate(0.0f, 0.0f, record->Rotation);
            // Makes the object one of the children that Empty looks for; an object left outside
            // the container would survive into the later iterations.
            transform->set_parent(container);
        }
        Clear(state, shared);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

// The objects are made once, before the timing, and every iteration calls Prep on those same
// objects again. The item count takes it that the list holds one object per record.
void BM_PrepAlone(benchmark::State& state)
{
    Shared& shared = Get();
    if (!shared.ready)
    {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (Game::LevelObject* record : shared.records)
    {
        LevelObject2::InstantiateMobile(record);
    }
    Managed::List<LevelObject2*>* made = LevelLoader::ListAllObjects;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < made->Count(); ++i)
        {
            (*made)[i]->Prep();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    // The timed loop is over here, so Empty is called directly instead of through Clear, which
    // pauses and resumes the timer.
    Empty(shared);
}

// The pair is registered twice in turn, so a drift over the life of the process shows as a
// difference between two results of the same name. The fixed count of 5 iterations gives every run
// the same 10,000 records.
BENCHMARK(BM_Factory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Factory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrepAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared scene is a function-local static, so without these lines it would be torn down
    // only among the static destructors. It is stopped and released first, and the boot it was
    // started on after it.
    Shared& shared = Get();
    shared.scene->Stop();
    shared.scene.reset();
    shared.boot.reset();
    return 0;
}
