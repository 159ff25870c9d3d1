#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace
{
struct CStringHash
{
    size_t operator()(const char* text) const { return std::hash<std::string_view>()(text); }
};

struct CStringEqual
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

constexpr size_t kDerivationBits = size_t(kClassIDLimit) * size_t(kClassIDLimit);
constexpr size_t kDerivationWords = (kDerivationBits + 63) / 64;

// Report mode of the duplicate-hooks error: an error that the console shows once per text.
constexpr int32_t kDuplicateHooksMode = 0x8011;

struct ClassRegistryState
{
    // Indexed by class id, so walking it is ascending id order; records never move.
    std::array<std::optional<ClassRecord>, kClassIDLimit> records;
    // Keys point at the records' own names.
    std::unordered_map<const char*, int32_t, CStringHash, CStringEqual,
                       stl_allocator<std::pair<const char* const, int32_t>, kMemBaseObject>>
        names;
    std::array<uint64_t, kDerivationWords> derivation{};
};

ClassRegistryState* g_Registry = nullptr;
dynamic_array<ClassLifecycleHooks>* g_Hooks = nullptr;

bool IsValidClassID(int32_t classID)
{
    return classID >= 0 && classID < kClassIDLimit;
}

// Made and freed by the start-up and clean-up callbacks; code that runs before the callbacks (static
// initialisers, tests without the engine's start-up) makes it on first use.
const RegisterInitCallbacksOnLoad s_RegistryCallbacks(&InitializeClassRegistry, &CleanupClassRegistry, 0);

ClassRegistryState& Registry()
{
    if (g_Registry == nullptr)
    {
        InitializeClassRegistry();
    }
    return *g_Registry;
}

void ReportBadClassID(const char* what, int32_t classID)
{
    ErrorString(FormatString("%s: class id %d is outside [0...%d]", what, classID, kClassIDLimit - 1).c_str());
}

template <class F>
void ForEachHooks(F&& visit)
{
    if (g_Hooks == nullptr)
    {
        return;
    }
    // A hook may register further hooks, which can grow the array: index afresh every time.
    for (size_t i = 0; i < g_Hooks->size(); ++i)
    {
        ClassLifecycleHooks hooks = (*g_Hooks)[i];
        visit(hooks);
    }
}
} // namespace

void InitializeClassRegistry()
{
    if (g_Registry != nullptr)
    {
        return;
    }
    void* memory =
        MemAllocLabelled(sizeof(ClassRegistryState), kMemBaseObject, alignof(ClassRegistryState), "", __LINE__);
    g_Registry = new (memory) ClassRegistryState();
}

void CleanupClassRegistry()
{
    if (g_Registry == nullptr)
    {
        return;
    }
    g_Registry->~ClassRegistryState();
    MemFreeLabelled(g_Registry, kMemBaseObject);
    g_Registry = nullptr;
}

void RegisterObjectClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                         ObjectFactory factory, bool isAbstract)
{
    if (!IsValidClassID(classID))
    {
        ReportBadClassID("RegisterObjectClass", classID);
        return;
    }
    ClassRegistryState& registry = Registry();
    if (registry.records[classID].has_value())
    {
        return;
    }
    ClassRecord& record = registry.records[classID].emplace();
    record.base = FindClassRecord(baseClassID);
    record.factory = factory;
    record.classID = classID;
    record.name = name != nullptr ? name : "";
    record.instanceSize = instanceSize;
    record.isAbstract = isAbstract;
    registry.names.emplace(record.name.c_str(), classID);
}

const ClassRecord* FindClassRecord(int32_t classID)
{
    if (!IsValidClassID(classID) || g_Registry == nullptr || !g_Registry->records[classID].has_value())
    {
        return nullptr;
    }
    return &*g_Registry->records[classID];
}

const char* ClassIDToName(int32_t classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr ? record->name.c_str() : "";
}

int32_t NameToClassID(const char* name)
{
    if (name == nullptr || g_Registry == nullptr)
    {
        return -1;
    }
    auto found = g_Registry->names.find(name);
    return found != g_Registry->names.end() ? found->second : -1;
}

int32_t GetBaseClassID(int32_t classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

bool ClassDerivesFrom(int32_t classID, int32_t baseClassID)
{
    // Unsigned compares fold the negative ids into the range check.
    if (static_cast<uint32_t>(classID) >= uint32_t(kClassIDLimit) ||
        static_cast<uint32_t>(baseClassID) >= uint32_t(kClassIDLimit) || g_Registry == nullptr)
    {
        return false;
    }
    size_t bit = size_t(classID) * kClassIDLimit + size_t(baseClassID);
    return (g_Registry->derivation[bit >> 6] >> (bit & 63)) & 1;
}

void CollectDerivedClassIDs(int32_t baseClassID, dynamic_array<int32_t>& out, bool leaveOutAbstract)
{
    if (g_Registry == nullptr)
    {
        return;
    }
    for (int32_t classID = 0; classID < kClassIDLimit; ++classID)
    {
        const std::optional<ClassRecord>& record = g_Registry->records[classID];
        if (!record.has_value() || !ClassDerivesFrom(classID, baseClassID))
        {
            continue;
        }
        if (leaveOutAbstract && record->isAbstract)
        {
            continue;
        }
        out.push_back(classID);
    }
}

void RegisterClassHooks(int32_t classID, ClassHookFunction registerClass, ClassHookFunction initialize,
                        ClassHookFunction postInitialize, ClassHookFunction cleanup)
{
    if (!IsValidClassID(classID))
    {
        ReportBadClassID("RegisterClassHooks", classID);
        return;
    }
    if (g_Hooks == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(dynamic_array<ClassLifecycleHooks>), kMemBaseObject, 16, "", __LINE__);
        g_Hooks = new (memory) dynamic_array<ClassLifecycleHooks>(kMemBaseObject);
    }
    if (size_t(classID) >= g_Hooks->size())
    {
        g_Hooks->resize_initialized(size_t(classID) + 1, ClassLifecycleHooks());
    }
    ClassLifecycleHooks& entry = (*g_Hooks)[classID];
    if (entry.registerClass != nullptr || entry.initialize != nullptr || entry.postInitialize != nullptr ||
        entry.cleanup != nullptr)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique",
                      classID);
        ReportMessage(message, 0, "", __LINE__, kDuplicateHooksMode, 0);
    }
    entry = ClassLifecycleHooks{registerClass, initialize, postInitialize, cleanup};
}

const ClassLifecycleHooks* FindClassHooks(int32_t classID)
{
    if (g_Hooks == nullptr || !IsValidClassID(classID) || size_t(classID) >= g_Hooks->size())
    {
        return nullptr;
    }
    return &(*g_Hooks)[classID];
}

void RunClassRegistration()
{
    ForEachHooks(
        [](const ClassLifecycleHooks& hooks)
        {
            if (hooks.registerClass != nullptr)
            {
                hooks.registerClass();
            }
        });

    ClassRegistryState& registry = Registry();
    registry.derivation.fill(0);
    for (int32_t derived = 0; derived < kClassIDLimit; ++derived)
    {
        if (!registry.records[derived].has_value())
        {
            continue;
        }
        // Walking the base links sets exactly the bits of the class itself and its ancestors,
        // which is what testing every registered class against the walk would give.
        for (const ClassRecord* record = &*registry.records[derived]; record != nullptr; record = record->base)
        {
            size_t bit = size_t(derived) * kClassIDLimit + size_t(record->classID);
            registry.derivation[bit >> 6] |= uint64_t(1) << (bit & 63);
        }
    }
}

void RunClassInitHooks()
{
    ForEachHooks(
        [](const ClassLifecycleHooks& hooks)
        {
            if (hooks.initialize != nullptr)
            {
                hooks.initialize();
            }
        });
}

void RunClassPostInitHooks()
{
    ForEachHooks(
        [](const ClassLifecycleHooks& hooks)
        {
            if (hooks.postInitialize != nullptr)
            {
                hooks.postInitialize();
            }
        });
}

void RunClassCleanupHooks()
{
    ForEachHooks(
        [](const ClassLifecycleHooks& hooks)
        {
            if (hooks.cleanup != nullptr)
            {
                hooks.cleanup();
            }
        });
    if (g_Hooks != nullptr)
    {
        g_Hooks->~dynamic_array<ClassLifecycleHooks>();
        MemFreeLabelled(g_Hooks, kMemBaseObject);
        g_Hooks = nullptr;
    }
}
