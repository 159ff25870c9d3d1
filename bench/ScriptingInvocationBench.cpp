// 10,000 behaviours' Update called through ScriptingInvocation (one frame per call, as the player
// loop builds them) against direct C++ virtual calls doing the same work. The wrapper-only case
// calls the runtime's invoke without a frame, to show how the cost splits between frame and runtime.
// The like-with-like case makes the native call the way a reflective call is made: through a
// checked method record and its invoker, with a frame on the thread's chain and the exception caught.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kBehaviourCount = 10000;

class BenchBehaviour : public Managed::ScriptObject
{
public:
    int32_t m_Count;
    float m_Total;

    void Update()
    {
        m_Count += 1;
        m_Total += static_cast<float>(m_Count) * 0.5F;
    }
};

Managed::Class* const s_BenchBehaviour =
    Managed::ClassBuilder<BenchBehaviour>("Assembly-CSharp.dll", "", "BenchBehaviour")
        .Field<&BenchBehaviour::m_Count>("m_Count")
        .Field<&BenchBehaviour::m_Total>("m_Total")
        .Method<&BenchBehaviour::Update>("Update")
        .Register();

class NativeBehaviour
{
public:
    virtual ~NativeBehaviour() = default;
    virtual void Update() = 0;
};

class NativeCounter : public NativeBehaviour
{
public:
    void Update() override
    {
        m_Count += 1;
        m_Total += static_cast<float>(m_Count) * 0.5F;
    }

    int32_t m_Count = 0;
    float m_Total = 0.0F;
};

struct ManagedBehaviours
{
    ScriptingGCHandle arrayHandle = 0;
    std::vector<ScriptingObjectPtr> objects;
    ScriptingMethodPtr update = nullptr;
};

ManagedBehaviours& GetManagedBehaviours()
{
    static ManagedBehaviours behaviours = []
    {
        ManagedBehaviours made;
        ScriptingClassPtr klass = reinterpret_cast<ScriptingClassPtr>(s_BenchBehaviour);
        // The managed array keeps the behaviours alive; the collector does not move them.
        ScriptingArrayPtr array = NewScriptingArray(klass, 8, kBehaviourCount);
        made.arrayHandle = NewScriptingGCHandle(array);
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            ScriptingObjectPtr object = NewScriptingObject(klass);
            SetScriptingArrayElement(array, i, object);
            made.objects.push_back(object);
        }
        made.update = FindScriptingMethod(klass, "Update", 0);
        return made;
    }();
    return behaviours;
}

void BM_UpdateThroughScriptingInvocation(benchmark::State& state)
{
    ManagedBehaviours& behaviours = GetManagedBehaviours();
    for (auto _ : state)
    {
        for (ScriptingObjectPtr object : behaviours.objects)
        {
            ScriptingInvocation invocation(behaviours.update);
            invocation.object = object;
            invocation.objectInstanceIDContextForException = 1;
            benchmark::DoNotOptimize(invocation.Invoke());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

BENCHMARK(BM_UpdateThroughScriptingInvocation)->Unit(benchmark::kMicrosecond);

void BM_UpdateThroughWrapperOnly(benchmark::State& state)
{
    ManagedBehaviours& behaviours = GetManagedBehaviours();
    for (auto _ : state)
    {
        for (ScriptingObjectPtr object : behaviours.objects)
        {
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(InvokeScriptingMethod(behaviours.update, object, nullptr, 0, &exception, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

BENCHMARK(BM_UpdateThroughWrapperOnly)->Unit(benchmark::kMicrosecond);

void BM_UpdateThroughVirtualCall(benchmark::State& state)
{
    std::vector<std::unique_ptr<NativeBehaviour>> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        behaviours.push_back(std::make_unique<NativeCounter>());
    }
    for (auto _ : state)
    {
        for (const std::unique_ptr<NativeBehaviour>& behaviour : behaviours)
        {
            behaviour->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

BENCHMARK(BM_UpdateThroughVirtualCall)->Unit(benchmark::kMicrosecond);

// Like with like for the script call: a native call made the way a reflective call must be made.
// The method is known by a record (its invoker and parameter count), which is checked against the
// call; a frame is pushed on the calling thread's chain for the call's duration; the target is
// reached through the record's invoker; a thrown exception is caught and handed back in a slot.
struct NativeFrame
{
    const void* method;
    const NativeFrame* caller;
};

struct NativeMethodRecord
{
    void (*invoker)(const NativeMethodRecord& method, void* target);
    int32_t paramCount;
};

thread_local const NativeFrame* t_NativeTop = nullptr;

// Out of line, as the runtime's invoke is; the slot answers whether the call threw.
[[gnu::noinline]] bool CallThroughRecord(const NativeMethodRecord& method, void* target, int32_t count, bool* threw)
{
    *threw = false;
    if (method.invoker == nullptr || count != method.paramCount || target == nullptr) [[unlikely]]
    {
        return false;
    }
    NativeFrame frame{&method, t_NativeTop};
    t_NativeTop = &frame;
    try
    {
        method.invoker(method, target);
        t_NativeTop = frame.caller;
        return true;
    }
    catch (...)
    {
        t_NativeTop = frame.caller;
        *threw = true;
    }
    return false;
}

void BM_UpdateThroughNativeMethodRecord(benchmark::State& state)
{
    std::vector<std::unique_ptr<NativeBehaviour>> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        behaviours.push_back(std::make_unique<NativeCounter>());
    }
    const NativeMethodRecord update{
        [](const NativeMethodRecord&, void* target) { static_cast<NativeBehaviour*>(target)->Update(); }, 0};
    for (auto _ : state)
    {
        for (const std::unique_ptr<NativeBehaviour>& behaviour : behaviours)
        {
            bool threw = false;
            benchmark::DoNotOptimize(CallThroughRecord(update, behaviour.get(), 0, &threw));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

BENCHMARK(BM_UpdateThroughNativeMethodRecord)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    const char* runtimeArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, runtimeArgs))
    {
        fprintf(stderr, "Zintra initialization failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownScriptingRuntime();
    return 0;
}
