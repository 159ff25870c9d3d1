#pragma once

#include <cstddef>
#include <cstdint>

using InitCallbackFunction = void (*)();

// Pairs of functions registered by static initialisers, run by ascending order when the engine's
// runtime starts and in reverse sorted order when it ends. Equal orders keep registration order,
// but nothing may rely on it.
class InitCallbackTable
{
public:
    static constexpr size_t kCapacity = 100;

    struct Entry
    {
        int32_t order;
        InitCallbackFunction init;
        InitCallbackFunction cleanup;
        bool ran;
    };

    // A registration past the capacity is a programming error that stops the program.
    void Register(InitCallbackFunction init, InitCallbackFunction cleanup, int32_t order);
    // Calls each init function that has not run yet; entries an init function registers run in the same walk.
    void RunInit();
    // Calls every cleanup function, last to first, whether or not its init function ran.
    void RunCleanup();

    size_t GetCount() const { return m_Count; }

private:
    void SortPending();

    size_t m_Count = 0;
    Entry m_Entries[kCapacity] = {};
};

// The process-wide table. Registration is safe from static initialisers (constant-initialised).
void RegisterInitAndCleanupCallbacks(InitCallbackFunction init, InitCallbackFunction cleanup, int32_t order);
void RunInitCallbacks();
void RunCleanupCallbacks();

// Registers a start-up pair from a static initialiser at namespace scope.
struct RegisterInitCallbacksOnLoad
{
    RegisterInitCallbacksOnLoad(InitCallbackFunction init, InitCallbackFunction cleanup, int32_t order)
    {
        RegisterInitAndCleanupCallbacks(init, cleanup, order);
    }
};

// Four lists of engine module hooks. List 0 runs at engine initialisation, list 2 at shutdown,
// list 3 once at the first run; list 1 is filled but never run.
struct EngineLifecycleHooks
{
    static constexpr int kListCount = 4;
    static constexpr int kSlotsPerList = 22;

    enum List
    {
        kInitialize = 0,
        kPostInitialize = 1,
        kShutdown = 2,
        kFirstRun = 3,
    };

    // Stores the hook in the list's first empty slot; a full list reports an error naming itself and
    // stays as it was.
    void Add(int list, InitCallbackFunction hook);
    void CallList(int list) const;

    InitCallbackFunction slots[kListCount * kSlotsPerList];
    bool done;
};

// Created zero-filled on first request and kept for the run.
EngineLifecycleHooks& GetEngineLifecycleHooks();

// Every engine module's hook registration, called in module order by the first run.
using EngineModuleHookRegistration = void (*)(EngineLifecycleHooks& hooks);
void SetEngineModuleHookRegistration(EngineModuleHookRegistration registration);

// When the done flag is clear: lets the modules add their hooks, runs the start-up callbacks, calls
// list 3 and sets the flag. Called at the start of engine initialisation and of engine shutdown.
void RunEngineLifecycleHooksOnce(EngineLifecycleHooks& hooks);

// Eighteen engine events with 22 slots of plain functions each.
enum GlobalCallbackEvent
{
    kGlobalCallbackDidLoadScene = 0,
    kGlobalCallbackScriptClassesReplaced = 1,
    kGlobalCallbackDidUnloadScene = 2,
    kGlobalCallbackBeforeIntegrateAfterLoad = 3,
    kGlobalCallbackAfterIntegrateAfterLoad = 4,
    kGlobalCallbackDidIntegrateScene = 5,
    kGlobalCallbackUnused6 = 6,
    kGlobalCallbackManagersLoaded = 7,
    kGlobalCallbackGraphicsInitialized = 8,
    kGlobalCallbackGraphicsDeviceReset = 9,
    kGlobalCallbackUnused10 = 10,
    kGlobalCallbackPlayerQuit = 11,
    kGlobalCallbackUnused12 = 12,
    kGlobalCallbackEnterPlayMode = 13,
    kGlobalCallbackExitPlayMode = 14,
    kGlobalCallbackCameraRender = 15,
    kGlobalCallbackCameraStandaloneRender = 16,
    kGlobalCallbackCullingDone = 17,
    kGlobalCallbackEventCount = 18,
};

// Reports that the list (one of GetGlobalCallbacks()'s, named by its event) has no empty slot.
void ReportFullGlobalCallbackList(const void* list, int slots);

// One event's functions; the argument list is the event's own (see GlobalCallbackEvent).
template <class... Args>
struct GlobalCallbackList
{
    using Function = void (*)(Args...);
    static constexpr int kSlots = 22;

    // First empty slot; a full list reports an error naming itself and stays as it was. A function
    // may be added twice.
    void Register(Function function)
    {
        for (Function& slot : slots)
        {
            if (slot == nullptr)
            {
                slot = function;
                return;
            }
        }
        ReportFullGlobalCallbackList(this, kSlots);
    }

    // Clears every slot holding the function.
    void Unregister(Function function)
    {
        for (Function& slot : slots)
        {
            if (slot == function)
            {
                slot = nullptr;
            }
        }
    }

    void Invoke(Args... args) const
    {
        for (Function slot : slots)
        {
            if (slot != nullptr)
            {
                slot(args...);
            }
        }
    }

    int CountRegistered() const
    {
        int count = 0;
        for (Function slot : slots)
        {
            count += slot != nullptr ? 1 : 0;
        }
        return count;
    }

    Function slots[kSlots];
};

class Camera;

struct GlobalCallbacks
{
    GlobalCallbackList<> didLoadScene;                              // 0
    GlobalCallbackList<> scriptClassesReplaced;                     // 1: the script manager replaced its classes
    GlobalCallbackList<> didUnloadScene;                            // 2
    GlobalCallbackList<void*, void*, int> beforeIntegrateAfterLoad; // 3: the integration step's arguments
    GlobalCallbackList<void*, void*, int> afterIntegrateAfterLoad;  // 4
    GlobalCallbackList<> didIntegrateScene;                         // 5
    GlobalCallbackList<> unused6;                                   // 6
    GlobalCallbackList<> managersLoaded;                            // 7
    GlobalCallbackList<> graphicsInitialized;                       // 8
    GlobalCallbackList<> graphicsDeviceReset;                       // 9: the GL context was lost and made again
    GlobalCallbackList<> unused10;                                  // 10
    GlobalCallbackList<> playerQuit;                                // 11
    GlobalCallbackList<> unused12;                                  // 12
    GlobalCallbackList<> enterPlayMode;                             // 13
    GlobalCallbackList<> exitPlayMode;                              // 14
    GlobalCallbackList<Camera&> cameraRender;                       // 15
    GlobalCallbackList<Camera&> cameraStandaloneRender;             // 16
    GlobalCallbackList<const void*, const void*> cullingDone;       // 17: culling parameters, results
};

// Zero at load; used from the main thread.
GlobalCallbacks& GetGlobalCallbacks();
