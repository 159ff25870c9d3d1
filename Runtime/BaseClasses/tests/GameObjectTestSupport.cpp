/*
 * Backs the game object tests with components that log what happens to them, a hand-built
 * transform hierarchy, and helpers that create and delete objects. Static initialization registers
 * a factory per recording class id, so CreateObjectByClassID hands out RecordingComponent
 * instances for them. Callbacks and message handlers append to one shared event list, and handlers
 * can also act on the object model in the middle of a delivery.
 */
#include "Runtime/BaseClasses/tests/GameObjectTestSupport.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <algorithm>
#include <new>

bool g_AddComponentOnLayersChanged = false;

std::vector<std::string>& RecordedEvents()
{
    static std::vector<std::string> events;
    return events;
}

// Label "box" and an AfterLoad with mode 8 give "box:AfterLoad 8". Tests compare these strings
// exactly, so the format is part of their expectations.
void RecordingComponent::Record(const std::string& what)
{
    RecordedEvents().push_back(label + ":" + what);
}

void RecordingComponent::AfterLoad(int32_t mode)
{
    Record("AfterLoad " + std::to_string(mode));
}

void RecordingComponent::HandleDeactivation(int32_t operation)
{
    Record("HandleDeactivation " + std::to_string(operation));
    if (activateOwnerOnDeactivation && GetGameObjectPtr() != nullptr)
    {
        GetGameObjectPtr()->SetActive(true);
    }
}

void RecordingComponent::WillDestroy()
{
    Record("WillDestroy");
}

namespace
{
// The factory signature carries no class id, so each id gets its own instantiation, which stamps
// it into m_ClassID for ClassIDOfInstance to return. A null from ProduceObject is passed on.
template <int32_t ClassID>
Object* ProduceRecording(MemLabelIdentifier label, int32_t mode)
{
    Object* object = ProduceObject<RecordingComponent>(label, mode);
    if (object != nullptr)
    {
        static_cast<RecordingComponent*>(object)->m_ClassID = ClassID;
    }
    return object;
}

RecordingComponent& AsRecording(Object* receiver)
{
    return *static_cast<RecordingComponent*>(receiver);
}

// Records before it acts, so the event is kept even when the action frees the receiver. Nothing
// may touch the component after run().
void RecordMessage(Object* receiver, int32_t messageID, MessageData&)
{
    RecordingComponent& component = AsRecording(receiver);
    component.Record(GetMessageHandlerTable().GetMessageName(messageID));
    if (Vorla::GameObject* target = component.deactivateOnMessage)
    {
        // Cleared before the call, so a message arriving here again during Deactivate does not
        // start a second deactivation.
        component.deactivateOnMessage = nullptr;
        target->Deactivate(Vorla::kPlainDeactivation);
    }
    if (component.onMessage)
    {
        // Taken out first: running it may free the component.
        const std::function<void()> run = std::move(component.onMessage);
        component.onMessage = nullptr;
        run();
    }
}

// Registered for base class 25. The extra word tells it from the override of class 23, which
// records plain "x:OnLayersChanged" instead of "x:renderer OnLayersChanged".
void RecordAsRenderer(Object* receiver, int32_t messageID, MessageData&)
{
    AsRecording(receiver).Record(std::string("renderer ") + GetMessageHandlerTable().GetMessageName(messageID));
}

void RecordGeneral(Object* receiver, int32_t messageID, MessageData&)
{
    AsRecording(receiver).Record(std::string("general ") + GetMessageHandlerTable().GetMessageName(messageID));
}

// Accepts only messages whose typeID is 0; the label "uninterested" makes a single component
// decline those too.
bool GeneralCheck(Object* receiver, int32_t, MessageData& data)
{
    return data.typeID == 0 && AsRecording(receiver).label != "uninterested";
}

void LayersChangedAddsComponent(Object* receiver, int32_t messageID, MessageData& data)
{
    // Read first: recording the message may free the receiver.
    Vorla::GameObject* owner = AsRecording(receiver).GetGameObjectPtr();
    RecordMessage(receiver, messageID, data);
    if (g_AddComponentOnLayersChanged && owner != nullptr)
    {
        // Cleared before attaching, so an OnLayersChanged sent during the attach cannot add yet
        // another component.
        g_AddComponentOnLayersChanged = false;
        owner->AttachComponent(*MakeRecordingComponent(kRecordingWithHandlers, "added"));
    }
}

// Runs as the initialize hook of class 33 alone, yet also registers the handlers of base 25 and of
// the other recording classes.
void RegisterRecordingHandlers()
{
    RegisterMessageHandler(kRecordingWithHandlers, kLayersChanged, &LayersChangedAddsComponent);
    RegisterMessageHandler(kRecordingWithHandlers, kDidAddComponent, &RecordMessage, Vorla::Component::kClassID);
    RegisterMessageHandler(25, kTransformChanged, &RecordAsRenderer, kMessageParamInt);
    RegisterMessageHandler(25, kLayersChanged, &RecordAsRenderer);
    RegisterMessageHandler(kRecordingRenderer, kLayersChanged, &RecordMessage);
    RegisterGeneralMessageHandler(kRecordingGeneralOnly, &RecordGeneral, &GeneralCheck);
    RegisterMessageHandler(kRecordingWrongParameter, kDidAddComponent, &RecordMessage, 43);
}

template <int32_t ClassID>
void Provide(ClassHookFunction initialize = nullptr)
{
    RegisterClassImplementation(ClassID,
                                ClassImplementation{&ProduceRecording<ClassID>, int32_t(sizeof(RecordingComponent)),
                                                    initialize, nullptr, nullptr});
}

const bool g_Provided = []
{
    Provide<kRecordingWithHandlers>(&RegisterRecordingHandlers);
    Provide<kRecordingRenderer>();
    Provide<kRecordingGeneralOnly>();
    Provide<kRecordingWrongParameter>();
    Provide<kRecordingPlain>();
    return true;
}();
} // namespace

Vorla::Component* FakeHierarchy::GetParentTransform(Vorla::Component& transform)
{
    auto found = parents.find(&transform);
    return found != parents.end() ? found->second : nullptr;
}

size_t FakeHierarchy::GetChildCount(Vorla::Component& transform)
{
    auto found = children.find(&transform);
    return found != children.end() ? found->second.size() : 0;
}

Vorla::Component* FakeHierarchy::GetChildTransform(Vorla::Component& transform, size_t index)
{
    // The index must be below GetChildCount for the same transform; it is not checked here.
    return children[&transform][index];
}

void FakeHierarchy::MergeTransform(Vorla::Component& source, Vorla::Component& destination, bool copyLocalValues)
{
    merges.push_back(std::string(source.GetClassName()) + " into " + destination.GetClassName() +
                     (copyLocalValues ? " copying" : ""));
}

// Writes both maps so that walks up and down agree. A former parent's child list is not touched,
// so set each child's parent once.
void FakeHierarchy::SetParent(Vorla::Component& child, Vorla::Component& parent)
{
    parents[&child] = &parent;
    children[&parent].push_back(&child);
}

Vorla::GameObject* MakeGameObject(const char* name, bool withTransform)
{
    auto* gameObject = static_cast<Vorla::GameObject*>(
        CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->SetName(name);
    if (withTransform)
    {
        auto* transform =
            static_cast<Vorla::Component*>(CreateObjectByClassID(4, 0, kMemBaseObject, kCreateAndRegister));
        gameObject->AttachComponentQuietly(*transform);
    }
    return gameObject;
}

// The cast is unchecked, so classID must be one provided above. The label is set after creation;
// an event recorded during creation would carry an empty one.
RecordingComponent* MakeRecordingComponent(int32_t classID, const char* label)
{
    auto* component =
        static_cast<RecordingComponent*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
    component->label = label;
    return component;
}

void DeleteGameObject(Vorla::GameObject* gameObject)
{
    // Each entry leaves the list before its component is deleted, so the list does not name a
    // component that is being destroyed.
    while (gameObject->GetComponentCount() != 0)
    {
        Vorla::Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->GetComponentEntriesInternal().pop_back();
        DeleteObjectNow(component);
    }
    DeleteObjectNow(gameObject);
}
