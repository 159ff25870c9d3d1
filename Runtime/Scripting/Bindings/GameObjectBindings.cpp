// Internal calls of VorlaEngine.GameObject and VorlaEngine.Component.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ComponentQueriesByType.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

#include <memory>
#include <type_traits>
#include <utility>

using Vorla::Component;
using Vorla::GameObject;

namespace
{

GameObject& GameObjectSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<GameObject>(self);
}

Component& ComponentSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Component>(self);
}

ScriptingObjectPtr FirstComponentOf(GameObject& gameObject)
{
    return gameObject.GetComponentCount() > 0 ? ScriptObjectOf(gameObject.GetComponentAtIndex(0)) : nullptr;
}

// The script side passes the address just past a pointer-size slot for the answer.
void WriteFastPathSlot(void* oneFurtherThanResultValue, ScriptingObjectPtr value)
{
    if (oneFurtherThanResultValue == nullptr) [[unlikely]]
    {
        RaiseArgumentException("%s", "GetComponentFastPath: no result slot.");
    }
    static_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue)[-1] = value;
}

// The component form searches the component's game object.
template <class Self>
[[gnu::noinline]] void FastPathInto(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    Self* object = ResolveOrNullAs<Self>(self);
    if (object == nullptr) [[unlikely]]
    {
        WriteFastPathSlot(slot, nullptr);
        RaiseNullExceptionForObject(self);
    }
    GameObject* gameObject = nullptr;
    if constexpr (std::is_same_v<Self, GameObject>)
    {
        gameObject = object;
    }
    else
    {
        gameObject = object->GetGameObjectPtr();
    }
    WriteFastPathSlot(slot, gameObject != nullptr ? GetComponentFastPath(*gameObject, type) : nullptr);
}

// The last answer of the fast path for one receiver, kept per thread: scripts ask their own game
// objects (or a component of them) for the same component type again and again. It holds while
//  - the instance-id map has had no removal since the pair (id, address) was confirmed, so the id is
//    still bound to that very object and no object has been destroyed since (the receiver's game
//    object and the answer's component included);
//  - the class table has not changed since the type's class id was taken from it;
//  - the searched game object's component list has not changed, and a component receiver still
//    belongs to it.
// An entry is made only for a receiver that is exactly a game object (`receiver` is `gameObject`)
// or derives from Component (`receiver` is a component of `gameObject`), so a hit needs no type test.
struct alignas(64) ReceiverAnswer
{
    InstanceID id = 0;
    Object* receiver = nullptr;
    GameObject* gameObject = nullptr;
    uint64_t removals = 0;
    ScriptingObjectPtr systemType = nullptr;
    // 0 in an empty entry: the class-table serial starts at 1, so an empty entry never matches.
    uint64_t classTableSerial = 0;
    uint64_t componentListVersion = 0;
    Component* found = nullptr;
};

// Each receiver has two places in the table and takes whichever is free, moving an earlier receiver
// to its other place when both are taken (cuckoo placement): a single place per receiver would
// leave whole runs of receivers, whose ids step evenly, sharing places and pushing each other out
// every frame. A thousand receivers fill a quarter of the places, where placement practically never
// fails.
constexpr uint32_t kReceiverAnswerBits = 12;
constexpr int kReceiverAnswerMoves = 16;

// Made on a thread's first answer; the hit reads the plain pointer, so it needs no thread-local set-up.
constinit thread_local ReceiverAnswer* t_ReceiverAnswers = nullptr;

inline uint32_t FirstAnswerPlace(InstanceID id)
{
    return (static_cast<uint32_t>(id) * 0x9E3779B1u) >> (32 - kReceiverAnswerBits);
}

// A mix unrelated to the first place, so that receivers sharing one rarely share the other.
inline uint32_t SecondAnswerPlace(InstanceID id)
{
    uint32_t bits = static_cast<uint32_t>(id);
    bits ^= bits >> 16;
    bits *= 0x85EBCA6Bu;
    bits ^= bits >> 13;
    bits *= 0xC2B2AE35u;
    bits ^= bits >> 16;
    return bits >> (32 - kReceiverAnswerBits);
}

// The entry kept for the pair, valid or not; none when neither place holds it.
inline const ReceiverAnswer* KeptReceiverAnswer(const ReceiverAnswer* table, InstanceID id, const void* address)
{
    const ReceiverAnswer* answer = &table[FirstAnswerPlace(id)];
    if (answer->id == id && answer->receiver == address) [[likely]]
    {
        return answer;
    }
    answer = &table[SecondAnswerPlace(id)];
    return answer->id == id && answer->receiver == address ? answer : nullptr;
}

// An entry that can never match again (or was never filled) may be overwritten.
bool IsSpentAnswer(const ReceiverAnswer& answer, uint64_t removals, uint64_t serial)
{
    return answer.receiver == nullptr || answer.removals != removals || answer.classTableSerial != serial;
}

void KeepReceiverAnswer(ReceiverAnswer* table, ReceiverAnswer answer)
{
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    const uint64_t serial = SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire);
    const uint32_t first = FirstAnswerPlace(answer.id);
    const uint32_t second = SecondAnswerPlace(answer.id);
    // The receiver's own earlier entry first, then a free place.
    for (uint32_t place : {first, second})
    {
        if (table[place].id == answer.id && table[place].receiver != nullptr)
        {
            table[place] = answer;
            return;
        }
    }
    for (uint32_t place : {first, second})
    {
        if (IsSpentAnswer(table[place], removals, serial))
        {
            table[place] = answer;
            return;
        }
    }
    // Take the first place and move its holder to that one's other place, and so on; a holder
    // still without a place after the last move is dropped and answered in full next time.
    uint32_t place = first;
    for (int move = 0; move < kReceiverAnswerMoves; ++move)
    {
        std::swap(answer, table[place]);
        const uint32_t holderFirst = FirstAnswerPlace(answer.id);
        place = place == holderFirst ? SecondAnswerPlace(answer.id) : holderFirst;
        if (IsSpentAnswer(table[place], removals, serial))
        {
            table[place] = answer;
            return;
        }
    }
}

// Set once the thread's table is freed: calls made later in the thread's exit keep no answers.
constinit thread_local bool t_ReceiverAnswersEnded = false;

// Frees the thread's table at thread exit and leaves the pointer null for later readers.
class ReceiverAnswerTable
{
public:
    ReceiverAnswerTable() = default;
    ReceiverAnswerTable(const ReceiverAnswerTable&) = delete;
    ReceiverAnswerTable& operator=(const ReceiverAnswerTable&) = delete;

    ~ReceiverAnswerTable()
    {
        t_ReceiverAnswers = nullptr;
        t_ReceiverAnswersEnded = true;
    }

    ReceiverAnswer* Get()
    {
        if (m_Entries == nullptr)
        {
            m_Entries = std::make_unique<ReceiverAnswer[]>(size_t(1) << kReceiverAnswerBits);
            t_ReceiverAnswers = m_Entries.get();
        }
        return m_Entries.get();
    }

private:
    std::unique_ptr<ReceiverAnswer[]> m_Entries;
};

ScriptingObjectPtr ScriptObjectOfFound(Component* found)
{
    if (found == nullptr)
    {
        return nullptr;
    }
    // Most components found have their script object already.
    ScriptingObjectPtr result = found->GetCachedScriptingObject();
    return result != nullptr ? result : GetOrCreateScriptingWrapper(found);
}

// Searches the receiver's game object, keeps the answer and writes it. `removals` and `serial` were
// read before the receiver was confirmed and the type answered: a change in between leaves a kept
// answer that never matches, never a stale one that does.
void SearchAndKeep(InstanceID id, Object& receiver, GameObject& gameObject, uint64_t removals, uint64_t serial,
                   ScriptingObjectPtr type, const ComponentSearchKey& key, void* slot)
{
    const uint64_t version = gameObject.GetComponentListVersion();
    Component* found = nullptr;
    if (key.classID != -1)
    {
        found = gameObject.FindComponentDerivedFrom(key.classID);
    }
    else
    {
        // The first match in component order, as the query by a script type finds it.
        for (size_t i = 0; i < gameObject.GetComponentCount() && found == nullptr; ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && ComponentMatchesKey(gameObject.GetComponentClassIDAtIndex(i), *component, key))
            {
                found = component;
            }
        }
    }
    if (!t_ReceiverAnswersEnded) [[likely]]
    {
        thread_local ReceiverAnswerTable table;
        KeepReceiverAnswer(table.Get(),
                           ReceiverAnswer{id, &receiver, &gameObject, removals, type, serial, version, found});
    }
    static_cast<ScriptingObjectPtr*>(slot)[-1] = ScriptObjectOfFound(found);
}

// The game object's fast path when the thread keeps no answer for the receiver and type: a
// receiver of exactly a game object, a type with an engine class id and a result slot are searched
// here and the answer kept; anything else goes to FastPathInto, which makes every check in full.
[[gnu::noinline]] void GameObjectFastPathAndKeep(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    const uint64_t serial = SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire);
    const InstanceID id = GetScriptingObjectInstanceID(self);
    Object* live = FindLoadedObjectAt(id, GetScriptingObjectCachedPtr(self));
    const int32_t classID = type != nullptr ? GetClassIDOfSystemType(type) : -1;
    if (live == nullptr || &typeid(*live) != &typeid(GameObject) || classID == -1 || slot == nullptr)
    {
        FastPathInto<GameObject>(self, type, slot);
        return;
    }
    SearchAndKeep(id, *live, *static_cast<GameObject*>(live), removals, serial, type,
                  ComponentSearchKey{classID, nullptr}, slot);
}

// The same for a component receiver, which searches its game object.
[[gnu::noinline]] void ComponentFastPathAndKeep(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    const uint64_t serial = SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire);
    Component* component = ResolveOrNullAs<Component>(self);
    ScriptingClassPtr klass = nullptr;
    const int32_t classID = type != nullptr ? GetClassIDOfSystemType(type, klass) : -1;
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    // The kept receiver must be the confirmed address itself, which a hit reads as a component.
    Object* receiver = component;
    // A script type's answer is kept too: the component list version also counts the components'
    // script objects, which decide what it finds.
    const ComponentSearchKey key{classID, classID == -1 ? klass : nullptr};
    if (gameObject == nullptr || receiver != GetScriptingObjectCachedPtr(self) ||
        (key.classID == -1 && key.scriptClass == nullptr) || slot == nullptr)
    {
        if (component != nullptr)
        {
            // The receiver is confirmed already; the full search is the game object's.
            WriteFastPathSlot(slot, gameObject != nullptr ? GetComponentFastPath(*gameObject, type) : nullptr);
            return;
        }
        FastPathInto<Component>(self, type, slot);
        return;
    }
    SearchAndKeep(GetScriptingObjectInstanceID(self), *receiver, *gameObject, removals, serial, type, key, slot);
}

// The hit in straight code: the receiver's kept answer for this type, still valid. What the entry
// points to is read only once the unchanged removal count vouches for the kept pair: the script
// object's address is never read through before.
template <bool kComponentReceiver>
bool AnswerFromKept(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    const ReceiverAnswer* table = t_ReceiverAnswers;
    if (table == nullptr || slot == nullptr) [[unlikely]]
    {
        return false;
    }
    const ReceiverAnswer* answer =
        KeptReceiverAnswer(table, GetScriptingObjectInstanceID(self), GetScriptingObjectCachedPtr(self));
    // An entry of the other kind of receiver never answers: a forged script object of one kind
    // bound to the other kind's pair takes the full checks.
    if (answer == nullptr || (answer->receiver == answer->gameObject) == kComponentReceiver ||
        answer->systemType != type ||
        answer->classTableSerial != SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire) ||
        answer->removals != ConfirmedObjects::g_Removals.load(std::memory_order_acquire)) [[unlikely]]
    {
        return false;
    }
    if constexpr (kComponentReceiver)
    {
        if (static_cast<Component*>(answer->receiver)->GetGameObjectPtr() != answer->gameObject) [[unlikely]]
        {
            return false;
        }
    }
    if (answer->componentListVersion != answer->gameObject->GetComponentListVersion()) [[unlikely]]
    {
        return false;
    }
    static_cast<ScriptingObjectPtr*>(slot)[-1] = ScriptObjectOfFound(answer->found);
    return true;
}

const char* NameArgument(ScriptingStringPtr name, EngineString& storage)
{
    storage = ScriptingStringArg(name).ToEngineString();
    return storage.c_str();
}

// Component.

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    GameObject* gameObject = ComponentSelf(self).GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        RaiseVorlaException("%s", "The component is not attached to any game object!");
    }
    return FirstComponentOf(*gameObject);
}

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return ScriptObjectOf(ComponentSelf(self).GetGameObjectPtr());
}

void Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue)
{
    if (!AnswerFromKept<true>(self, type, oneFurtherThanResultValue)) [[unlikely]]
    {
        ComponentFastPathAndKeep(self, type, oneFurtherThanResultValue);
    }
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    GameObject* gameObject = ComponentSelf(self).GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return nullptr;
    }
    auto find = GetPendingScriptServices().findComponentByTypeName;
    if (find == nullptr)
    {
        ReportMissingScriptService("Component.GetComponent");
        return nullptr;
    }
    return find(*gameObject, ScriptingStringArg(type).ToEngineString());
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
                                            ScriptingObjectPtr resultList)
{
    ComponentQuery query;
    query.gameObject = ComponentSelf(self).GetGameObjectPtr();
    query.systemType = searchType;
    query.resultList = resultList;
    query.includeInactive = true;
    GetComponentsImplementation(query);
}

void SendMessageTo(GameObject* gameObject, ScriptingStringPtr methodName, ScriptingObjectPtr value, bool broadcast)
{
    if (gameObject == nullptr)
    {
        return;
    }
    const PendingScriptServices& services = GetPendingScriptServices();
    auto send = broadcast ? services.broadcastScriptMessage : services.sendScriptMessage;
    if (send == nullptr)
    {
        ReportMissingScriptService(broadcast ? "GameObject.BroadcastMessage" : "SendMessage");
        return;
    }
    EngineString name;
    // The options (receiver required or not) have no effect, nor has the result.
    send(*gameObject, NameArgument(methodName, name), value);
}

void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t)
{
    SendMessageTo(ComponentSelf(self).GetGameObjectPtr(), methodName, value, false);
}

// GameObject.

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    ComponentQuery query;
    query.gameObject = &GameObjectSelf(self);
    query.systemType = type;
    query.singleResult = true;
    query.includeInactive = true;
    query.elementClassFromType = true;
    return GetComponentsImplementation(query);
}

void GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue)
{
    if (!AnswerFromKept<false>(self, type, oneFurtherThanResultValue)) [[unlikely]]
    {
        GameObjectFastPathAndKeep(self, type, oneFurtherThanResultValue);
    }
}

ScriptingArrayPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   bool useSearchTypeAsArrayReturnType, bool recursive,
                                                   bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    ComponentQuery query;
    query.gameObject = &GameObjectSelf(self);
    query.systemType = type;
    query.resultList = resultList;
    query.recursive = recursive;
    query.includeInactive = includeInactive;
    query.searchParents = reverse ? 1 : 0;
    query.elementClassFromType = useSearchTypeAsArrayReturnType;
    return GetComponentsImplementation(query);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return FirstComponentOf(GameObjectSelf(self));
}

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(GameObjectSelf(self).GetLayer());
}

void GameObject_set_layer(ScriptingObjectPtr self, int32_t value)
{
    GameObjectSelf(self).SetLayer(static_cast<uint32_t>(value));
}

void GameObject_SetActive(ScriptingObjectPtr self, bool value)
{
    GameObjectSelf(self).SetActive(value);
}

bool GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return GameObjectSelf(self).IsActiveInHierarchy();
}

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    GameObject& gameObject = GameObjectSelf(self);
    TagManager* tags = GetTagManager();
    const EngineString name = tags != nullptr ? tags->NameOfTag(gameObject.GetTag()) : EngineString();
    if (name.empty())
    {
        RaiseVorlaException("%s", "GameObject has undefined tag!");
    }
    return NewScriptingStringWithLength(name.data(), static_cast<int32_t>(name.size()));
}

// The tag number of a defined tag name; anything else raises.
uint16_t TagFromScriptString(ScriptingStringPtr value)
{
    ScriptingStringArg name(value);
    if (name.IsNull())
    {
        RaiseNullReferenceException("%s", "Tag: tag name is null.");
    }
    const EngineString text = name.ToEngineString();
    TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->TagOfName(std::string_view(text.data(), text.size())) : -1;
    if (tag < 0)
    {
        RaiseVorlaException("Tag: %s is not defined.", text.c_str());
    }
    return static_cast<uint16_t>(tag);
}

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GameObject& gameObject = GameObjectSelf(self);
    gameObject.SetTag(TagFromScriptString(value));
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t)
{
    SendMessageTo(&GameObjectSelf(self), methodName, value, false);
}

void GameObject_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr parameter,
                                 int32_t)
{
    SendMessageTo(&GameObjectSelf(self), methodName, parameter, true);
}

// Adds an engine component or a script behaviour by its managed type. A null type, a type that is
// neither, and a refusal by the add rules are reported and give null.
ScriptingObjectPtr AddComponentWithScriptingType(GameObject& gameObject, ScriptingObjectPtr componentType)
{
    if (componentType == nullptr)
    {
        ErrorStringObject("AddComponent asking for invalid type", gameObject.GetInstanceID());
        return nullptr;
    }
    const ComponentSearchKey key = GetComponentSearchKey(componentType);
    int32_t classID = key.classID;
    ScriptingClass* scriptClass = nullptr;
    if (classID == -1)
    {
        ScriptingClassPtr behaviourClass = GetScriptingManager().GetCommonClasses().monoBehaviour;
        ScriptingClassPtr typeClass = GetScriptingClassFromSystemType(componentType);
        if (key.scriptClass == nullptr || behaviourClass == nullptr ||
            !IsScriptingSubclassOf(key.scriptClass, behaviourClass))
        {
            const EngineString message =
                FormatString("AddComponent asking for \"%s\" which is not a Vorla engine type.",
                             typeClass != nullptr ? GetScriptingClassName(typeClass) : "");
            ErrorStringObject(message.c_str(), gameObject.GetInstanceID());
            return nullptr;
        }
        classID = kMonoBehaviourClassID;
        scriptClass = key.scriptClass;
    }
    EngineString error;
    // Read first: the added behaviour's Awake may destroy the game object.
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    Component* component = AddComponentWithRequirements(gameObject, classID, scriptClass, error);
    if (!error.empty())
    {
        WarningStringObject(error.c_str(), gameObjectID);
    }
    return ScriptObjectOf(component);
}

ScriptingObjectPtr GameObject_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType)
{
    return AddComponentWithScriptingType(GameObjectSelf(self), componentType);
}

// A new active game object with a transform; a null name gives the default name.
GameObject& CreateGameObjectFromScript(ScriptingStringPtr name)
{
    ScriptingStringArg nameArg(name);
    const EngineString text = nameArg.IsNull() ? EngineString(kDefaultGameObjectName) : nameArg.ToEngineString();
    return CreateGameObjectWithComponents(text.c_str(), "Transform", nullptr);
}

// Backs the script-side constructor: the new game object is bound to `mono`.
void GameObject_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    if (mono == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    ConnectScriptingWrapper(mono, CreateGameObjectFromScript(name));
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    const EngineString path = ScriptingStringArg(name).ToEngineString();
    Transform* found = FindActiveTransformWithPath(path.c_str());
    return found != nullptr ? ScriptObjectOf(found->GetGameObjectPtr()) : nullptr;
}

InternalCallRegistration s_ComponentTransform("VorlaEngine.Component::get_transform", &Component_get_transform);
InternalCallRegistration s_ComponentGameObject("VorlaEngine.Component::get_gameObject", &Component_get_gameObject);
InternalCallRegistration s_ComponentFastPath("VorlaEngine.Component::GetComponentFastPath",
                                             &Component_GetComponentFastPath);
InternalCallRegistration s_ComponentGetByName("VorlaEngine.Component::GetComponent", &Component_GetComponent);
InternalCallRegistration s_ComponentForList("VorlaEngine.Component::GetComponentsForListInternal",
                                            &Component_GetComponentsForListInternal);
InternalCallRegistration s_ComponentSendMessage("VorlaEngine.Component::SendMessage", &Component_SendMessage);

InternalCallRegistration s_GetComponent("VorlaEngine.GameObject::GetComponent", &GameObject_GetComponent);
InternalCallRegistration s_FastPath("VorlaEngine.GameObject::GetComponentFastPath", &GameObject_GetComponentFastPath);
InternalCallRegistration s_GetComponents("VorlaEngine.GameObject::GetComponentsInternal",
                                         &GameObject_GetComponentsInternal);
InternalCallRegistration s_GetTransform("VorlaEngine.GameObject::get_transform", &GameObject_get_transform);
InternalCallRegistration s_GetLayer("VorlaEngine.GameObject::get_layer", &GameObject_get_layer);
InternalCallRegistration s_SetLayer("VorlaEngine.GameObject::set_layer", &GameObject_set_layer);
InternalCallRegistration s_SetActive("VorlaEngine.GameObject::SetActive", &GameObject_SetActive);
InternalCallRegistration s_ActiveInHierarchy("VorlaEngine.GameObject::get_activeInHierarchy",
                                             &GameObject_get_activeInHierarchy);
InternalCallRegistration s_GetTag("VorlaEngine.GameObject::get_tag", &GameObject_get_tag);
InternalCallRegistration s_SetTag("VorlaEngine.GameObject::set_tag", &GameObject_set_tag);
InternalCallRegistration s_SendMessage("VorlaEngine.GameObject::SendMessage", &GameObject_SendMessage);
InternalCallRegistration s_BroadcastMessage("VorlaEngine.GameObject::BroadcastMessage", &GameObject_BroadcastMessage);
InternalCallRegistration s_AddComponent("VorlaEngine.GameObject::Internal_AddComponentWithType",
                                        &GameObject_AddComponentWithType);
InternalCallRegistration s_CreateGameObject("VorlaEngine.GameObject::Internal_CreateGameObject",
                                            &GameObject_CreateGameObject);
InternalCallRegistration s_FindGameObject("VorlaEngine.GameObject::Find", &GameObject_Find);
} // namespace
