/*
 * Answers component searches by managed type. The type becomes a key, either an engine class id or
 * a script class, and one walk over the object, its children or its parents gathers native matches
 * in a temporary array. Only after the walk are script wrappers fetched and returned as a single
 * object, a new array or the contents of a caller's list. Lookups of one engine class on one
 * object take a shorter path that skips the gathering.
 */
#include "Runtime/Scripting/Bindings/ComponentQueriesByType.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

using Vorla::Component;
using Vorla::GameObject;

namespace
{

using Matches = dynamic_array<Component*>;

bool TakesPart(GameObject& gameObject, bool includeInactive)
{
    return includeInactive || gameObject.IsActiveInHierarchy();
}

// Appends the object's matches in component order; true once a wanted single match is found.
bool CollectOnObject(GameObject& gameObject, const ComponentSearchKey& key, bool single, Matches& out)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && ComponentMatchesKey(gameObject.GetComponentClassIDAtIndex(i), *component, key))
        {
            out.push_back(component);
            if (single)
            {
                return true;
            }
        }
    }
    return false;
}

// Pre-order, each child's subtree before the next child. Children of an object that does not take
// part are inactive in the hierarchy too, so without includeInactive the subtree is skipped.
bool CollectInChildren(GameObject& gameObject, const ComponentSearchKey& key, const ComponentQuery& query, Matches& out)
{
    // Returning false means "keep looking", so the caller goes on with the next sibling.
    if (!TakesPart(gameObject, query.includeInactive))
    {
        return false;
    }
    if (CollectOnObject(gameObject, key, query.singleResult, out))
    {
        return true;
    }
    Transform* transform = GetTransformOf(gameObject);
    if (transform == nullptr)
    {
        return false;
    }
    for (size_t i = 0; i < transform->GetChildCount(); ++i)
    {
        GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
        // True comes back only for a single-result search, and it ends the loops of all callers up
        // to the start object. Otherwise the whole subtree is visited.
        if (child != nullptr && CollectInChildren(*child, key, query, out))
        {
            return true;
        }
    }
    return false;
}

void CollectInParents(GameObject& gameObject, const ComponentSearchKey& key, const ComponentQuery& query, Matches& out)
{
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        // An object that does not take part is passed over, but the climb goes on to its parent,
        // unlike the child walk, which drops the subtree.
        if (TakesPart(*current, query.includeInactive) && CollectOnObject(*current, key, query.singleResult, out))
        {
            return;
        }
        Transform* transform = GetTransformOf(*current);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}

ScriptingArrayPtr NewWrapperArray(const Matches& matches, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array =
        NewScriptingArray(elementClass, sizeof(ScriptingObjectPtr), static_cast<int32_t>(matches.size()));
    for (size_t i = 0; array != nullptr && i < matches.size(); ++i)
    {
        SetScriptingArrayElement(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(matches[i]));
    }
    return array;
}

// The list's item array, count and change counter sit one after the other in List`1.
struct ListFields
{
    ScriptingArrayPtr* items;
    int32_t* size;
    // List`1 enumerators compare this counter, so raising it makes a running enumeration fail
    // instead of continuing over replaced contents.
    int32_t* version;
};

ListFields GetListFields(ScriptingObjectPtr list)
{
    ScriptingFieldPtr itemsField = GetScriptingListItemsField(GetScriptingObjectClass(list));
    if (itemsField == nullptr)
    {
        RaiseArgumentException("The result list must be a generic List of a reference type.");
    }
    // Only the item field's offset is looked up; the other two follow from the layout. With 8-byte
    // pointers the count is at base + 8 and the change counter at base + 12.
    char* base = reinterpret_cast<char*>(list) + GetScriptingFieldOffset(itemsField);
    ListFields fields{reinterpret_cast<ScriptingArrayPtr*>(base),
                      reinterpret_cast<int32_t*>(base + sizeof(ScriptingArrayPtr)),
                      reinterpret_cast<int32_t*>(base + sizeof(ScriptingArrayPtr) + sizeof(int32_t))};
    ScriptingArrayPtr items = *fields.items;
    // Storing object references into the slots of a value-type array would corrupt it.
    if (items != nullptr && GetScriptingArrayElementSize(GetScriptingObjectClass(items)) != sizeof(ScriptingObjectPtr))
    {
        RaiseArgumentException("The result list must be a generic List of a reference type.");
    }
    return fields;
}

void FillList(ScriptingObjectPtr list, const Matches& matches, ScriptingClassPtr elementClass)
{
    ListFields fields = GetListFields(list);
    const int32_t count = static_cast<int32_t>(matches.size());
    ScriptingArrayPtr items = *fields.items;
    // An array that is long enough is reused, so a list passed in again and again needs no new
    // array until the matches outgrow it.
    if (GetScriptingArrayLength(items) < count || items == nullptr)
    {
        items = NewScriptingArray(elementClass, sizeof(ScriptingObjectPtr), count);
        if (items == nullptr)
        {
            RaiseScriptingException("System", "OutOfMemoryException", "%s", "Out of memory.");
        }
        *fields.items = items;
    }
    const int32_t capacity = GetScriptingArrayLength(items);
    for (int32_t i = 0; i < count; ++i)
    {
        SetScriptingArrayElement(items, i, GetOrCreateScriptingWrapper(matches[static_cast<size_t>(i)]));
    }
    // Clears the slots past the new count so that the list keeps no old objects reachable. With a
    // capacity of 8 and 3 matches, slots 3 to 7 become null and the count becomes 3.
    for (int32_t i = count; i < capacity; ++i)
    {
        SetScriptingArrayElement(items, i, nullptr);
    }
    *fields.size = count;
    *fields.version += 1;
}
} // namespace

ComponentSearchKey GetComponentSearchKey(ScriptingObjectPtr systemType)
{
    ComponentSearchKey key;
    ScriptingClassPtr klass = nullptr;
    key.classID = GetClassIDOfSystemType(systemType, klass);
    // A key carries one kind of criterion: the script class is set only when no engine class id
    // was found.
    if (key.classID == -1)
    {
        key.scriptClass = klass;
    }
    return key;
}

bool ComponentMatchesKey(int32_t classID, Component& component, const ComponentSearchKey& key)
{
    if (key.classID != -1)
    {
        // The equality test settles an exact match without asking the class table.
        return classID == key.classID || ClassDerivesFrom(classID, key.classID);
    }
    // Only script behaviours can match a script class, so other components are rejected by class
    // id before their script object is looked at.
    if (key.scriptClass == nullptr || classID != kMonoBehaviourClassID)
    {
        return false;
    }
    // A script behaviour's script object is an instance of its script class.
    ScriptingObjectPtr instance = component.GetCachedScriptingObject();
    return IsScriptingInstanceOf(instance, key.scriptClass);
}

ScriptingObjectPtr GetComponentsImplementation(const ComponentQuery& query)
{
    if (query.systemType == nullptr)
    {
        RaiseArgumentException("%s", "Type cannot be null.");
    }
    const ComponentSearchKey key = GetComponentSearchKey(query.systemType);

    // Most queries find a handful of components: those stay in this frame and allocate nothing.
    Component* inlineSlots[16];
    Matches matches(kMemTempAlloc);
    // Hands the array 16 uninitialised slots, so it must be emptied before the search appends and
    // before its size is read.
    matches.assign_external(inlineSlots, inlineSlots + 16);
    matches.clear_dont_free();
    if (query.gameObject != nullptr)
    {
        GameObject& start = *query.gameObject;
        // The parent flag counts only for recursive queries; without recursion just the start
        // object is searched, even if the flag is set.
        if (!query.recursive)
        {
            if (TakesPart(start, query.includeInactive))
            {
                CollectOnObject(start, key, query.singleResult, matches);
            }
        }
        else if (query.searchParents != 0)
        {
            CollectInParents(start, key, query, matches);
        }
        else
        {
            CollectInChildren(start, key, query, matches);
        }
    }

    // Decided before the list is looked at, so a single-result query leaves a given list
    // untouched.
    if (query.singleResult)
    {
        return matches.empty() ? nullptr : GetOrCreateScriptingWrapper(matches[0]);
    }
    // The element class is either the queried type itself, giving an array of that type, or the
    // common component class.
    ScriptingClassPtr elementClass = query.elementClassFromType ? GetScriptingClassFromSystemType(query.systemType)
                                                                : GetScriptingManager().GetCommonClasses().component;
    if (query.resultList == nullptr)
    {
        return NewWrapperArray(matches, elementClass);
    }
    FillList(query.resultList, matches, elementClass);
    return nullptr;
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    // The class is needed only for the search below.
    const int32_t classID = systemType != nullptr ? GetClassIDOfSystemType(systemType) : -1;
    // An engine class id is enough to ask the game object directly; script classes and a null type
    // fall through to the general search, which raises for null.
    if (classID != -1)
    {
        Component* found = gameObject.FindComponentDerivedFrom(classID);
        if (found == nullptr)
        {
            return nullptr;
        }
        // Most components found have their script object already.
        if (ScriptingObjectPtr cached = found->GetCachedScriptingObject())
        {
            return cached;
        }
        return GetOrCreateScriptingWrapper(found);
    }
    ComponentQuery query;
    query.gameObject = &gameObject;
    query.systemType = systemType;
    query.singleResult = true;
    // Recursion stays off, so this covers the one object, and its active state is ignored just as
    // in the engine-class branch above.
    query.includeInactive = true;
    return GetComponentsImplementation(query);
}
