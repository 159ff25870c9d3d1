#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Testing/TestReports.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A transform hierarchy kept beside the objects, installed as the game-object hooks for every test.
class FakeHierarchy : public Vorla::GameObjectHooks
{
public:
    Vorla::Component* GetParentTransform(Vorla::Component& transform) override;
    size_t GetChildCount(Vorla::Component& transform) override;
    Vorla::Component* GetChildTransform(Vorla::Component& transform, size_t index) override;
    void RemoveFromParent(Vorla::Component& transform) override;

    void SetParent(Vorla::GameObject& child, Vorla::GameObject& parent);
    void Clear();

private:
    std::map<Vorla::Component*, Vorla::Component*> m_Parent;
    std::map<Vorla::Component*, std::vector<Vorla::Component*>> m_Children;
};

FakeHierarchy& GetFakeHierarchy();

// A game object with a Transform and the named components.
Vorla::GameObject& MakeGameObject(const char* name, std::initializer_list<const char*> components = {});
std::vector<int32_t> ComponentClasses(const Vorla::GameObject& gameObject);

// A concrete behaviour for the update-list tests; its calls go to a shared log.
class TestBehaviour final : public Behaviour
{
public:
    explicit TestBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    std::string name;
    int32_t order = 0;
    std::function<void()> onUpdate;
    std::function<void()> onRemove; // runs when the behaviour leaves its lists
    ListNode updateNode{nullptr, nullptr, this};
    ListNode fixedNode{nullptr, nullptr, this};
    ListNode lateNode{nullptr, nullptr, this};
};

std::vector<std::string>& BehaviourLog();
// Made through the object model and attached to `owner`.
TestBehaviour& AddTestBehaviour(Vorla::GameObject& owner, const char* name, int32_t order = 0);
