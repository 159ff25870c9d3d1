#pragma once

#include "Runtime/BaseClasses/GameObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A component of the test binary that records what the object model does to it. The binary
// provides it for a few engine class ids (see RecordingComponentClassIDs).
class RecordingComponent : public Vorla::Component
{
public:
    explicit RecordingComponent(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return m_ClassID; }

    void AfterLoad(int32_t mode) override;
    void HandleDeactivation(int32_t operation) override;

    uint32_t GetChangeInterestMask() const override { return interestMask; }

    void SetChangeInterestMask(uint32_t mask) override { receivedMask = mask; }

    void WillDestroy() override;

    void Record(const std::string& what);

    int32_t m_ClassID = 0;
    std::string label;
    uint32_t interestMask = 0;
    uint32_t receivedMask = 0;
    bool activateOwnerOnDeactivation = false;
    // Deactivated by the next message this component's handler records.
    Vorla::GameObject* deactivateOnMessage = nullptr;
    // Run, once, by the next message this component's handler records.
    std::function<void()> onMessage;
};

// Class ids served by RecordingComponent: 33 has handlers of its own, 23 overrides one handler of
// its base 25, 195 has only a general handler, 212 declares a wrong parameter class, 102 has none.
enum RecordingClassID : int32_t
{
    kRecordingWithHandlers = 33,
    kRecordingRenderer = 23,
    kRecordingGeneralOnly = 195,
    kRecordingWrongParameter = 212,
    kRecordingPlain = 102,
};

// Everything the recording components and their handlers saw, in order.
std::vector<std::string>& RecordedEvents();

// When set, the next "OnLayersChanged" that a class 33 component receives adds another one.
extern bool g_AddComponentOnLayersChanged;

// Transform hierarchy of the tests: parents and children set by hand, merges recorded.
class FakeHierarchy : public Vorla::GameObjectHooks
{
public:
    Vorla::Component* GetParentTransform(Vorla::Component& transform) override;
    size_t GetChildCount(Vorla::Component& transform) override;
    Vorla::Component* GetChildTransform(Vorla::Component& transform, size_t index) override;
    void MergeTransform(Vorla::Component& source, Vorla::Component& destination, bool copyLocalValues) override;

    void SetParent(Vorla::Component& child, Vorla::Component& parent);

    std::map<Vorla::Component*, Vorla::Component*> parents;
    std::map<Vorla::Component*, std::vector<Vorla::Component*>> children;
    std::vector<std::string> merges;
};

// A game object named `name`, registered, with a stand-in Transform when asked; not activated.
Vorla::GameObject* MakeGameObject(const char* name, bool withTransform = true);
RecordingComponent* MakeRecordingComponent(int32_t classID, const char* label);
// Deletes the game object's components, then the game object.
void DeleteGameObject(Vorla::GameObject* gameObject);
