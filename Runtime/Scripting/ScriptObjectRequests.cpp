/*
 * Carries out requests that scripts make on objects: destroying them, sending or broadcasting a
 * message by method name, and finding a component by type name. Disabling a behaviour or invoking
 * a method can run script code that destroys the very object being worked on. The functions
 * therefore hold instance ids across such calls and look the object up again before going on.
 * Script behaviours are reached through function pointers in the ScriptBehaviourSeam, which must
 * be set before messages can be delivered.
 */
#include "Runtime/Scripting/ScriptObjectRequests.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>

using Vorla::Component;
using Vorla::GameObject;

namespace
{
// clang-format off
constexpr const char* kDestroyInEditMode =
    "Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
    "Also think twice if you really want to destroy something in edit mode. Since this will destroy objects permanently.";

// clang-format on

// By C++ type, not by class id: a class whose module is not built is served by a stand-in that
// answers a behaviour's class id without being a Behaviour.
void DisableIfBehaviour(Object& object)
{
    if (auto* behaviour = dynamic_cast<Behaviour*>(&object))
    {
        behaviour->SetEnabled(false);
    }
}

GameObject* GameObjectOfChild(Component& transform, size_t index)
{
    Component* child = Vorla::GetGameObjectHooks().GetChildTransform(transform, index);
    return child ? child->GetGameObjectPtr() : nullptr;
}

// Sends to one game object, then to its children, depth first. Working from an id lets each step
// of the recursion find out whether its object still exists; one destroyed in the meantime answers
// false.
bool BroadcastByID(InstanceID gameObjectID, const char* methodName, ScriptingObjectPtr argument)
{
    auto* gameObject = dynamic_cast<GameObject*>(FindLoadedObject(gameObjectID));
    if (gameObject == nullptr)
    {
        return false;
    }
    bool reached = SendScriptMessage(*gameObject, methodName, argument);
    // The message may have destroyed the game object.
    gameObject = dynamic_cast<GameObject*>(FindLoadedObject(gameObjectID));
    Component* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
    {
        return reached;
    }
    // Ids first: a call may change or destroy the children.
    Vorla::GameObjectHooks& hooks = Vorla::GetGameObjectHooks();
    dynamic_array<InstanceID> children(kMemTempAlloc);
    const size_t count = hooks.GetChildCount(*transform);
    children.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Slots without a child or game object are skipped, so the list can be shorter than count.
        if (GameObject* child = GameObjectOfChild(*transform, i))
        {
            children.push_back(child->GetInstanceID());
        }
    }
    for (InstanceID child : children)
    {
        // The recursive call stands to the left of the || so that it runs for every child. With
        // the operands swapped, the broadcast would stop calling after the first success.
        reached = BroadcastByID(child, methodName, argument) || reached;
    }
    return reached;
}

// Null when the component has no script instance at present, so callers test it before using the
// class.
ScriptingClassPtr ClassOfBehaviour(Component& behaviour)
{
    ScriptingObjectPtr instance = behaviour.GetCachedScriptingObject();
    return instance ? GetScriptingObjectClass(instance) : nullptr;
}
} // namespace

// Destroys by id after an optional delay. With a positive delay nothing is disabled here, so the
// object keeps working until its time comes; without one, its behaviours are disabled now, ahead
// of the scheduled destruction.
void DestroyObjectDelayed(const InstanceID* instanceID, float delay)
{
    if (!IsApplicationPlaying())
    {
        ErrorString(kDestroyInEditMode);
        return;
    }
    Object* object = instanceID ? DereferenceInstanceID(*instanceID) : nullptr;
    if (object == nullptr)
    {
        return;
    }
    // Kept before the disables: a script's OnDisable may destroy the object.
    const InstanceID id = object->GetInstanceID();
    // Written so that a NaN delay counts as no delay.
    if (!(delay > 0.0F))
    {
        // Read before the disable, after which the object may be gone.
        const bool isGameObject = object->IsDerivedFrom(GameObject::kClassID);
        DisableIfBehaviour(*object);
        if (isGameObject)
        {
            DisableBehavioursOfGameObject(static_cast<GameObject&>(*object));
            // Looked up again because the disables above may have destroyed the game object. The
            // loop then covers direct children, with the child count read anew on each pass.
            auto* gameObject = dynamic_cast<GameObject*>(FindLoadedObject(id));
            if (Component* transform = gameObject ? gameObject->GetTransform() : nullptr)
            {
                Vorla::GameObjectHooks& hooks = Vorla::GetGameObjectHooks();
                for (size_t i = 0; i < hooks.GetChildCount(*transform); ++i)
                {
                    if (GameObject* child = GameObjectOfChild(*transform, i))
                    {
                        DisableBehavioursOfGameObject(*child);
                    }
                }
            }
        }
    }
    // Passes the saved id and not the object pointer, which may be stale after the disables.
    ScheduleObjectDestruction(id, delay);
}

void DestroyObjectImmediate(Object* object)
{
    DestroyObjectChecked(object, false);
}

void DisableBehavioursOfGameObject(GameObject& gameObject)
{
    // The count is read again each time: disabling may change the component list, or destroy the
    // game object.
    const InstanceID id = gameObject.GetInstanceID();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Component* component = gameObject.GetComponentAtIndex(i))
        {
            DisableIfBehaviour(*component);
            // Must come before the loop condition runs again, since that would read the component
            // count of a destroyed game object.
            if (FindLoadedObject(id) == nullptr)
            {
                return;
            }
        }
    }
}

// Calls the named method on each script component that has it and answers whether at least one was
// called. An inactive game object receives nothing.
bool SendScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActiveInHierarchy())
    {
        return false;
    }
    const ScriptBehaviourSeam& seam = GetScriptBehaviourSeam();
    if (seam.findMethod == nullptr || seam.invokeMethodOrCoroutine == nullptr)
    {
        return false;
    }
    const InstanceID id = gameObject.GetInstanceID();
    bool reached = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        // A component without a script instance has nothing to call the method on, so it is passed
        // over.
        if (component == nullptr || component->GetClassID() != kMonoBehaviourClassID ||
            component->GetCachedScriptingObject() == nullptr)
        {
            continue;
        }
        ScriptingMethodPtr method = seam.findMethod(*component, methodName);
        if (method == nullptr)
        {
            continue;
        }
        seam.invokeMethodOrCoroutine(*component, method, argument);
        reached = true;
        // The saved id is used because the reference may no longer be valid after the call. The
        // result stays true, as the message did arrive.
        if (FindLoadedObject(id) == nullptr)
        {
            break; // the call destroyed the game object
        }
    }
    return reached;
}

bool SendScriptMessage(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr argument)
{
    return SendScriptMessage(gameObject, methodName.c_str(), argument);
}

bool BroadcastScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    return BroadcastByID(gameObject.GetInstanceID(), methodName, argument);
}

bool BroadcastScriptMessage(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr argument)
{
    return BroadcastScriptMessage(gameObject, methodName.c_str(), argument);
}

// Resolves the name in three steps: an engine component class, a script known to the MonoManager,
// then the full class names of the scripts on this object. An engine class wins over a script of
// the same name.
ScriptingObjectPtr FindComponentByTypeName(GameObject& gameObject, const EngineString& typeName)
{
    const int32_t classID = NameToClassID(typeName.c_str());
    if (classID >= 0 && FindClassRecord(classID) != nullptr && ClassDerivesFrom(classID, Component::kClassID))
    {
        return GetOrCreateScriptingWrapper(gameObject.FindComponentDerivedFrom(classID));
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager ? manager->FindScriptByClassName(typeName.c_str()) : nullptr;
    // A script that is found but has no class ends in null: the search by full name below runs
    // just when no script was found.
    ScriptingClassPtr klass = script ? script->GetClass() : nullptr;
    if (script == nullptr)
    {
        if (typeName.empty())
        {
            return nullptr;
        }
        // Without this function the loop is skipped and klass stays null, so the search answers
        // null.
        auto fullName = GetScriptBehaviourSeam().getScriptFullClassName;
        for (size_t i = 0; fullName != nullptr && i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && component->IsDerivedFrom(kMonoBehaviourClassID) &&
                fullName(*component) == typeName)
            {
                klass = ClassOfBehaviour(*component); // the last match wins
            }
        }
    }
    if (klass == nullptr)
    {
        return nullptr;
    }
    // A second pass, because the name gave a class and not a component. Components whose class
    // derives from it also match, and the first in component order is returned, so asking for a
    // base script class can give a derived one.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(kMonoBehaviourClassID))
        {
            continue;
        }
        ScriptingClassPtr own = ClassOfBehaviour(*component);
        if (own != nullptr && IsScriptingSubclassOf(own, klass))
        {
            return component->GetCachedScriptingObject();
        }
    }
    return nullptr;
}
