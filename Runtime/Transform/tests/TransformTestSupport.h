#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <functional>
#include <string>
#include <vector>

// A component (served for class 33) that records the hierarchy messages its game object receives
// as "<game object name>:<message>[ <mask>]".
class ListenerComponent : public Vorla::Component
{
public:
    static constexpr int32_t kListenerClassID = 33;

    explicit ListenerComponent(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kListenerClassID; }

    // Run, once, after the next message this component hears is recorded.
    std::function<void()> onHeard;
};

std::vector<std::string>& HeardMessages();

// Builds game objects with transforms and deletes everything it built when it goes.
class TestScene
{
public:
    TestScene() = default;
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;
    ~TestScene();

    // A game object named `name` with a Transform (or RectTransform), under `parent` when given;
    // active when asked.
    Transform& Make(const char* name, Transform* parent = nullptr, bool rect = false, bool active = false);
    UI::RectTransform& MakeRect(const char* name, Transform* parent = nullptr);
    // A game object without any transform.
    Vorla::GameObject& MakeBare(const char* name);
    Vorla::Component& AddComponent(Transform& transform, int32_t classID);
    ListenerComponent& Listen(Transform& transform);
    // Deletes a game object it built, with its components, at once.
    void Destroy(Vorla::GameObject& gameObject);

    static Vorla::GameObject& GameObjectOf(Transform& transform) { return *transform.GetGameObjectPtr(); }

private:
    std::vector<Vorla::GameObject*> m_GameObjects;
};
