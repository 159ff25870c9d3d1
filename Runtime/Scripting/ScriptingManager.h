#pragma once

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <set>
#include <utility>
#include <vector>

// What the scripting manager needs of the engine's class registry.
class ScriptingClassRegistry
{
public:
    virtual ~ScriptingClassRegistry() = default;
    // Every class id derived from `baseClassID`, the base itself and abstract classes included.
    virtual void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const = 0;
    virtual const char* ClassIDToName(int32_t classID) const = 0;
    // 0 at the root.
    virtual int32_t GetBaseClassID(int32_t classID) const = 0;
};

// The project-wide road from native code to the managed side: the common classes, the map from
// engine class id to managed class and back. It registers itself on construction as the current
// one; destroying the current one brings back the one that was current before it.
class ScriptingManager
{
public:
    explicit ScriptingManager(const ScriptingClassRegistry& registry);
    virtual ~ScriptingManager();
    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // Refills the class-id table and the class-to-id pairs from the class registry.
    virtual void RebuildClassIDToScriptingClass();

    virtual int32_t GetReservedFlags() const { return 0; }

    // The managed class of the id or of its nearest base class that has one; null past the table.
    ScriptingClassPtr ClassIDToScriptingClass(int32_t classID) const;
    // The id of a managed engine class of its own; -1 for script classes and unknown classes.
    int32_t ScriptingClassToClassID(ScriptingClassPtr klass) const;
    // A new object of the class without a constructor run; null for a null class.
    ScriptingObjectPtr CreateScriptingObject(ScriptingClassPtr klass) const;

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    // Instance ids of the script assets known to the manager.
    std::set<int32_t>& GetScripts() { return m_Scripts; }

    const ScriptingClassRegistry& GetClassRegistry() const { return m_Registry; }

private:
    const ScriptingClassRegistry& m_Registry;
    ScriptingManager* m_Previous = nullptr;
    std::set<int32_t> m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    std::vector<std::pair<ScriptingClassPtr, int32_t>> m_ClassToClassID;
};

// Null while no manager exists.
ScriptingManager* GetScriptingManagerPtr();
ScriptingManager& GetScriptingManager();

// The class a System.Type describes in `klass` (null for a null or non-type object) and its id by
// the current manager's ScriptingClassToClassID; -1 also while no manager exists.
int32_t GetClassIDOfSystemType(ScriptingObjectPtr systemType, ScriptingClassPtr& klass);

// A new managed object (no constructor) of the managed class registered for the id or its nearest
// base class; null when none has one.
ScriptingObjectPtr NewScriptingWrapperForClassID(int32_t classID);
