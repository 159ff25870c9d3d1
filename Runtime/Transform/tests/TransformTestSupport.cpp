/*
 * Supplies the tests with real game objects and transforms and keeps a log of the messages they
 * receive. The listener class is registered during static initialisation, so that creating an
 * object by its class ID yields a ListenerComponent whose messages arrive in Hear. TestScene
 * records each game object it makes and deletes it with its components, either on request or when
 * the scene ends. The message log is one list for the whole process, and the end of a scene
 * empties it.
 */
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Testing/TestSetup.h"

#include <algorithm>

namespace
{
// The casts rely on this handler being registered for the listener's class ID alone. The text is
// stored before the callback runs, so messages the callback provokes come later in the list.
void Hear(Object* receiver, int32_t messageID, MessageData& data)
{
    std::string text = std::string(static_cast<ListenerComponent*>(receiver)->GetName()) + ":" +
                       GetMessageHandlerTable().GetMessageName(messageID);
    if (data.typeID == kMessageParamInt)
    {
        text += " " + std::to_string(data.GetInt());
    }
    HeardMessages().push_back(text);
    auto* listener = static_cast<ListenerComponent*>(receiver);
    if (listener->onHeard)
    {
        // Taken out first: running it may free the listener.
        const std::function<void()> run = std::move(listener->onHeard);
        // A moved-from std::function may still hold something, so it is emptied by hand. Doing
        // this before the call lets the callback install a new one.
        listener->onHeard = nullptr;
        run();
    }
}

void RegisterListenerHandlers()
{
    const int32_t id = ListenerComponent::kListenerClassID;
    RegisterMessageHandler(id, kTransformChanged, &Hear, kMessageParamInt);
    RegisterMessageHandler(id, kBeforeTransformParentChanged, &Hear);
    RegisterMessageHandler(id, kTransformParentChanged, &Hear);
    RegisterMessageHandler(id, kTransformChildrenChanged, &Hear);
    RegisterMessageHandler(id, kRectTransformDimensionsChange, &Hear);
    RegisterMessageHandler(id, kRectTransformRemoved, &Hear);
}

// The variable exists for the side effect of its initialiser.
const bool g_TransformTestHooksProvided = []
{
    RegisterClassImplementation(ListenerComponent::kListenerClassID,
                                ClassImplementation{&ProduceObject<ListenerComponent>,
                                                    int32_t(sizeof(ListenerComponent)), &RegisterListenerHandlers,
                                                    nullptr, nullptr});
    return true;
}();
} // namespace

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

std::vector<std::string>& HeardMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

namespace
{
void DeleteWithComponents(Vorla::GameObject* gameObject)
{
    // Works from the back and takes the entry out before deleting, so the game object never lists
    // a freed component. Make attaches the transform first, so it goes last.
    while (gameObject->GetComponentCount() != 0)
    {
        Vorla::Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->GetComponentEntriesInternal().pop_back();
        DeleteObjectNow(component);
    }
    DeleteObjectNow(gameObject);
}
} // namespace

TestScene::~TestScene()
{
    for (Vorla::GameObject* gameObject : m_GameObjects)
    {
        DeleteWithComponents(gameObject);
    }
    // Cleared after the deletions, so that anything heard while they ran is dropped too.
    HeardMessages().clear();
}

void TestScene::Destroy(Vorla::GameObject& gameObject)
{
    // The game object must be one this scene built and has not destroyed yet, as erase needs an
    // existing element. Taking it off the list keeps the destructor from deleting it again.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), &gameObject));
    DeleteWithComponents(&gameObject);
}

Vorla::GameObject& TestScene::MakeBare(const char* name)
{
    auto* gameObject = static_cast<Vorla::GameObject*>(
        CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->Reset();
    gameObject->SetName(name);
    m_GameObjects.push_back(gameObject);
    return *gameObject;
}

Transform& TestScene::Make(const char* name, Transform* parent, bool rect, bool active)
{
    // The order matters: the transform is attached before it gets a parent, and activation comes
    // last so that it sees the finished hierarchy.
    Vorla::GameObject& gameObject = MakeBare(name);
    auto* transform = static_cast<Transform*>(
        CreateObjectByClassID(rect ? UI::RectTransform::kClassID : 4, 0, kMemBaseObject, kCreateAndRegister));
    transform->Reset();
    gameObject.AttachComponent(*transform);
    if (parent != nullptr)
    {
        // The false keeps the local values, so a new transform sits at its parent's origin.
        transform->SetParent(parent, false);
    }
    if (active)
    {
        gameObject.Activate();
    }
    return *transform;
}

UI::RectTransform& TestScene::MakeRect(const char* name, Transform* parent)
{
    return static_cast<UI::RectTransform&>(Make(name, parent, true));
}

Vorla::Component& TestScene::AddComponent(Transform& transform, int32_t classID)
{
    auto* component =
        static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
    GameObjectOf(transform).AttachComponent(*component);
    return *component;
}

ListenerComponent& TestScene::Listen(Transform& transform)
{
    return static_cast<ListenerComponent&>(AddComponent(transform, ListenerComponent::kListenerClassID));
}
