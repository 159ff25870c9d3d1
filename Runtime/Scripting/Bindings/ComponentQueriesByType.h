#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

namespace Vorla
{
class Component;
class GameObject;
} // namespace Vorla

// One search for components by managed type, filled by the internal call that asks.
struct ComponentQuery
{
    Vorla::GameObject* gameObject = nullptr;
    ScriptingObjectPtr systemType = nullptr; // a System.Type; null raises the argument exception
    ScriptingObjectPtr resultList = nullptr; // a List`1 filled in place; null answers a new array
    bool recursive = false;
    bool singleResult = false;
    bool includeInactive = false;
    int32_t searchParents = 0; // 0: the children, 1: the parents
    bool elementClassFromType = false;
};

// An engine class id when the type's class is an engine class of its own, else the script class.
struct ComponentSearchKey
{
    int32_t classID = -1;
    ScriptingClassPtr scriptClass = nullptr;
};

ComponentSearchKey GetComponentSearchKey(ScriptingObjectPtr systemType);
bool ComponentMatchesKey(int32_t classID, Vorla::Component& component, const ComponentSearchKey& key);

// With singleResult: the first match's script object or null. Otherwise a new array of the matches'
// script objects, or null after filling the given list.
ScriptingObjectPtr GetComponentsImplementation(const ComponentQuery& query);

// The first component of the type on the game object alone, inactive objects included.
ScriptingObjectPtr GetComponentFastPath(Vorla::GameObject& gameObject, ScriptingObjectPtr systemType);
