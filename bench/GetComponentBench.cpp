// The script side's generic GetComponent through the fast path, on a game object with 8 components
// (a transform and 7 script behaviours), against the engine's own query by class id on the same
// game object: a hit on the transform and a miss that walks all 8; the hit again over 1,024 such
// game objects, each asked in turn, by its game object and by one of its behaviours (and the engine's
// query that also reads the found component's script object, as the script call's answer does, and
// that query started from each behaviour's script object, as the script call starts).
// Then "== null" on a live and on a destroyed engine object against the engine's instance-id
// look-up. Aim: the script side within 2x of the engine.
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
// Stand-ins for the script behaviour classes, which the script-side API does not have yet.
class BenchBehaviourBase : public VorlaEngine::Component
{
};

class BenchMonoBehaviour : public BenchBehaviourBase
{
};

class BenchScript : public BenchMonoBehaviour
{
};

Managed::Class* const s_Behaviour =
    Managed::ClassBuilder<BenchBehaviourBase>("VorlaEngine.dll", "VorlaEngine", "Behaviour")
        .Parent<VorlaEngine::Component>()
        .Register();
Managed::Class* const s_MonoBehaviour =
    Managed::ClassBuilder<BenchMonoBehaviour>("VorlaEngine.dll", "VorlaEngine", "MonoBehaviour")
        .Parent<BenchBehaviourBase>()
        .Register();
Managed::Class* const s_BenchScript = Managed::ClassBuilder<BenchScript>("Assembly-CSharp.dll", "", "BenchScript")
                                          .Parent<BenchMonoBehaviour>()
                                          .Register();

class EngineClassView final : public ScriptingClassRegistry
{
public:
    void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const override
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ::CollectDerivedClassIDs(baseClassID, ids, false);
        classIDs.assign(ids.begin(), ids.end());
    }

    const char* ClassIDToName(int32_t classID) const override { return ::ClassIDToName(classID); }

    int32_t GetBaseClassID(int32_t classID) const override { return ::GetBaseClassID(classID); }
};

void StartEngine()
{
    static EngineClassView view;
    static ScriptingManager* manager = new ScriptingManager(view);
    StartEngineClasses();
    manager->GetCommonClasses().Init();
    manager->RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();
}

Vorla::GameObject& MakeHolder()
{
    Vorla::GameObject& holder = CreateGameObjectWithComponents("Bench", "Transform", nullptr);
    for (int i = 0; i < 7; ++i)
    {
        EngineString error;
        AddComponentWithRequirements(holder, MonoBehaviour::kClassID,
                                     reinterpret_cast<ScriptingClassPtr>(s_BenchScript), error);
    }
    return holder;
}

// The one game object that both sides of the component queries search, so that they read the same
// component list at the same addresses.
Vorla::GameObject& QueriedHolder()
{
    static Vorla::GameObject& holder = MakeHolder();
    return holder;
}

VorlaEngine::GameObject* ScriptOf(Vorla::GameObject& holder)
{
    return reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&holder));
}

void BM_ScriptGetComponentHit(benchmark::State& state)
{
    VorlaEngine::GameObject* holder = ScriptOf(QueriedHolder());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holder->GetComponent<VorlaEngine::Transform>());
    }
}

BENCHMARK(BM_ScriptGetComponentHit);

void BM_EngineQueryHit(benchmark::State& state)
{
    Vorla::GameObject& holder = QueriedHolder();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holder.FindComponentDerivedFrom(Transform::kClassID));
    }
}

BENCHMARK(BM_EngineQueryHit);

// The pattern of real scripts: many game objects, each asked in turn for its own transform, as every
// behaviour asks its own game object each frame. Both sides walk the same objects in the same order.
constexpr size_t kManyObjects = 1024;

const std::vector<Vorla::GameObject*>& ManyHolders()
{
    static const std::vector<Vorla::GameObject*> holders = []
    {
        std::vector<Vorla::GameObject*> made;
        for (size_t i = 0; i < kManyObjects; ++i)
        {
            made.push_back(&MakeHolder());
        }
        return made;
    }();
    return holders;
}

void BM_ScriptGetComponentHitManyObjects(benchmark::State& state)
{
    std::vector<VorlaEngine::GameObject*> holders;
    for (Vorla::GameObject* holder : ManyHolders())
    {
        holders.push_back(ScriptOf(*holder));
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holders[next]->GetComponent<VorlaEngine::Transform>());
        next = (next + 1) % kManyObjects;
    }
}

BENCHMARK(BM_ScriptGetComponentHitManyObjects);

void BM_EngineQueryHitManyObjects(benchmark::State& state)
{
    const std::vector<Vorla::GameObject*>& holders = ManyHolders();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holders[next]->FindComponentDerivedFrom(Transform::kClassID));
        next = (next + 1) % kManyObjects;
    }
}

BENCHMARK(BM_EngineQueryHitManyObjects);

// The same, asked by a behaviour of each game object (the second component), as scripts ask.
void BM_ScriptComponentGetComponentHitManyObjects(benchmark::State& state)
{
    std::vector<VorlaEngine::Component*> behaviours;
    for (Vorla::GameObject* holder : ManyHolders())
    {
        behaviours.push_back(
            reinterpret_cast<VorlaEngine::Component*>(GetOrCreateScriptingWrapper(holder->GetComponentAtIndex(1))));
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(behaviours[next]->GetComponent<VorlaEngine::Transform>());
        next = (next + 1) % kManyObjects;
    }
}

BENCHMARK(BM_ScriptComponentGetComponentHitManyObjects);

void BM_EngineComponentQueryHitManyObjects(benchmark::State& state)
{
    std::vector<Vorla::Component*> behaviours;
    for (Vorla::GameObject* holder : ManyHolders())
    {
        behaviours.push_back(holder->GetComponentAtIndex(1));
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(behaviours[next]->GetGameObjectPtr()->FindComponentDerivedFrom(Transform::kClassID));
        next = (next + 1) % kManyObjects;
    }
}

BENCHMARK(BM_EngineComponentQueryHitManyObjects);

// The engine's query with the reads the script call's answer makes on top of it: the script call
// hands back the found component's script object, so it reads the found component as well, which
// the query alone never touches (over 1,024 game objects that is one more cold object a call).
void BM_EngineComponentQueryToScriptObjectManyObjects(benchmark::State& state)
{
    std::vector<Vorla::Component*> behaviours;
    for (Vorla::GameObject* holder : ManyHolders())
    {
        behaviours.push_back(holder->GetComponentAtIndex(1));
    }
    size_t next = 0;
    for (auto _ : state)
    {
        Vorla::Component* found = behaviours[next]->GetGameObjectPtr()->FindComponentDerivedFrom(Transform::kClassID);
        benchmark::DoNotOptimize(found != nullptr ? found->GetCachedScriptingObject() : nullptr);
        next = (next + 1) % kManyObjects;
    }
}

BENCHMARK(BM_EngineComponentQueryToScriptObjectManyObjects);

// Like with like for the script call: the engine's query started, as the script call starts, from
// each behaviour's script object (its cached native pointer), handing back the found component's
// script object. The script call reads the same objects, plus its kept answer for the receiver.
void BM_EngineComponentQueryFromScriptObjectManyObjects(benchmark::State& state)
{
    std::vector<ScriptingObjectPtr> behaviours;
    for (Vorla::GameObject* holder : ManyHolders())
    {
        behaviours.push_back(GetOrCreateScriptingWrapper(holder->GetComponentAtIndex(1)));
    }
    size_t next = 0;
    for (auto _ : state)
    {
        auto* behaviour = static_cast<Vorla::Component*>(GetScriptingObjectCachedPtr(behaviours[next]));
        Vorla::Component* found = behaviour->GetGameObjectPtr()->FindComponentDerivedFrom(Transform::kClassID);
        benchmark::DoNotOptimize(found != nullptr ? found->GetCachedScriptingObject() : nullptr);
        next = (next + 1) % kManyObjects;
    }
}

BENCHMARK(BM_EngineComponentQueryFromScriptObjectManyObjects);

void BM_ScriptGetComponentMiss(benchmark::State& state)
{
    VorlaEngine::GameObject* holder = ScriptOf(QueriedHolder());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holder->GetComponent<VorlaEngine::RectTransform>());
    }
}

BENCHMARK(BM_ScriptGetComponentMiss);

void BM_EngineQueryMiss(benchmark::State& state)
{
    Vorla::GameObject& holder = QueriedHolder();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holder.FindComponentDerivedFrom(UI::RectTransform::kClassID));
    }
}

BENCHMARK(BM_EngineQueryMiss);

void BM_ScriptEqualsNull(benchmark::State& state)
{
    Vorla::GameObject& live = MakeHolder();
    Vorla::GameObject& doomed = MakeHolder();
    VorlaEngine::GameObject* liveScript = ScriptOf(live);
    VorlaEngine::GameObject* destroyedScript = ScriptOf(doomed);
    DestroyGameObject(doomed);
    const bool destroyed = state.range(0) != 0;
    VorlaEngine::Object* object = destroyed ? destroyedScript : liveScript;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(VorlaEngine::Object::op_Equality(object, nullptr));
    }
}

BENCHMARK(BM_ScriptEqualsNull)->Arg(0)->Arg(1);

void BM_EngineInstanceIDLookup(benchmark::State& state)
{
    Vorla::GameObject& live = MakeHolder();
    Vorla::GameObject& doomed = MakeHolder();
    const InstanceID liveID = live.GetInstanceID();
    const InstanceID destroyedID = doomed.GetInstanceID();
    DestroyGameObject(doomed);
    const InstanceID id = state.range(0) != 0 ? destroyedID : liveID;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(InstanceIDToObject(id, false) == nullptr);
    }
}

BENCHMARK(BM_EngineInstanceIDLookup)->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv)
{
    const char* runtimeArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, runtimeArgs))
    {
        fprintf(stderr, "Zintra initialization failed\n");
        return 1;
    }
    StartEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
