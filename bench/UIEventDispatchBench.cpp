// A pointer click sent through ExecuteEvents.ExecuteHierarchy from the leaf of a 20-deep hierarchy
// whose top object holds two click handlers (the others none; every third also holds a behaviour
// that handles nothing), against a plain loop over the same transforms that gets each object's
// components into one reused list and calls the handlers of the first object that has them. The
// managed bytes per event after warm-up are the collector's total-bytes count over the run.
// Aim: within 3x of the plain loop, zero bytes.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

// Sends the same click up the same object chain in two ways, once through ExecuteEvents and once
// through a hand-written loop, and reports time and managed bytes for each. The main function sets
// up the engine and builds the one static scene before either benchmark runs, and both only read
// it. Each benchmark first sends 100 uncounted events, then takes the collector's byte count, runs
// the timed loop and passes the earlier count to ReportBytes.
constexpr int kDepth = 20;

int64_t g_Clicks = 0;

class ClickCounter : public MonoBehaviour
{
public:
    void OnPointerClick(PointerEventData*) { ++g_Clicks; }
};

class Bystander : public MonoBehaviour
{
};

// The C++ class does not derive from IPointerClickHandler, so this registration is what makes a
// ClickCounter pass the IsInstanceOf test for it.
Managed::Class* const s_ClickCounter =
    Managed::ClassBuilder<ClickCounter>("Assembly-CSharp.dll", "", "ClickCounter")
        .Parent<MonoBehaviour>()
        .Implements<IPointerClickHandler>()
        .Method<&ClickCounter::OnPointerClick>("OnPointerClick", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
Managed::Class* const s_Bystander =
    Managed::ClassBuilder<Bystander>("Assembly-CSharp.dll", "", "Bystander").Parent<MonoBehaviour>().Register();

struct Scene
{
    GameObject* leaf = nullptr;
    PointerEventData* data = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BuildScene()
{
    Scene& scene = TheScene();
    GameObject* parent = nullptr;
    for (int i = 0; i < kDepth; ++i)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString("Level"));
        if (parent != nullptr)
        {
            object->get_transform()->SetParent(parent->get_transform(), false);
        }
        else
        {
            object->AddComponent<ClickCounter>();
            object->AddComponent<ClickCounter>();
        }
        // True for levels 1, 4, 7, 10, 13, 16 and 19, so seven objects carry a Bystander, the leaf
        // among them. An event climbs through all of these before it reaches the handlers at level
        // 0.
        if (i % 3 == 1)
        {
            object->AddComponent<Bystander>();
        }
        parent = object;
    }
    scene.leaf = parent;
    scene.data = PointerEventData::New(nullptr);
}

// Call it after the timed loop, when iterations() is the full count. The collector's total grows
// with each allocation and does not fall when memory is freed, so short-lived garbage counts too:
// 640 bytes over 10 events give 64.
void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_event"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

void BM_ExecuteHierarchy(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int i = 0; i < 100; ++i)
    {
        ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(scene.leaf, scene.data,
                                                              ExecuteEvents::get_pointerClickHandler());
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(
            scene.leaf, scene.data, ExecuteEvents::get_pointerClickHandler()));
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_ExecuteHierarchy);

void BM_PlainHierarchyLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    Managed::Class* handlerClass = Managed::ClassOf<IPointerClickHandler>();
    Managed::List<Component*>* components = Managed::NewList<Component*>();
    auto send = [&]() -> GameObject*
    {
        for (Transform* t = scene.leaf->get_transform(); t != nullptr; t = t->get_parent())
        {
            GameObject* object = t->get_gameObject();
            object->GetComponents<Component>(components);
            bool handled = false;
            // There is no break after a hit, so both counters on the top object get the click
            // before the climb stops. One event therefore adds 2 to g_Clicks.
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                Component* component = (*components)[i];
                if (Managed::IsInstanceOf(component->AsObject(), handlerClass))
                {
                    // The cast is valid only because ClickCounter is the one class in this scene
                    // that implements the interface. Another handler type would pass the test
                    // above and then be called as the wrong class.
                    static_cast<ClickCounter*>(component)->OnPointerClick(scene.data);
                    handled = true;
                }
            }
            if (handled)
            {
                return object;
            }
        }
        return nullptr;
    };
    // Lets the reused list grow to its largest need, the top object's components, before bytes are
    // counted.
    for (int i = 0; i < 100; ++i)
    {
        send();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(send());
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_PlainHierarchyLoop);
} // namespace

int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    TestSetup::FileSystem files;
    TestSetup::ScriptingRuntime runtime;
    TestSetup::StartupCallbacks callbacks;
    TestSetup::EngineClasses classes;
    TestSetup::ManagerTable managers;
    TestSetup::ScriptingManager scripting;
    // Needs the runtime and managers set up above, since it creates managed objects and adds
    // components. The static scene outlives those set-up objects, but it holds only raw pointers,
    // so its end touches nothing of the engine.
    BuildScene();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
