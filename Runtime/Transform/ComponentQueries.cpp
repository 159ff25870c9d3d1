/*
 * Finds components on a game object, up its parent chain or down its subtree, and builds the text
 * that names an object for display. The subtree collectors share one recursive walk that differs
 * by match kind and activity test, and they append to the caller's list without clearing it.
 * Questions about script classes go to a hook object behind an atomic pointer, with a built-in
 * default while none is installed. Upward searches and hierarchy paths follow the transform's
 * parent links instead.
 */
#include "Runtime/Transform/ComponentQueries.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Transform/Transform.h"

#include <atomic>

namespace
{

ComponentQueryScriptingHooks g_DefaultHooks;
// Null selects g_DefaultHooks. Nothing here deletes the installed object, so its owner must keep
// it alive while queries can run.
std::atomic<ComponentQueryScriptingHooks*> g_Hooks{nullptr};

enum class ClassMatch
{
    Derived,
    Exact,
};

bool Matches(int32_t componentClassID, int32_t classID, ClassMatch match)
{
    return match == ClassMatch::Exact ? componentClassID == classID : ClassDerivesFrom(componentClassID, classID);
}

void AppendMatching(const Vorla::GameObject& gameObject, int32_t classID, ClassMatch match, ComponentList& out)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(i);
        // The class ID is read from the game object's slot, so an empty slot has to be skipped on
        // the component pointer.
        if (component != nullptr && Matches(gameObject.GetComponentClassIDAtIndex(i), classID, match))
        {
            out.push_back(component);
        }
    }
}

// Every game object of the subtree in depth-first order, with or without the activity test.
void CollectRecursive(Vorla::GameObject& gameObject, bool activeOnly, int32_t classID, ClassMatch match,
                      ComponentList& out)
{
    if (!activeOnly || gameObject.IsActiveInHierarchy())
    {
        AppendMatching(gameObject, classID, match, out);
    }
    Transform* transform = GetTransformOf(gameObject);
    // An object without a transform still adds its own components above; it just has no children
    // to walk.
    if (transform == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < transform->GetChildCount(); ++i)
    {
        // The walk passes from game object to game object, so a child transform without one is
        // skipped together with everything below it.
        if (Vorla::GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
        {
            CollectRecursive(*child, activeOnly, classID, match, out);
        }
    }
}

const Vorla::GameObject* GameObjectOf(const Object* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    // The class test has to come before the cast, because static_cast checks nothing at run time.
    if (object->IsDerivedFrom(Vorla::GameObject::kClassID))
    {
        return static_cast<const Vorla::GameObject*>(object);
    }
    if (object->IsDerivedFrom(Vorla::Component::kClassID))
    {
        return static_cast<const Vorla::Component*>(object)->GetGameObjectPtr();
    }
    return nullptr;
}
} // namespace

ScriptingClass* ComponentQueryScriptingHooks::GetScriptAssetClass(const Object&)
{
    return nullptr;
}

ScriptingClass* ComponentQueryScriptingHooks::GetBehaviourClass(const Vorla::Component&)
{
    return nullptr;
}

bool ComponentQueryScriptingHooks::IsScriptingSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    // The default knows no inheritance: a class matches itself, and null matches nothing, not even
    // null.
    return klass != nullptr && klass == base;
}

EngineString ComponentQueryScriptingHooks::GetScriptClassFullName(const Vorla::Component&)
{
    return EngineString();
}

void SetComponentQueryScriptingHooks(ComponentQueryScriptingHooks* hooks)
{
    // Release pairs with the acquire load in the getter, so a thread that sees the pointer also
    // sees the finished hook object. Storing null brings the defaults back.
    g_Hooks.store(hooks, std::memory_order_release);
}

ComponentQueryScriptingHooks& GetComponentQueryScriptingHooks()
{
    ComponentQueryScriptingHooks* hooks = g_Hooks.load(std::memory_order_acquire);
    return hooks != nullptr ? *hooks : g_DefaultHooks;
}

Vorla::Component* FindComponentOfClassOrScript(const Vorla::GameObject& gameObject, int32_t classID,
                                               const Object* script)
{
    // For classes other than 114 the script argument is ignored.
    if (classID != kMonoBehaviourClassID)
    {
        return gameObject.FindComponentDerivedFrom(classID);
    }
    if (script == nullptr)
    {
        return nullptr;
    }
    // One hook reference serves the whole search, so the wanted class and the candidates' classes
    // come from the same bridge.
    ComponentQueryScriptingHooks& hooks = GetComponentQueryScriptingHooks();
    ScriptingClass* wanted = hooks.GetScriptAssetClass(*script);
    if (wanted == nullptr)
    {
        return nullptr;
    }
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(i);
        // The class test runs before GetBehaviourClass, so that hook is asked about script
        // behaviours with a script object and nothing else.
        if (component == nullptr ||
            !ClassDerivesFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID) ||
            component->GetCachedScriptingObject() == nullptr)
        {
            continue;
        }
        ScriptingClass* klass = hooks.GetBehaviourClass(*component);
        if (klass != nullptr && hooks.IsScriptingSubclassOf(klass, wanted))
        {
            return component;
        }
    }
    return nullptr;
}

namespace Vorla
{
Component* FindComponentInParents(const GameObject& gameObject, int32_t classID)
{
    // The walk starts at the object's own transform, so its own component wins over a parent's.
    // Without a transform the answer is none, whatever components the object holds.
    for (const Transform* t = GetTransformOf(gameObject); t != nullptr; t = t->GetParent())
    {
        const GameObject* owner = t->GetGameObjectPtr();
        if (owner == nullptr)
        {
            continue;
        }
        if (Component* found = owner->FindComponentOfExactClass(classID))
        {
            return found;
        }
    }
    return nullptr;
}
} // namespace Vorla

void CollectComponentsInChildren(Vorla::GameObject& gameObject, bool includeInactive, int32_t classID,
                                 ComponentList& out)
{
    CollectRecursive(gameObject, !includeInactive, classID, ClassMatch::Derived, out);
}

void CollectAllComponentsInChildren(const Vorla::GameObject& gameObject, int32_t classID, ComponentList& out)
{
    // Without the activity test nothing is modified.
    CollectRecursive(const_cast<Vorla::GameObject&>(gameObject), false, classID, ClassMatch::Derived, out);
}

void CollectComponentsOfExactClassInChildren(const Vorla::GameObject& gameObject, int32_t classID, ComponentList& out)
{
    // With the exact match, asking for 114 passes over a component whose class merely derives from
    // 114.
    CollectRecursive(const_cast<Vorla::GameObject&>(gameObject), false, classID, ClassMatch::Exact, out);
}

EngineString GetSceneHierarchyPath(const Object* object)
{
    EngineString path;
    const Vorla::GameObject* gameObject = GameObjectOf(object);
    if (gameObject == nullptr)
    {
        return path;
    }
    // Built from the leaf upwards by prepending: "C", then "B/C", then "A/B/C".
    for (const Transform* t = GetTransformOf(*gameObject); t != nullptr; t = t->GetParent())
    {
        EngineString name(t->GetName());
        if (!path.empty())
        {
            name += '/';
        }
        path.insert(0, name);
    }
    return path;
}

EngineString FormatSceneHierarchyPath(const Object* object)
{
    EngineString path = GetSceneHierarchyPath(object);
    if (path.empty())
    {
        return path;
    }
    EngineString text("Scene hierarchy path \"");
    text += path;
    text += '"';
    return text;
}

EngineString GetObjectDisplayString(const Object* object)
{
    if (object == nullptr)
    {
        return EngineString("null");
    }
    EngineString type;
    // This compares the exact class; an object of a class deriving from 114 takes the engine-class
    // branch below.
    if (object->GetClassID() == kMonoBehaviourClassID)
    {
        // The default hooks give an empty type, so an object named "Door" reads "Door ()".
        type = GetComponentQueryScriptingHooks().GetScriptClassFullName(*static_cast<const Vorla::Component*>(object));
    }
    else
    {
        type = "VorlaEngine.";
        type += object->GetClassName();
    }
    // Names come from files and scripts: concatenated, never used as a format.
    EngineString text(object->GetName());
    text += " (";
    text += type;
    text += ')';
    return text;
}

Object* AsMonoBehaviour(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kMonoBehaviourClassID) ? object : nullptr;
}
