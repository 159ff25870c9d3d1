// Component queries by managed type, called as the script side calls them.
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <utility>
#include <vector>

namespace BindingsTest
{
namespace
{
using GetComponentsInternal = ScriptingArrayPtr(ScriptingObjectPtr, ScriptingObjectPtr, bool, bool, bool, bool,
                                                ScriptingObjectPtr);
using GetComponentsForList = void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr);
using GetComponent = ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr);
using FastPath = void(ScriptingObjectPtr, ScriptingObjectPtr, void*);

std::vector<ScriptingObjectPtr> Elements(ScriptingArrayPtr array)
{
    std::vector<ScriptingObjectPtr> out;
    for (int32_t i = 0; i < GetScriptingArrayLength(array); ++i)
    {
        out.push_back(GetScriptingArrayElement(array, i));
    }
    return out;
}

// root [Box, Enemy]
//   a [Sphere, Boss]
//     a1 [Pickup]
//   b (inactive) [Box]
//     b1 (active itself) [Boss]
class ComponentQueryByType : public BindingsTest
{
protected:
    void SetUp() override
    {
        root = &NewGameObject("root");
        a = &NewGameObject("a");
        a1 = &NewGameObject("a1");
        b = &NewGameObject("b");
        b1 = &NewGameObject("b1");
        AddChild(*root, *a);
        AddChild(*a, *a1);
        AddChild(*root, *b);
        AddChild(*b, *b1);
        rootBox = Wrap(&AddEngineComponent(*root, "BoxCollider"));
        rootEnemy = Wrap(&AddScript(*root, ClassOfName("Game", "Enemy")));
        aSphere = Wrap(&AddEngineComponent(*a, "SphereCollider"));
        aBoss = Wrap(&AddScript(*a, ClassOfName("Game", "Boss")));
        a1Pickup = Wrap(&AddScript(*a1, ClassOfName("Game", "Pickup")));
        bBox = Wrap(&AddEngineComponent(*b, "BoxCollider"));
        b1Boss = Wrap(&AddScript(*b1, ClassOfName("Game", "Boss")));
        b->SetActive(false);
    }

    ScriptingArrayPtr Query(Vorla::GameObject& from, const char* namespaze, const char* name, bool recursive,
                            bool includeInactive, bool parents, bool typedArray = true)
    {
        return Icall<GetComponentsInternal>("GameObject::GetComponentsInternal")(
            Wrap(&from), SystemTypeOf(namespaze, name), typedArray, recursive, includeInactive, parents, nullptr);
    }

    // The answer a fast path ("GameObject::..." or "Component::GetComponentFastPath") writes over a
    // slot that held another object.
    ScriptingObjectPtr FastPathAnswer(const char* call, ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        ScriptingObjectPtr slots[2] = {rootEnemy, nullptr};
        Icall<FastPath>(call)(self, type, &slots[1]);
        return slots[0];
    }

    // What the fast path raised; it must have written null over the slot first.
    std::string FastPathRaised(const char* call, ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        ScriptingObjectPtr slots[2] = {rootEnemy, nullptr};
        std::string raised = RaisedBy([&] { Icall<FastPath>(call)(self, type, &slots[1]); });
        EXPECT_EQ(slots[0], nullptr);
        return raised;
    }

    // A script object of the engine class bound to the pair given.
    static ScriptingObjectPtr BoundTo(const char* className, InstanceID id, void* address)
    {
        ScriptingObjectPtr bound = NewScriptingObject(GetScriptingClassByAssembly("", "VorlaEngine", className));
        SetScriptingObjectInstanceID(bound, id);
        SetScriptingObjectCachedPtr(bound, address);
        return bound;
    }

    Vorla::GameObject* root = nullptr;
    Vorla::GameObject* a = nullptr;
    Vorla::GameObject* a1 = nullptr;
    Vorla::GameObject* b = nullptr;
    Vorla::GameObject* b1 = nullptr;
    ScriptingObjectPtr rootBox = nullptr;
    ScriptingObjectPtr rootEnemy = nullptr;
    ScriptingObjectPtr aSphere = nullptr;
    ScriptingObjectPtr aBoss = nullptr;
    ScriptingObjectPtr a1Pickup = nullptr;
    ScriptingObjectPtr bBox = nullptr;
    ScriptingObjectPtr b1Boss = nullptr;
};

TEST_F(ComponentQueryByType, ChildrenInPreOrderByEngineClassScriptClassAndInterface)
{
    struct Case
    {
        const char* namespaze;
        const char* name;
        bool includeInactive;
        std::vector<ScriptingObjectPtr> expected;
    };

    const Case cases[] = {
        {"VorlaEngine", "Collider", false, {rootBox, aSphere}},
        {"VorlaEngine", "Collider", true, {rootBox, aSphere, bBox}},
        // b1 is active itself but sits below the inactive b.
        {"Game", "Enemy", false, {rootEnemy, aBoss}},
        {"Game", "Enemy", true, {rootEnemy, aBoss, b1Boss}},
        {"Game", "IDamageable", false, {rootEnemy, aBoss}},
        {"Game", "Boss", true, {aBoss, b1Boss}},
        {"Game", "Pickup", false, {a1Pickup}},
        {"VorlaEngine", "MonoBehaviour", false, {rootEnemy, aBoss, a1Pickup}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.includeInactive ? " with inactive" : ""));
        ScriptingArrayPtr found = Query(*root, c.namespaze, c.name, true, c.includeInactive, false);
        EXPECT_EQ(Elements(found), c.expected);
    }
}

TEST_F(ComponentQueryByType, ArrayElementClassFollowsTheFlag)
{
    ScriptingClassPtr typed = GetScriptingObjectClass(Query(*root, "Game", "Enemy", true, false, false, true));
    ScriptingClassPtr plain = GetScriptingObjectClass(Query(*root, "Game", "Enemy", true, false, false, false));
    EXPECT_EQ(typed, GetScriptingArrayClass(GetScriptingClassByAssembly("", "Game", "Enemy"), 1));
    EXPECT_EQ(plain, GetScriptingArrayClass(GetScriptingManager().GetCommonClasses().component, 1));
}

TEST_F(ComponentQueryByType, ParentsWalkUpAndWithoutRecursionOnlyTheObject)
{
    EXPECT_EQ(Elements(Query(*a1, "Game", "Enemy", true, false, true)),
              (std::vector<ScriptingObjectPtr>{aBoss, rootEnemy}));
    EXPECT_EQ(Elements(Query(*a1, "Game", "Enemy", false, false, true)), std::vector<ScriptingObjectPtr>{});
    EXPECT_EQ(Elements(Query(*a1, "Game", "Pickup", false, false, true)), std::vector<ScriptingObjectPtr>{a1Pickup});
    // b1 and b are inactive in the hierarchy: skipped, but the walk goes on to root.
    EXPECT_EQ(Elements(Query(*b1, "VorlaEngine", "Collider", true, false, true)),
              std::vector<ScriptingObjectPtr>{rootBox});
    EXPECT_EQ(Elements(Query(*b1, "VorlaEngine", "Collider", true, true, true)),
              (std::vector<ScriptingObjectPtr>{bBox, rootBox}));
}

TEST_F(ComponentQueryByType, ListKeepsLargeEnoughBackingArrayAndClearsTheRest)
{
    auto* list = Managed::NewList<Managed::Object*>();
    for (int i = 0; i < 16; ++i)
    {
        list->Add(reinterpret_cast<Managed::Object*>(aSphere));
    }
    Managed::Array* items = list->m_Items;
    const int32_t capacity = items->m_Length;
    const int32_t version = list->m_Version;
    ASSERT_GE(capacity, 16);

    // Transform, BoxCollider and the Enemy script on root alone.
    Icall<GetComponentsForList>("Component::GetComponentsForListInternal")(
        rootBox, SystemTypeOf("VorlaEngine", "Component"), reinterpret_cast<ScriptingObjectPtr>(list));

    EXPECT_EQ(list->m_Items, items);
    EXPECT_EQ(list->m_Size, 3);
    EXPECT_EQ(list->m_Version, version + 1);
    EXPECT_EQ((*list)[1], reinterpret_cast<Managed::Object*>(rootBox));
    EXPECT_EQ((*list)[2], reinterpret_cast<Managed::Object*>(rootEnemy));
    for (int32_t i = 3; i < capacity; ++i)
    {
        EXPECT_EQ(static_cast<Managed::Object**>(items->Data())[i], nullptr) << i;
    }
}

TEST_F(ComponentQueryByType, ShortListGetsANewArrayOfTheMatchCount)
{
    auto* list = Managed::NewList<Managed::Object*>();
    Icall<GetComponentsInternal>("GameObject::GetComponentsInternal")(
        Wrap(root), SystemTypeOf("VorlaEngine", "Collider"), false, true, true, false,
        reinterpret_cast<ScriptingObjectPtr>(list));
    ASSERT_NE(list->m_Items, nullptr);
    EXPECT_EQ(list->m_Items->m_Length, 3);
    EXPECT_EQ(list->m_Size, 3);
    EXPECT_EQ((*list)[2], reinterpret_cast<Managed::Object*>(bBox));
}

TEST_F(ComponentQueryByType, ListOfValueTypeIsRefused)
{
    auto* list = Managed::NewList<int32_t>();
    list->Add(7);
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      Icall<GetComponentsForList>("Component::GetComponentsForListInternal")(
                          rootBox, SystemTypeOf("VorlaEngine", "Component"),
                          reinterpret_cast<ScriptingObjectPtr>(list));
                  }),
              "ArgumentException: The result list must be a generic List of a reference type.");
    EXPECT_EQ((*list)[0], 7);
    EXPECT_EQ(list->m_Size, 1);
}

TEST_F(ComponentQueryByType, NullTypeRaisesTheArgumentException)
{
    const std::function<void()> calls[] = {
        [&] { Icall<GetComponent>("GameObject::GetComponent")(Wrap(root), nullptr); },
        [&]
        {
            Icall<GetComponentsInternal>("GameObject::GetComponentsInternal")(Wrap(root), nullptr, true, true, true,
                                                                              false, nullptr);
        },
        [&]
        {
            ScriptingObjectPtr slot = rootBox;
            Icall<FastPath>("GameObject::GetComponentFastPath")(Wrap(root), nullptr, &slot + 1);
        },
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(RaisedBy(call), "ArgumentException: Type cannot be null.");
    }
}

TEST_F(ComponentQueryByType, SingleResultIsTheFirstInComponentOrder)
{
    EXPECT_EQ(Icall<GetComponent>("GameObject::GetComponent")(Wrap(root), SystemTypeOf("VorlaEngine", "Component")),
              Wrap(GetTransformOf(*root)));
    EXPECT_EQ(Icall<GetComponent>("GameObject::GetComponent")(Wrap(a), SystemTypeOf("Game", "Enemy")), aBoss);
    EXPECT_EQ(Icall<GetComponent>("GameObject::GetComponent")(Wrap(a), SystemTypeOf("Game", "Pickup")), nullptr);
}

TEST_F(ComponentQueryByType, FastPathWritesTheSlotAndSeesInactiveObjects)
{
    ScriptingObjectPtr slots[2] = {rootEnemy, rootEnemy};
    Icall<FastPath>("GameObject::GetComponentFastPath")(Wrap(b), SystemTypeOf("VorlaEngine", "Collider"), &slots[1]);
    EXPECT_EQ(slots[0], bBox);
    EXPECT_EQ(slots[1], rootEnemy);
    Icall<FastPath>("Component::GetComponentFastPath")(b1Boss, SystemTypeOf("Game", "Enemy"), &slots[1]);
    EXPECT_EQ(slots[0], b1Boss);
    // The general query without the include-inactive flag does not see it.
    EXPECT_EQ(Elements(Query(*b, "VorlaEngine", "Collider", false, false, false)), std::vector<ScriptingObjectPtr>{});

    ScriptingObjectPtr dead = Wrap(b);
    DestroyMadeObjects();
    slots[0] = rootEnemy;
    EXPECT_EQ(RaisedBy([&] { Icall<FastPath>("GameObject::GetComponentFastPath")(dead, nullptr, &slots[1]); }),
              "NullReferenceException: ");
    EXPECT_EQ(slots[0], nullptr);
}

// The second call of each pair is answered from the receiver pair and the type answer the first call
// confirmed and kept; it must still see the current components, a forged receiver and a dead one.
TEST_F(ComponentQueryByType, RepeatedFastPathCallsKeepEveryCheck)
{
    auto* fastPath = Icall<FastPath>("GameObject::GetComponentFastPath");
    ScriptingObjectPtr collider = SystemTypeOf("VorlaEngine", "Collider");
    ScriptingObjectPtr slots[2] = {};
    auto ask = [&](ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        slots[0] = rootEnemy;
        fastPath(self, type, &slots[1]);
        return slots[0];
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(ask(Wrap(a), collider), aSphere);
        EXPECT_EQ(ask(Wrap(a), SystemTypeOf("Game", "Enemy")), aBoss);
        EXPECT_EQ(ask(Wrap(a1), collider), nullptr);
        EXPECT_EQ(RaisedBy([&] { fastPath(Wrap(a), collider, nullptr); }),
                  "ArgumentException: GetComponentFastPath: no result slot.");
    }
    ScriptingObjectPtr a1Box = Wrap(&AddEngineComponent(*a1, "BoxCollider"));
    EXPECT_EQ(ask(Wrap(a1), collider), a1Box);

    // A game object's script object bound to the live sphere collider, whose pair the component
    // query has just confirmed on this thread.
    Icall<FastPath>("Component::GetComponentFastPath")(aSphere, collider, &slots[1]);
    ScriptingObjectPtr forged = NewScriptingObject(GetScriptingClassByAssembly("", "VorlaEngine", "GameObject"));
    SetScriptingObjectInstanceID(forged, GetScriptingObjectInstanceID(aSphere));
    SetScriptingObjectCachedPtr(forged, GetScriptingObjectCachedPtr(aSphere));
    slots[0] = rootEnemy;
    EXPECT_EQ(RaisedBy([&] { fastPath(forged, collider, &slots[1]); }), "NullReferenceException: ");
    EXPECT_EQ(slots[0], nullptr);

    ScriptingObjectPtr dead = Wrap(a);
    DestroyMadeObjects();
    slots[0] = rootEnemy;
    EXPECT_EQ(RaisedBy([&] { fastPath(dead, collider, &slots[1]); }), "NullReferenceException: ");
    EXPECT_EQ(slots[0], nullptr);
}

// The engine's classes with the names of Transform (4) and Collider (56) swapped, so that a manager
// over it gives the Collider type the transform's class id.
class SwappedNamesRegistry final : public ScriptingClassRegistry
{
public:
    void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const override
    {
        m_Engine.CollectDerivedClassIDs(baseClassID, classIDs);
    }

    const char* ClassIDToName(int32_t classID) const override
    {
        return classID == 4 ? "Collider" : classID == 56 ? "Transform" : m_Engine.ClassIDToName(classID);
    }

    int32_t GetBaseClassID(int32_t classID) const override { return m_Engine.GetBaseClassID(classID); }

private:
    const ScriptingClassRegistry& m_Engine = GetEngineClassRegistryView();
};

// Each step first asks again what an earlier call asked, so the receiver's kept answer is there,
// then changes one thing the answer depends on; the next call must see the change.
TEST_F(ComponentQueryByType, KeptReceiverAnswersFollowEveryChange)
{
    const char* const fastPath = "GameObject::GetComponentFastPath";
    ScriptingObjectPtr collider = SystemTypeOf("VorlaEngine", "Collider");
    ScriptingObjectPtr component = SystemTypeOf("VorlaEngine", "Component");
    auto ask = [&](ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return FastPathAnswer(fastPath, self, type);
    };
    ScriptingObjectPtr aTransform = Wrap(GetTransformOf(*a));
    ScriptingObjectPtr rootTransform = Wrap(GetTransformOf(*root));

    // Another type on the same receiver.
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);
    EXPECT_EQ(ask(Wrap(a), component), aTransform);
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);

    // Added, taken out without being destroyed, put back last.
    EXPECT_EQ(ask(Wrap(a1), collider), nullptr);
    ScriptingObjectPtr a1Box = Wrap(&AddEngineComponent(*a1, "BoxCollider"));
    EXPECT_EQ(ask(Wrap(a1), collider), a1Box);
    Vorla::Component& sphere = *a->GetComponentAtIndex(1);
    ASSERT_EQ(Wrap(&sphere), aSphere);
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);
    a->RemoveComponentEntry(1);
    EXPECT_EQ(ask(Wrap(a), collider), nullptr);
    a->AttachComponentQuietly(sphere);
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);

    // Reordered by hand, then by the transform check that puts the transform first again.
    EXPECT_EQ(ask(Wrap(root), component), rootTransform);
    std::swap(root->GetComponentEntriesInternal()[0], root->GetComponentEntriesInternal()[1]);
    EXPECT_EQ(ask(Wrap(root), component), rootBox);
    EXPECT_EQ(root->ReconcileTransforms(false, true), 1);
    EXPECT_EQ(ask(Wrap(root), component), rootTransform);

    // A script object bound to a's id and root's address, and one bound to root's id and a's.
    for (const auto& [id, address] : {std::pair{a, root}, std::pair{root, a}})
    {
        EXPECT_EQ(ask(Wrap(id), collider), id == a ? aSphere : rootBox);
        EXPECT_EQ(FastPathRaised(fastPath, BoundTo("GameObject", id->GetInstanceID(), address), collider),
                  "NullReferenceException: ");
    }

    // Bound to a's address under more other ids than the kept answers have places, so some share a's.
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);
    ScriptingObjectPtr misbound = BoundTo("GameObject", 0, a);
    int answered = 0;
    for (int32_t offset = 1; offset <= 4096; ++offset)
    {
        SetScriptingObjectInstanceID(misbound, a->GetInstanceID() + offset);
        answered += RaisedBy([&] { ask(misbound, collider); }).empty() ? 1 : 0;
    }
    EXPECT_EQ(answered, 0);

    // A second manager, whose table gives the Collider type the transform's class id, and back.
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);
    {
        SwappedNamesRegistry swapped;
        ::ScriptingManager second(swapped);
        second.RebuildClassIDToScriptingClass();
        EXPECT_EQ(ask(Wrap(a), collider), aTransform);
        second.RebuildClassIDToScriptingClass();
        EXPECT_EQ(ask(Wrap(a), collider), aTransform);
    }
    EXPECT_EQ(ask(Wrap(a), collider), aSphere);

    // The receiver destroyed.
    // The receiver destroyed: its own script object, and a copy bound to the same pair, which the
    // destruction does not clear.
    ScriptingObjectPtr dead = Wrap(a1);
    ScriptingObjectPtr copy = BoundTo("GameObject", a1->GetInstanceID(), a1);
    EXPECT_EQ(ask(copy, collider), a1Box);
    const uint64_t keptVersion = a1->GetComponentListVersion();
    void* const deadAddress = a1;
    DestroyMadeObjects();
    EXPECT_EQ(FastPathRaised(fastPath, dead, collider), "NullReferenceException: ");
    // A new game object at the freed address with the same list version must not revive the answer.
    std::vector<Vorla::GameObject*> fresh;
    while (fresh.size() < 64 && (fresh.empty() || fresh.back() != deadAddress))
    {
        fresh.push_back(&NewGameObject("fresh"));
    }
    if (fresh.back() == deadAddress)
    {
        while (fresh.back()->GetComponentListVersion() < keptVersion)
        {
            fresh.back()->GetComponentEntriesInternal();
        }
        ASSERT_EQ(fresh.back()->GetComponentListVersion(), keptVersion);
    }
    EXPECT_EQ(FastPathRaised(fastPath, copy, collider), "NullReferenceException: ");
}

// A component receiver keeps its answer too, for its game object's components.
TEST_F(ComponentQueryByType, KeptComponentReceiverAnswersFollowItsGameObject)
{
    const char* const fastPath = "Component::GetComponentFastPath";
    ScriptingObjectPtr collider = SystemTypeOf("VorlaEngine", "Collider");
    ScriptingObjectPtr box = SystemTypeOf("VorlaEngine", "BoxCollider");
    ScriptingObjectPtr component = SystemTypeOf("VorlaEngine", "Component");
    auto ask = [&](ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return FastPathAnswer(fastPath, self, type);
    };
    ScriptingObjectPtr aTransform = Wrap(GetTransformOf(*a));
    ScriptingObjectPtr a1Transform = Wrap(GetTransformOf(*a1));

    EXPECT_EQ(ask(aBoss, collider), aSphere);
    EXPECT_EQ(ask(aBoss, component), aTransform);
    EXPECT_EQ(ask(aBoss, box), nullptr);
    ScriptingObjectPtr aBox = Wrap(&AddEngineComponent(*a, "BoxCollider"));
    EXPECT_EQ(ask(aBoss, box), aBox);

    // The link to its game object changed alone, then put back.
    auto& boss = *static_cast<Vorla::Component*>(static_cast<Object*>(GetScriptingObjectCachedPtr(aBoss)));
    EXPECT_EQ(ask(aBoss, component), aTransform);
    boss.SetGameObjectInternal(a1);
    EXPECT_EQ(ask(aBoss, component), a1Transform);
    boss.SetGameObjectInternal(a);
    EXPECT_EQ(ask(aBoss, component), aTransform);

    // A component's script object bound to the game object's pair, whose answer the game object's
    // own query has just kept.
    ASSERT_EQ(FastPathAnswer("GameObject::GetComponentFastPath", Wrap(a), collider), aSphere);
    EXPECT_EQ(FastPathRaised(fastPath, BoundTo("BoxCollider", a->GetInstanceID(), a), collider),
              "NullReferenceException: ");
}
} // namespace
} // namespace BindingsTest
