/*
 * Keeps start-up, shutdown and event functions in fixed-size tables and runs them at set points of
 * the process's life. Static initialisers fill one process-wide table, which is sorted when its
 * init functions run and walked backwards for cleanup. The once-only life-cycle run ties the parts
 * together: modules add their hooks, the start-up table runs, and then the first-run list is
 * called. The module registration function must therefore be set before that run to have any
 * effect.
 */
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

void InitCallbackTable::Register(InitCallbackFunction init, InitCallbackFunction cleanup, int32_t order)
{
    if (m_Count >= kCapacity)
    {
        // Static initialisers run before the reporting pipeline can be trusted: write directly.
        fprintf(stderr, "Too many start-up callbacks registered (at most %zu)\n", kCapacity);
        abort();
    }
    m_Entries[m_Count++] = Entry{order, init, cleanup, false};
}

void InitCallbackTable::SortPending()
{
    // Entries that already ran stay where they are, so a second run cannot reorder the cleanups of
    // the first; everything not yet run is sorted behind them. Stable keeps registration order.
    Entry* first = std::stable_partition(m_Entries, m_Entries + m_Count, [](const Entry& e) { return e.ran; });
    // Only the part behind the entries that already ran is sorted, by ascending order value.
    std::stable_sort(first, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

void InitCallbackTable::RunInit()
{
    // Sorting happens once, before the walk. An entry registered during the walk goes to the end
    // whatever its order: if orders 1 and 5 are waiting and the first registers order 0, they run
    // as 1, 5, 0.
    SortPending();
    // The count is read again after every call: an init function may register further entries.
    for (size_t i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.init != nullptr && !entry.ran)
        {
            // Set before the call, so a nested run started by the init function passes over this
            // entry.
            entry.ran = true;
            entry.init();
        }
    }
}

void InitCallbackTable::RunCleanup()
{
    // The test comes before the decrement, so index 0 is still visited and an empty table calls
    // nothing. Entries are not marked, so another call runs the cleanups again.
    for (size_t i = m_Count; i-- > 0;)
    {
        if (m_Entries[i].cleanup != nullptr)
        {
            m_Entries[i].cleanup();
        }
    }
}

namespace
{
// Constant-initialised, so static initialisers of other files may register before this file's.
constinit InitCallbackTable g_InitCallbacks;
constinit GlobalCallbacks g_GlobalCallbacks{};
EngineLifecycleHooks* g_LifecycleHooks = nullptr;
EngineModuleHookRegistration g_ModuleHookRegistration = nullptr;
} // namespace

void RegisterInitAndCleanupCallbacks(InitCallbackFunction init, InitCallbackFunction cleanup, int32_t order)
{
    g_InitCallbacks.Register(init, cleanup, order);
}

void RunInitCallbacks()
{
    g_InitCallbacks.RunInit();
}

void RunCleanupCallbacks()
{
    g_InitCallbacks.RunCleanup();
}

void EngineLifecycleHooks::Add(int list, InitCallbackFunction hook)
{
    // An unknown list number is ignored without a report, unlike a full list.
    if (list < 0 || list >= kListCount)
    {
        return;
    }
    for (int i = 0; i < kSlotsPerList; ++i)
    {
        // The lists lie one after another in a flat array: slot 3 of list 2 is at 2 * 22 + 3 = 47.
        InitCallbackFunction& slot = slots[list * kSlotsPerList + i];
        if (slot == nullptr)
        {
            slot = hook;
            return;
        }
    }
    // A silently dropped hook would leave its module half started.
    static const char* const kListNames[kListCount] = {"initialization", "post-initialization", "shutdown",
                                                       "first-run"};
    ErrorString(FormatString("The engine life-cycle list '%s' is full (%d slots): a hook was not added.",
                             kListNames[list], kSlotsPerList)
                    .c_str());
}

void ReportFullGlobalCallbackList(const void* list, int slots)
{
    // The event's name when the list is one of the process's own.
    const GlobalCallbacks& callbacks = GetGlobalCallbacks();

    // The lists have different template types, so they are matched by address as untyped pointers.
    const struct
    {
        const void* list;
        const char* name;
    } kLists[] = {
        {&callbacks.didLoadScene, "didLoadScene"},
        {&callbacks.scriptClassesReplaced, "scriptClassesReplaced"},
        {&callbacks.didUnloadScene, "didUnloadScene"},
        {&callbacks.beforeIntegrateAfterLoad, "beforeIntegrateAfterLoad"},
        {&callbacks.afterIntegrateAfterLoad, "afterIntegrateAfterLoad"},
        {&callbacks.didIntegrateScene, "didIntegrateScene"},
        {&callbacks.unused6, "unused6"},
        {&callbacks.managersLoaded, "managersLoaded"},
        {&callbacks.graphicsInitialized, "graphicsInitialized"},
        {&callbacks.graphicsDeviceReset, "graphicsDeviceReset"},
        {&callbacks.unused10, "unused10"},
        {&callbacks.playerQuit, "playerQuit"},
        {&callbacks.unused12, "unused12"},
        {&callbacks.enterPlayMode, "enterPlayMode"},
        {&callbacks.exitPlayMode, "exitPlayMode"},
        {&callbacks.cameraRender, "cameraRender"},
        {&callbacks.cameraStandaloneRender, "cameraStandaloneRender"},
        {&callbacks.cullingDone, "cullingDone"},
    };

    // Stays in the message when the address matches none of the process's lists.
    const char* name = "unnamed";
    for (const auto& known : kLists)
    {
        if (known.list == list)
        {
            name = known.name;
        }
    }
    ErrorString(FormatString("The global callback list '%s' is full (%d slots): a callback was not added.", name, slots)
                    .c_str());
}

void EngineLifecycleHooks::CallList(int list) const
{
    if (list < 0 || list >= kListCount)
    {
        return;
    }
    for (int i = 0; i < kSlotsPerList; ++i)
    {
        // The slot is read just before its call, so a hook added to a later slot of this list
        // during the walk is called too.
        InitCallbackFunction slot = slots[list * kSlotsPerList + i];
        if (slot != nullptr)
        {
            slot();
        }
    }
}

EngineLifecycleHooks& GetEngineLifecycleHooks()
{
    if (g_LifecycleHooks == nullptr)
    {
        // The braces zero the slots and the flag; Add depends on that, since it takes a null slot
        // as empty.
        g_LifecycleHooks = new EngineLifecycleHooks{};
    }
    return *g_LifecycleHooks;
}

void SetEngineModuleHookRegistration(EngineModuleHookRegistration registration)
{
    g_ModuleHookRegistration = registration;
}

void RunEngineLifecycleHooksOnce(EngineLifecycleHooks& hooks)
{
    // Makes the later call, at shutdown, do nothing if the first run already finished.
    if (hooks.done)
    {
        return;
    }
    if (g_ModuleHookRegistration != nullptr)
    {
        // Must come before CallList below, or first-run hooks added by the modules would miss
        // their only call.
        g_ModuleHookRegistration(hooks);
    }
    RunInitCallbacks();
    hooks.CallList(EngineLifecycleHooks::kFirstRun);
    hooks.done = true;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return g_GlobalCallbacks;
}
