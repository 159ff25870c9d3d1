// One frame of TouchInputModule.Process with five fingers moving over 200 handler objects, each
// finger over a new object each frame (found by a stand-in raycaster that maps the finger's x to
// its object) and dragging the object it pressed, against a plain loop that per finger looks its
// pointer data up in a dictionary, computes the delta and sends exit, enter and drag through
// ExecuteEvents.Execute directly. The touches and the clock come from stand-ins for the script
// input's internal calls. The managed bytes per frame after warm-up are the collector's total-bytes
// count over the run. Aim: within 2x of the plain loop, zero bytes.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <array>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

constexpr int kObjects = 200;
constexpr int kFingers = 5;
constexpr float kSpacing = 10.0f;

int64_t g_Events = 0;

class Handler : public MonoBehaviour
{
public:
    void OnPointerEnter(PointerEventData*) { ++g_Events; }

    void OnPointerExit(PointerEventData*) { ++g_Events; }

    void OnDrag(PointerEventData*) { ++g_Events; }
};

constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
// Runs during static initialisation, so the class is registered before main starts the runtime and
// BuildScene adds the component.
Managed::Class* const s_Handler = Managed::ClassBuilder<Handler>("Assembly-CSharp.dll", "", "BenchPointerHandler")
                                      .Parent<MonoBehaviour>()
                                      .Implements<IPointerEnterHandler>()
                                      .Implements<IPointerExitHandler>()
                                      .Implements<IDragHandler>()
                                      .Method<&Handler::OnPointerEnter>("OnPointerEnter", kVirtual)
                                      .Method<&Handler::OnPointerExit>("OnPointerExit", kVirtual)
                                      .Method<&Handler::OnDrag>("OnDrag", kVirtual)
                                      .Register();

// Filled by BuildScene and null until then. The index is the slot number that AdvanceFingers
// encodes in a finger's x.
std::array<GameObject*, kObjects> g_Objects{};

// The object under x: one every kSpacing pixels.
class SlotRaycaster : public BaseRaycaster
{
public:
    void Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList) override
    {
        // An x of 101 gives 10.1, truncated to slot 10. The modulus wraps x values from 2000 up; x
        // must not be negative, and AdvanceFingers yields 1 to 1991.
        const int slot = static_cast<int>(eventData->get_position().x / kSpacing) % kObjects;
        RaycastResult result;
        result.m_GameObject = g_Objects[size_t(slot)];
        result.module = this;
        // Read before Add, so the first hit in an empty list gets index 0.
        result.index = static_cast<float>(resultAppendList->Count());
        resultAppendList->Add(result);
    }

    Camera* get_eventCamera() override { return nullptr; }
};

Managed::Class* const s_SlotRaycaster =
    Managed::ClassBuilder<SlotRaycaster>("Assembly-CSharp.dll", "", "BenchSlotRaycaster")
        .Parent<BaseRaycaster>()
        .Method<&SlotRaycaster::Raycast>("Raycast", kVirtual)
        .Method<&SlotRaycaster::get_eventCamera>("get_eventCamera", kVirtual)
        .Register();

// The fingers of the frame: each moves one object further every frame.
std::array<VorlaEngine::Touch, kFingers> g_Touches{};
int32_t g_Frame = 0;

// Moves time and input on together, so it must be called once before each frame. The fingers start
// 40 slots apart and 5 x 40 = 200, so no two share an object. Finger 2 in frame 130 gets (80 +
// 130) % 200 = slot 10, x = 101.
void AdvanceFingers()
{
    ++g_Frame;
    for (int i = 0; i < kFingers; ++i)
    {
        VorlaEngine::Touch& touch = g_Touches[size_t(i)];
        touch.m_FingerId = i;
        // The frame number has already been raised, so the press falls in frame 1 alone.
        touch.m_Phase = g_Frame == 1 ? TouchPhase::Began : TouchPhase::Moved;
        const int slot = (i * 40 + g_Frame) % kObjects;
        // The extra 1 keeps x off the border between two slots, where float rounding could pick
        // the wrong one. The y differs per finger but plays no part in the hit test.
        touch.m_Position = Vector2(slot * kSpacing + 1.0f, 100.0f + float(i));
    }
}

int32_t StandInTouchCount()
{
    return kFingers;
}

// The index is not checked: it must stay within 0 to 4, the range StandInTouchCount announces.
VorlaEngine::Touch StandInGetTouch(int32_t index)
{
    return g_Touches[size_t(index)];
}

// Time follows the frame number, not the speed of the run: frame 90 is always 1.5 seconds.
float StandInUnscaledTime()
{
    return float(g_Frame) / 60.0f;
}

struct Scene
{
    EventSystem* system = nullptr;
    TouchInputModule* module = nullptr;
};

Scene g_Scene;

// Allocation and construction are two steps, so Construct has to come before any other use of the
// object.
GameObject* NewObject(const char* name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object;
}

void BuildScene()
{
    Managed::RegisterInternalCall("VorlaEngine.Input::get_touchCount",
                                  reinterpret_cast<Managed::InternalCallFunction>(&StandInTouchCount));
    Managed::RegisterInternalCall("VorlaEngine.Input::GetTouch",
                                  reinterpret_cast<Managed::InternalCallFunction>(&StandInGetTouch));
    Managed::RegisterInternalCall("VorlaEngine.Time::get_unscaledTime",
                                  reinterpret_cast<Managed::InternalCallFunction>(&StandInUnscaledTime));
    GameObject* canvas = NewObject("Canvas");
    for (int i = 0; i < kObjects; ++i)
    {
        GameObject* object = NewObject("Item");
        object->get_transform()->SetParent(canvas->get_transform(), false);
        object->AddComponent<Handler>();
        g_Objects[size_t(i)] = object;
    }
    NewObject("Raycaster")->AddComponent<SlotRaycaster>();
    GameObject* holder = NewObject("EventSystem");
    g_Scene.system = holder->AddComponent<EventSystem>();
    g_Scene.module = holder->AddComponent<TouchInputModule>();
    // Threshold off: every moving frame drags.
    g_Scene.system->set_pixelDragThreshold(0);
    // Spends frame 1, the only Began frame, so the module has its five presses before a benchmark
    // starts.
    AdvanceFingers();
    g_Scene.module->Process();
}

// The collector's count only grows, so a collection during the run cannot hide an allocation.
// 4,800 new bytes over 100 iterations are reported as 48.
void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_frame"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

void BM_TouchModuleFrame(benchmark::State& state)
{
    // Lets buffers and caches reach their final size before the count is read.
    for (int i = 0; i < 100; ++i)
    {
        AdvanceFingers();
        g_Scene.module->Process();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        AdvanceFingers();
        g_Scene.module->Process();
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_TouchModuleFrame);

void BM_PlainPointerLoop(benchmark::State& state)
{
    Managed::Dictionary<int32_t, PointerEventData*>* table = Managed::NewDictionary<int32_t, PointerEventData*>();
    std::array<GameObject*, kFingers> pressed{};
    for (int i = 0; i < kFingers; ++i)
    {
        PointerEventData* data = PointerEventData::New(g_Scene.system);
        // Starts from the current touch, so the first delta is one step of 10 pixels and not a
        // jump from the origin.
        data->set_position(g_Touches[size_t(i)].m_Position);
        table->Add(i, data);
    }
    Managed::List<RaycastResult>* results = Managed::NewList<RaycastResult>();
    auto frame = [&]
    {
        AdvanceFingers();
        for (int i = 0; i < kFingers; ++i)
        {
            const VorlaEngine::Touch& touch = g_Touches[size_t(i)];
            PointerEventData* data = *table->Find(touch.m_FingerId);
            // The delta needs the old position, so it comes before the overwrite, and the raycast
            // needs the new one, so it comes after. A finger wrapping from slot 199 to 0 gets 1 -
            // 1991 = -1990 in x.
            data->set_delta(touch.m_Position - data->get_position());
            data->set_position(touch.m_Position);
            g_Scene.system->RaycastAll(data, results);
            // No check for an empty list: SlotRaycaster adds a result for every position. The list
            // is cleared before the next finger so that entry 0 is that finger's own hit.
            GameObject* over = (*results)[0].m_GameObject;
            results->Clear();
            GameObject* old = data->get_pointerEnter();
            if (old != over)
            {
                ExecuteEvents::Execute(old, data, ExecuteEvents::get_pointerExitHandler());
                ExecuteEvents::Execute(over, data, ExecuteEvents::get_pointerEnterHandler());
                data->set_pointerEnter(over);
            }
            // The object under the finger in its first frame stays the drag target, while enter
            // and exit follow the finger.
            if (pressed[size_t(i)] == nullptr)
            {
                pressed[size_t(i)] = over;
            }
            ExecuteEvents::Execute(pressed[size_t(i)], data, ExecuteEvents::get_dragHandler());
        }
    };
    for (int i = 0; i < 100; ++i)
    {
        frame();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        frame();
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_PlainPointerLoop);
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
    // The scene needs the runtime objects above, and the benchmark bodies need the scene. Those
    // objects are destroyed in reverse order when main returns.
    BuildScene();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
