/*
 * Gives the game-code tests real game objects whose parent and child links live in a side table,
 * plus a behaviour that records its calls. The hook object passed to the test setup points the
 * engine's game-object hooks at one shared FakeHierarchy, so engine code asks these maps for
 * parents and children. Test behaviours link themselves into the three update managers and append
 * to one shared log. Hierarchy and log both outlive a single test, so a test has to empty what it
 * fills.
 */
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Testing/TestSetup.h"

#include <algorithm>

namespace
{
// The fake hierarchy answers the game-object hooks of every test.
struct FakeHierarchyHooks
{
    FakeHierarchyHooks() { Vorla::SetGameObjectHooks(&GetFakeHierarchy()); }
};
} // namespace

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, FakeHierarchyHooks);

FakeHierarchy& GetFakeHierarchy()
{
    // Constructed at the first call, which is the one made while the hooks are installed, and kept
    // for the whole run.
    static FakeHierarchy hierarchy;
    return hierarchy;
}

Vorla::Component* FakeHierarchy::GetParentTransform(Vorla::Component& transform)
{
    auto found = m_Parent.find(&transform);
    return found != m_Parent.end() ? found->second : nullptr;
}

size_t FakeHierarchy::GetChildCount(Vorla::Component& transform)
{
    auto found = m_Children.find(&transform);
    return found != m_Children.end() ? found->second.size() : 0;
}

Vorla::Component* FakeHierarchy::GetChildTransform(Vorla::Component& transform, size_t index)
{
    // An index past the end throws from at(). A transform without children gets an empty list here
    // first, so index 0 throws for it too.
    return m_Children[&transform].at(index);
}

void FakeHierarchy::RemoveFromParent(Vorla::Component& transform)
{
    auto found = m_Parent.find(&transform);
    if (found == m_Parent.end())
    {
        return;
    }
    std::vector<Vorla::Component*>& siblings = m_Children[found->second];
    // The erase needs find to succeed: SetParent writes both maps together, so a transform with a
    // parent entry is in that parent's list.
    siblings.erase(std::find(siblings.begin(), siblings.end(), &transform));
    m_Parent.erase(found);
}

void FakeHierarchy::SetParent(Vorla::GameObject& child, Vorla::GameObject& parent)
{
    Vorla::Component* childTransform = child.GetTransform();
    // Detaching first keeps a transform in one child list. Moving it from A to B without this
    // would leave it listed under A as well.
    RemoveFromParent(*childTransform);
    m_Parent[childTransform] = parent.GetTransform();
    m_Children[parent.GetTransform()].push_back(childTransform);
}

void FakeHierarchy::Clear()
{
    m_Parent.clear();
    m_Children.clear();
}

Vorla::GameObject& MakeGameObject(const char* name, std::initializer_list<const char*> components)
{
    Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    for (const char* component : components)
    {
        AddComponentsByName(gameObject, component, nullptr);
    }
    return gameObject;
}

std::vector<int32_t> ComponentClasses(const Vorla::GameObject& gameObject)
{
    std::vector<int32_t> classes;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
    }
    return classes;
}

std::vector<std::string>& BehaviourLog()
{
    static std::vector<std::string> log;
    return log;
}

void TestBehaviour::Update()
{
    BehaviourLog().push_back(name + ".Update");
    // Calling a copy keeps the running function alive if the callback assigns a new onUpdate. An
    // empty one tests false and is skipped.
    if (std::function<void()> callback = onUpdate)
    {
        callback();
    }
}

void TestBehaviour::FixedUpdate()
{
    BehaviourLog().push_back(name + ".FixedUpdate");
}

void TestBehaviour::LateUpdate()
{
    BehaviourLog().push_back(name + ".LateUpdate");
}

void TestBehaviour::AddToUpdateLists()
{
    // Each manager gets a node of its own, because one node holds a single pair of neighbours and
    // can't sit in three lists.
    GetBehaviourManager().LinkBehaviour(updateNode, order);
    GetFixedBehaviourManager().LinkBehaviour(fixedNode, order);
    GetLateBehaviourManager().LinkBehaviour(lateNode, order);
}

void TestBehaviour::RemoveFromUpdateLists()
{
    GetBehaviourManager().UnlinkBehaviour(updateNode);
    GetFixedBehaviourManager().UnlinkBehaviour(fixedNode);
    GetLateBehaviourManager().UnlinkBehaviour(lateNode);
    // A copy: the callback may replace itself.
    if (std::function<void()> callback = onRemove)
    {
        callback();
    }
}

TestBehaviour& AddTestBehaviour(Vorla::GameObject& owner, const char* name, int32_t order)
{
    auto& behaviour = *static_cast<TestBehaviour*>(ProduceObject<TestBehaviour>(kMemDefault, 0));
    behaviour.name = name;
    // AddToUpdateLists links with this value, so it is set before the behaviour is attached to its
    // owner.
    behaviour.order = order;
    Object::AssignNewInstanceID(behaviour);
    owner.AttachComponent(behaviour);
    return behaviour;
}
