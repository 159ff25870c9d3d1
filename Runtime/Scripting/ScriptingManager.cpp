#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>

namespace
{
ScriptingManager* g_ScriptingManager = nullptr;

// One answer of ScriptingClassToClassID, kept per thread because the generic component queries ask
// it on every call and the sorted search is most of their cost.
struct ClassIDAnswer
{
    const ScriptingManager* manager;
    uint64_t serial;
    ScriptingClassPtr klass;
    int32_t classID;
};

constexpr uint32_t kClassIDAnswerBits = 4;
constinit thread_local ClassIDAnswer t_ClassIDAnswers[1u << kClassIDAnswerBits] = {};

ClassIDAnswer& ClassIDAnswerSlot(ScriptingClassPtr klass)
{
    // Class records are at least 8-byte aligned: the low bits say nothing.
    const uint64_t bits = reinterpret_cast<uintptr_t>(klass) >> 3;
    return t_ClassIDAnswers[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kClassIDAnswerBits)];
}

// Every change of the class table may replace script classes: what was kept of them (field
// offsets, class records) is dropped by the hooks of that event.
void ChangeClassTable()
{
    SystemTypeAnswers::g_ClassTableSerial.fetch_add(1, std::memory_order_acq_rel);
    GetGlobalCallbacks().scriptClassesReplaced.Invoke();
}

// The engine class's own managed class: its name in "VorlaEngine", else in "VorlaEngine.Audio",
// and only when it is a VorlaEngine.Object.
ScriptingClassPtr FindOwnScriptingClass(const char* name, ScriptingClassPtr engineObject)
{
    if (name == nullptr || engineObject == nullptr)
    {
        return nullptr;
    }
    ScriptingClassPtr klass = GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", name);
    if (klass == nullptr)
    {
        klass = GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine.Audio", name);
    }
    if (klass != nullptr && !IsScriptingSubclassOf(klass, engineObject))
    {
        return nullptr;
    }
    return klass;
}
} // namespace

ScriptingManager::ScriptingManager(const ScriptingClassRegistry& registry)
    : m_Registry(registry)
    , m_Previous(g_ScriptingManager)
{
    g_ScriptingManager = this;
    ChangeClassTable();
}

ScriptingManager::~ScriptingManager()
{
    if (g_ScriptingManager == this)
    {
        g_ScriptingManager = m_Previous;
    }
    // After the change: a thread that reads the new serial also reads the manager now current, so an
    // answer kept under the serial never comes from this one.
    ChangeClassTable();
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int32_t> classIDs;
    m_Registry.CollectDerivedClassIDs(0, classIDs);

    int32_t size = 1;
    for (int32_t id : classIDs)
    {
        size = std::max(size, id + 1);
    }
    m_ClassIDToClass.assign(static_cast<size_t>(size), nullptr);
    m_ClassToClassID.clear();
    ChangeClassTable();

    ScriptingClassPtr engineObject = GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", "Object");
    // Each class's own managed class is looked up once: the walks up the base classes of classes
    // without one meet the same bases again and again.
    std::vector<ScriptingClassPtr> ownClasses(static_cast<size_t>(size), nullptr);
    std::vector<bool> looked(static_cast<size_t>(size), false);
    auto ownClassOf = [&](int32_t id)
    {
        if (id < 0 || id >= size)
        {
            return FindOwnScriptingClass(m_Registry.ClassIDToName(id), engineObject);
        }
        if (!looked[static_cast<size_t>(id)])
        {
            looked[static_cast<size_t>(id)] = true;
            ownClasses[static_cast<size_t>(id)] = FindOwnScriptingClass(m_Registry.ClassIDToName(id), engineObject);
        }
        return ownClasses[static_cast<size_t>(id)];
    };
    for (int32_t id : classIDs)
    {
        if (id < 0)
        {
            continue;
        }
        ScriptingClassPtr own = ownClassOf(id);
        ScriptingClassPtr klass = own;
        // Bounded by the table size so that a cycle in a broken registry cannot hang start-up.
        int32_t current = id;
        for (int32_t steps = 0; klass == nullptr && current != 0 && steps < size; ++steps)
        {
            current = m_Registry.GetBaseClassID(current);
            klass = ownClassOf(current);
        }
        m_ClassIDToClass[static_cast<size_t>(id)] = klass;
        if (own != nullptr)
        {
            m_ClassToClassID.emplace_back(own, id);
        }
    }

    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_ClassToClassID.end());
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int32_t classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToClass.size())
    {
        return nullptr;
    }
    return m_ClassIDToClass[static_cast<size_t>(classID)];
}

int32_t ScriptingManager::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    const uint64_t serial = SystemTypeAnswers::g_ClassTableSerial.load(std::memory_order_acquire);
    ClassIDAnswer& answer = ClassIDAnswerSlot(klass);
    if (answer.klass == klass && answer.manager == this && answer.serial == serial)
    {
        return answer.classID;
    }
    auto it = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                               [](const auto& pair, ScriptingClassPtr key) { return std::less<>()(pair.first, key); });
    const int32_t classID = it == m_ClassToClassID.end() || it->first != klass ? -1 : it->second;
    answer = ClassIDAnswer{this, serial, klass, classID};
    return classID;
}

ScriptingObjectPtr ScriptingManager::CreateScriptingObject(ScriptingClassPtr klass) const
{
    return klass ? NewScriptingObject(klass) : nullptr;
}

ScriptingManager* GetScriptingManagerPtr()
{
    return g_ScriptingManager;
}

ScriptingManager& GetScriptingManager()
{
    assert(g_ScriptingManager != nullptr);
    return *g_ScriptingManager;
}

namespace SystemTypeAnswers
{
constinit thread_local Entry t_Entries[1u << kSlotBits] = {};
// Bumped whenever a manager's class-to-id pairs may change (a manager made or ended, a rebuild), so
// that the per-thread answers are never read against another table.
std::atomic<uint64_t> g_ClassTableSerial{1};

int32_t Answer(Entry& slot, ScriptingObjectPtr systemType, uint64_t serial, ScriptingClassPtr& klass)
{
    const ScriptingManager* manager = g_ScriptingManager;
    klass = GetScriptingClassFromSystemType(systemType);
    if (manager == nullptr || klass == nullptr)
    {
        return -1;
    }
    const int32_t classID = manager->ScriptingClassToClassID(klass);
    // Only a type object is kept: any other object may die and its address go to a type object.
    slot = Entry{systemType, serial, klass, classID};
    return classID;
}

int32_t AnswerClassID(Entry& slot, ScriptingObjectPtr systemType, uint64_t serial)
{
    ScriptingClassPtr klass = nullptr;
    return Answer(slot, systemType, serial, klass);
}
} // namespace SystemTypeAnswers

ScriptingObjectPtr NewScriptingWrapperForClassID(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return nullptr;
    }
    const ScriptingClassRegistry& registry = manager->GetClassRegistry();
    // Bounded so that a cycle in a broken registry cannot hang.
    for (int32_t id = classID, steps = 0; steps < 4096; id = registry.GetBaseClassID(id), ++steps)
    {
        if (ScriptingClassPtr klass = manager->ClassIDToScriptingClass(id))
        {
            return NewScriptingObject(klass);
        }
        if (id == 0)
        {
            break;
        }
    }
    return nullptr;
}
