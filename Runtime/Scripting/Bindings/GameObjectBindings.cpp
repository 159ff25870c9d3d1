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

#include <type_traits>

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

// The common hit of the game object's fast path in straight code: a receiver whose pair this thread
// has confirmed and whose native object is exactly a game object, a type whose class id this thread
// keeps, a result slot. Anything else goes to FastPathInto, which makes every check in full; keeping
// it out of line leaves this path almost without register saves.
void GameObjectFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    // Both read nothing but what this thread keeps: a null receiver or type is never kept.
    Object* live = FindConfirmedObjectAt(GetScriptingObjectInstanceID(self), GetScriptingObjectCachedPtr(self));
    const int32_t classID = KeptClassIDOfSystemType(type);
    if (live == nullptr || &typeid(*live) != &typeid(GameObject) || classID == -1 || slot == nullptr) [[unlikely]]
    {
        FastPathInto<GameObject>(self, type, slot);
        return;
    }
    Component* found = static_cast<GameObject*>(live)->FindComponentDerivedFrom(classID);
    ScriptingObjectPtr result = nullptr;
    if (found != nullptr)
    {
        result = found->GetCachedScriptingObject();
        if (result == nullptr) [[unlikely]]
        {
            result = GetOrCreateScriptingWrapper(found);
        }
    }
    static_cast<ScriptingObjectPtr*>(slot)[-1] = result;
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
    FastPathInto<Component>(self, type, oneFurtherThanResultValue);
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
    GameObjectFastPath(self, type, oneFurtherThanResultValue);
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
    Component* component = AddComponentWithRequirements(gameObject, classID, scriptClass, error);
    if (!error.empty())
    {
        WarningStringObject(error.c_str(), gameObject.GetInstanceID());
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
