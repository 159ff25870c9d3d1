#pragma once

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>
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

namespace SystemTypeAnswers
{
// One answer of GetClassIDOfSystemType, kept per thread because the generic component queries ask it
// on every call. A System.Type object is made once per class and held in a root slot for the whole
// process, so an address that once held a type object always holds the same one; only what the class
// table says of its class can change, and every change bumps the serial (a manager made or ended
// included), so a kept answer is read only against the table it came from.
struct Entry
{
    ScriptingObjectPtr systemType;
    uint64_t serial;
    ScriptingClassPtr klass;
    int32_t classID;
};

inline constexpr uint32_t kSlotBits = 4;
extern constinit thread_local Entry t_Entries[1u << kSlotBits];
// Starts at 1, so an empty slot never matches.
extern std::atomic<uint64_t> g_ClassTableSerial;

inline Entry& SlotOf(ScriptingObjectPtr systemType)
{
    // Objects are at least 16-byte aligned.
    const uint64_t bits = reinterpret_cast<uintptr_t>(systemType) >> 4;
    return t_Entries[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
}

// The look-up behind a slot without the answer; fills the slot for a type object.
int32_t Answer(Entry& slot, ScriptingObjectPtr systemType, uint64_t serial, ScriptingClassPtr& klass);
int32_t AnswerClassID(Entry& slot, ScriptingObjectPtr systemType, uint64_t serial);

inline Entry* KeptAnswer(ScriptingObjectPtr systemType, uint64_t serial)
{
    Entry& answer = SlotOf(systemType);
    // Only type objects are kept, never null, so a null type never matches.
    if (answer.systemType == systemType && answer.serial == serial) [[likely]]
    {
        return &answer;
    }
    return nullptr;
}
} // namespace SystemTypeAnswers

// The class a System.Type describes in `klass` (null for a null or non-type object) and its id by
// the current manager's ScriptingClassToClassID; -1 also while no manager exists. Inline: a kept
// answer is a few loads.
inline int32_t GetClassIDOfSystemType(ScriptingObjectPtr systemType, ScriptingClassPtr& klass)
{
    const uint64_t serial = SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire);
    if (const SystemTypeAnswers::Entry* answer = SystemTypeAnswers::KeptAnswer(systemType, serial)) [[likely]]
    {
        klass = answer->klass;
        return answer->classID;
    }
    return SystemTypeAnswers::Answer(SystemTypeAnswers::SlotOf(systemType), systemType, serial, klass);
}

// The id alone, for the queries that need the class only when the id is -1.
inline int32_t GetClassIDOfSystemType(ScriptingObjectPtr systemType)
{
    const uint64_t serial = SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire);
    if (const SystemTypeAnswers::Entry* answer = SystemTypeAnswers::KeptAnswer(systemType, serial)) [[likely]]
    {
        return answer->classID;
    }
    return SystemTypeAnswers::AnswerClassID(SystemTypeAnswers::SlotOf(systemType), systemType, serial);
}

// A new managed object (no constructor) of the managed class registered for the id or its nearest
// base class; null when none has one.
ScriptingObjectPtr NewScriptingWrapperForClassID(int32_t classID);
