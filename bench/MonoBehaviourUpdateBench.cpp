// 10,000 script behaviours' Update through the behaviour manager and MonoBehaviour::CallUpdateMethod
// (one active game object each), against direct C++ virtual calls of the same work on 10,000
// native objects. A third case runs 10,000 native behaviours through the same manager, to show how
// the cost splits between the update list and the script call; the fourth, like with like, makes
// each native behaviour do the same reads as a script one (its game object, a separate instance
// reached by an indirect call), each on its own active game object.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kBehaviourCount = 10000;

// The script side's engine classes, as far as a script behaviour needs them.
class EngineObject : public Managed::ScriptObject
{
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

class Component : public EngineObject
{
};

class BehaviourBase : public Component
{
};

class ScriptBehaviour : public BehaviourBase
{
};

class ScriptableObject : public EngineObject
{
};

class BenchBehaviour : public ScriptBehaviour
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

Managed::Class* const s_EngineObject = Managed::ClassBuilder<EngineObject>("VorlaEngine.dll", "VorlaEngine", "Object")
                                           .Field<&EngineObject::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
                                           .Field<&EngineObject::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
                                           .Register();
Managed::Class* const s_Component =
    Managed::ClassBuilder<Component>("VorlaEngine.dll", "VorlaEngine", "Component").Parent<EngineObject>().Register();
Managed::Class* const s_Behaviour =
    Managed::ClassBuilder<BehaviourBase>("VorlaEngine.dll", "VorlaEngine", "Behaviour").Parent<Component>().Register();
Managed::Class* const s_MonoBehaviour =
    Managed::ClassBuilder<ScriptBehaviour>("VorlaEngine.dll", "VorlaEngine", "MonoBehaviour")
        .Parent<BehaviourBase>()
        .Register();
Managed::Class* const s_ScriptableObject =
    Managed::ClassBuilder<ScriptableObject>("VorlaEngine.dll", "VorlaEngine", "ScriptableObject")
        .Parent<EngineObject>()
        .Register();
Managed::Class* const s_BenchBehaviour =
    Managed::ClassBuilder<BenchBehaviour>("Assembly-CSharp.dll", "", "BenchBehaviour")
        .Parent<ScriptBehaviour>()
        .Field<&BenchBehaviour::m_Count>("m_Count")
        .Field<&BenchBehaviour::m_Total>("m_Total")
        .Method<&BenchBehaviour::Update>("Update")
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

class NativeBehaviour
{
public:
    virtual ~NativeBehaviour() = default;
    virtual void Update() = 0;
};

class NativeCounter final : public NativeBehaviour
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

// The same work as an engine behaviour in the behaviour manager's list.
class NativeListedBehaviour final : public Behaviour
{
public:
    explicit NativeListedBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    void Update() override
    {
        m_Count += 1;
        m_Total += static_cast<float>(m_Count) * 0.5F;
    }

    void AddToUpdateLists() override { GetBehaviourManager().LinkBehaviour(m_Node, 0); }

    void RemoveFromUpdateLists() override { GetBehaviourManager().UnlinkBehaviour(m_Node); }

    ListNode m_Node{nullptr, nullptr, this};
    int32_t m_Count = 0;
    float m_Total = 0.0F;
};

// Like with like for the script case: an engine behaviour that does what a script behaviour's
// update does besides the managed call. It reads its own record, checks that it has a started
// instance and that its game object is active in the hierarchy, and then calls the work through an
// indirect call on a separate heap object, as the script call reaches the script object.
class NativeScriptLikeBehaviour final : public Behaviour
{
public:
    explicit NativeScriptLikeBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    void Update() override
    {
        if (m_Instance == nullptr || !m_Started || !m_Holder->IsActiveInHierarchy())
        {
            return;
        }
        m_Instance->Update();
    }

    // Never attached to a game object: the benchmark links it into its own manager.
    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    ListNode m_Node{nullptr, nullptr, this};
    Vorla::GameObject* m_Holder = nullptr;
    std::unique_ptr<NativeBehaviour> m_Instance;
    bool m_Started = true;
};

void StartEngine()
{
    static EngineClassView view;
    static ScriptingManager* manager = new ScriptingManager(view);
    StartEngineClasses();
    manager->GetCommonClasses().Init();
    InstallScriptingBridgeHooks();
}

// Each behaviour on its own active game object, as in a scene.
void MakeScriptBehaviours()
{
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        Vorla::GameObject& holder = CreateGameObjectWithComponents("Bench", "Transform", nullptr);
        EngineString error;
        AddComponentWithRequirements(holder, MonoBehaviour::kClassID,
                                     reinterpret_cast<ScriptingClassPtr>(s_BenchBehaviour), error);
    }
    // The first pass runs Start and integrates the new list members.
    GetBehaviourManager().Update();
}

void BM_ScriptUpdateThroughBehaviourManager(benchmark::State& state)
{
    static const bool made = (MakeScriptBehaviours(), true);
    (void)made;
    for (auto _ : state)
    {
        GetBehaviourManager().Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

BENCHMARK(BM_ScriptUpdateThroughBehaviourManager)->Unit(benchmark::kMicrosecond);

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

void BM_NativeUpdateThroughBehaviourManager(benchmark::State& state)
{
    // A manager of its own, so the script behaviours of the first case are not in the list.
    BehaviourManager manager;
    std::vector<NativeListedBehaviour*> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        auto* behaviour = static_cast<NativeListedBehaviour*>(ProduceObject<NativeListedBehaviour>(kMemDefault, 0));
        manager.LinkBehaviour(behaviour->m_Node, 0);
        behaviours.push_back(behaviour);
    }
    manager.IntegrateLists();
    for (auto _ : state)
    {
        manager.Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    for (NativeListedBehaviour* behaviour : behaviours)
    {
        behaviour->m_Node.Unlink();
        DeleteUnregisteredObject(behaviour);
    }
}

BENCHMARK(BM_NativeUpdateThroughBehaviourManager)->Unit(benchmark::kMicrosecond);

void BM_NativeScriptLikeUpdateThroughBehaviourManager(benchmark::State& state)
{
    BehaviourManager manager;
    std::vector<NativeScriptLikeBehaviour*> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        Vorla::GameObject& holder = CreateGameObjectWithComponents("Bench", "Transform", nullptr);
        auto* behaviour =
            static_cast<NativeScriptLikeBehaviour*>(ProduceObject<NativeScriptLikeBehaviour>(kMemDefault, 0));
        behaviour->m_Holder = &holder;
        behaviour->m_Instance = std::make_unique<NativeCounter>();
        manager.LinkBehaviour(behaviour->m_Node, 0);
        behaviours.push_back(behaviour);
    }
    manager.IntegrateLists();
    for (auto _ : state)
    {
        manager.Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    for (NativeScriptLikeBehaviour* behaviour : behaviours)
    {
        behaviour->m_Node.Unlink();
        DeleteUnregisteredObject(behaviour);
    }
}

BENCHMARK(BM_NativeScriptLikeUpdateThroughBehaviourManager)->Unit(benchmark::kMicrosecond);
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
