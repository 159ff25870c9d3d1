#include "Platform/Managed/Runtime.h"

#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/RuntimeInternal.h"
#include "Platform/Managed/ThreadPool.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gc/javaxfc.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace Managed
{
namespace
{
std::atomic<bool> g_Initialized{false};
std::atomic<bool> g_CollectionEnabled{true};

// Runs when a thread that attached ends: a thread that ends without detaching is unregistered
// from the collector, so the collector never scans a stack that is gone.
struct ThreadCleanup
{
    ~ThreadCleanup();

    bool armed = false;
};

thread_local ThreadCleanup t_Cleanup;

// Handle slots live in chunks of scanned, uncollectable memory: a strong slot is a root, a weak
// slot holds a hidden pointer that the collector clears when its object dies.
class HandleTable
{
public:
    static constexpr uint32_t kChunkSize = 1024;

    GCHandle Allocate(Object* object, HandleKind kind)
    {
        ScopedMutexLock lock(m_Mutex);
        uint32_t index;
        if (!m_Free.empty())
        {
            index = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            index = m_Count;
            if (index / kChunkSize >= m_Chunks.size())
            {
                void* chunk = GC_MALLOC_UNCOLLECTABLE(kChunkSize * sizeof(void*));
                if (!chunk)
                {
                    return 0;
                }
                m_Chunks.push_back(static_cast<void**>(chunk));
                m_Kinds.resize(m_Chunks.size() * kChunkSize, kFree);
            }
            ++m_Count;
        }
        void** slot = Slot(index);
        m_Kinds[index] = static_cast<uint8_t>(kind);
        if (kind == HandleKind::kWeak)
        {
            *slot = object ? reinterpret_cast<void*>(GC_HIDE_POINTER(object)) : nullptr;
            if (object)
            {
                GC_general_register_disappearing_link(slot, object);
            }
        }
        else
        {
            *slot = object;
        }
        return index + 1;
    }

    Object* Target(GCHandle handle)
    {
        ScopedMutexLock lock(m_Mutex);
        uint32_t index = handle - 1;
        if (handle == 0 || index >= m_Count || m_Kinds[index] == kFree)
        {
            return nullptr;
        }
        void** slot = Slot(index);
        if (m_Kinds[index] != static_cast<uint8_t>(HandleKind::kWeak))
        {
            return static_cast<Object*>(*slot);
        }
        // Revealed under the collector's lock so that a collection cannot clear the link halfway.
        return static_cast<Object*>(GC_call_with_alloc_lock(&RevealWeak, slot));
    }

    void Free(GCHandle handle)
    {
        ScopedMutexLock lock(m_Mutex);
        uint32_t index = handle - 1;
        if (handle == 0 || index >= m_Count || m_Kinds[index] == kFree)
        {
            return;
        }
        void** slot = Slot(index);
        if (m_Kinds[index] == static_cast<uint8_t>(HandleKind::kWeak))
        {
            GC_unregister_disappearing_link(slot);
        }
        *slot = nullptr;
        m_Kinds[index] = kFree;
        m_Free.push_back(index);
    }

private:
    static constexpr uint8_t kFree = 0xFF;

    static void* RevealWeak(void* slot)
    {
        void* hidden = *static_cast<void**>(slot);
        return hidden ? GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(hidden)) : nullptr;
    }

    void** Slot(uint32_t index) { return m_Chunks[index / kChunkSize] + index % kChunkSize; }

    Mutex m_Mutex;
    std::vector<void**> m_Chunks;
    std::vector<uint8_t> m_Kinds;
    std::vector<uint32_t> m_Free;
    uint32_t m_Count = 0;
};

HandleTable& GetHandles()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

// Finalizers run on their own thread: the collector queues them and notifies it.
struct FinalizerThread
{
    Thread thread;
    PlatformSemaphore wake;
    PlatformSemaphore passDone;
    std::atomic<int> passRequests{0};
    std::atomic<bool> quit{false};
};

FinalizerThread* g_Finalizer = nullptr;

void* FinalizerMain(void*)
{
    AttachCurrentThread();
    while (true)
    {
        g_Finalizer->wake.WaitForSignal();
        int requests = g_Finalizer->passRequests.exchange(0);
        while (GC_invoke_finalizers() > 0)
        {
        }
        for (int i = 0; i < requests; ++i)
        {
            g_Finalizer->passDone.Signal();
        }
        if (g_Finalizer->quit.load())
        {
            break;
        }
    }
    DetachCurrentThread();
    return nullptr;
}

void NotifyFinalizers()
{
    if (g_Finalizer)
    {
        g_Finalizer->wake.Signal();
    }
}

// An exhausted heap gives null to the allocating call, which reports it to its caller.
void* OutOfMemory(size_t)
{
    return nullptr;
}

// The collector's own warnings go to the console only: the collector may hold its lock here, and
// the full reporting path can call into managed code, which would allocate. Its texts are its own
// formats with one numeric argument.
void Warn(char* format, GC_word argument)
{
    // The collector's hint that a large block had to skip blacklisted pages is about its own heap
    // layout, comes and goes with where false pointers happen to land, and asks nothing of anyone.
    if (std::strstr(format, "very large block"))
    {
        return;
    }
    char text[512];
    std::snprintf(text, sizeof(text), format, static_cast<unsigned long>(argument));
    LogToConsole("%s", text);
}

void RunFinalizer(void* object, void*)
{
    Object* managed = static_cast<Object*>(object);
    Class* klass = GetObjectClass(managed);
    if (klass && klass->finalizer)
    {
        klass->finalizer(managed);
    }
}

ThreadCleanup::~ThreadCleanup()
{
    Internal::ThreadState& thread = Internal::t_Thread;
    if (thread.registeredWithCollector)
    {
        GC_unregister_my_thread();
    }
    thread = Internal::ThreadState();
}
} // namespace

namespace Internal
{
thread_local constinit ThreadState t_Thread;

void* AllocateScanned(size_t size)
{
    return GC_MALLOC(size);
}

void* AllocateUnscanned(size_t size)
{
    return GC_MALLOC_ATOMIC(size);
}

void RegisterFinalizer(Object* object)
{
    GC_REGISTER_FINALIZER_NO_ORDER(object, &RunFinalizer, nullptr, nullptr, nullptr);
}
} // namespace Internal

namespace
{
// The collector starts a marking thread for every online processor; a process confined to fewer
// (pinned, or in a limited container) would have them take turns on its own cores, each collection
// paying for their wake-ups and hand-offs instead of marking in parallel. The collector's own
// settings in the environment win.
void SizeMarkingToAllowedProcessors()
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
    {
        return;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
    {
        return;
    }
    const int count = CPU_COUNT(&allowed);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (count > 0 && count < online)
    {
        GC_set_markers_count(unsigned(count));
    }
}
} // namespace

void InitializeRuntime()
{
    if (g_Initialized.load())
    {
        return;
    }
    SizeMarkingToAllowedProcessors();
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&NotifyFinalizers);
    GC_INIT();
    GC_set_oom_fn(&OutOfMemory);
    GC_set_warn_proc(&Warn);
    GC_allow_register_threads();
#if defined(VORLA_TSAN)
    // The collector stops the world with signals, which ThreadSanitizer cannot deliver: the heap
    // only grows in this build.
    GC_disable();
    g_CollectionEnabled.store(false);
#endif
    Internal::t_Thread.attached = true;
    Internal::RegisterCorlib();
    Internal::CompletePendingClasses();
    g_Initialized.store(true);
    g_Finalizer = new FinalizerThread;
    g_Finalizer->thread.SetName("GC Finalizer");
    g_Finalizer->thread.Run(&FinalizerMain, nullptr);
}

void ShutdownRuntime()
{
    if (!g_Finalizer)
    {
        return;
    }
    ShutdownThreadPool();
    g_Finalizer->quit.store(true);
    g_Finalizer->wake.Signal();
    g_Finalizer->thread.WaitForExit();
    delete g_Finalizer;
    g_Finalizer = nullptr;
}

bool IsRuntimeInitialized()
{
    return g_Initialized.load();
}

void AttachCurrentThread()
{
    if (Internal::t_Thread.attached)
    {
        return;
    }
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
    {
        ErrorString("Could not attach the thread to the managed runtime: its stack is unknown");
        return;
    }
    int result = GC_register_my_thread(&base);
    t_Cleanup.armed = true;
    Internal::t_Thread.registeredWithCollector = result == GC_SUCCESS;
    Internal::t_Thread.attached = true;
}

void DetachCurrentThread()
{
    if (!Internal::t_Thread.attached)
    {
        return;
    }
    Internal::t_Thread.attached = false;
    Internal::t_Thread.top = nullptr;
    if (Internal::t_Thread.registeredWithCollector)
    {
        GC_unregister_my_thread();
        Internal::t_Thread.registeredWithCollector = false;
    }
}

bool IsCurrentThreadAttached()
{
    return Internal::t_Thread.attached;
}

void CollectGarbage()
{
    if (!Internal::t_Thread.attached)
    {
        ErrorString("Managed collection refused: the calling thread is not attached to the managed runtime");
        return;
    }
    GC_gcollect();
    if (g_Finalizer && g_CollectionEnabled.load())
    {
        g_Finalizer->passRequests.fetch_add(1);
        g_Finalizer->wake.Signal();
        g_Finalizer->passDone.WaitForSignal();
    }
}

void FinalizeAllObjects()
{
    if (!Internal::t_Thread.attached)
    {
        ErrorString("Managed finalization refused: the calling thread is not attached to the managed runtime");
        return;
    }
    GC_finalize_all();
}

bool IsCollectionEnabled()
{
    return g_CollectionEnabled.load();
}

void SuppressFinalize(Object* object)
{
    if (object != nullptr)
    {
        GC_REGISTER_FINALIZER_NO_ORDER(object, nullptr, nullptr, nullptr, nullptr);
    }
}

GCHandle NewHandle(Object* object, HandleKind kind)
{
    return GetHandles().Allocate(object, kind);
}

Object* GetHandleTarget(GCHandle handle)
{
    return GetHandles().Target(handle);
}

void FreeHandle(GCHandle handle)
{
    GetHandles().Free(handle);
}

void** AllocateRootSlots(size_t count)
{
    return static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(count * sizeof(void*)));
}

// The pass walks objects conservatively: every word of a reached object that is the exact start of
// a collector block with a known class word counts as a reference. That sees references the field
// records do not describe (coroutine frames, collection internals); a false hit only keeps an
// asset longer.
struct LivenessState
{
    Class* filter = nullptr;
    int32_t maxCount = 0;
    LivenessCallback callback = nullptr;
    void* userData = nullptr;
    std::unordered_set<const Object*> visited;
    std::vector<Object*> pending;
    std::vector<Object*> report;
};

namespace
{
bool IsManagedObjectStart(const void* word)
{
    if (!word || reinterpret_cast<uintptr_t>(word) % alignof(void*) != 0)
    {
        return false;
    }
    void* base = GC_base(const_cast<void*>(word));
    if (base != word)
    {
        return false;
    }
    const void* classWord = static_cast<const Object*>(word)->m_ClassWord;
    return Internal::IsKnownClassWord(classWord);
}

void Flush(LivenessState* state)
{
    if (!state->report.empty() && state->callback)
    {
        state->callback(state->report.data(), static_cast<int32_t>(state->report.size()), state->userData);
    }
    state->report.clear();
}

void Reach(LivenessState* state, Object* object)
{
    if (!object || !state->visited.insert(object).second)
    {
        return;
    }
    state->pending.push_back(object);
    while (!state->pending.empty())
    {
        Object* current = state->pending.back();
        state->pending.pop_back();
        Class* klass = GetObjectClass(current);
        if (state->filter && IsSubclassOf(klass, state->filter))
        {
            state->report.push_back(current);
            if (state->maxCount > 0 && static_cast<int32_t>(state->report.size()) >= state->maxCount)
            {
                Flush(state);
            }
        }
        if (!klass || !klass->hasReferences || klass->byvalType.kind == kTypeString)
        {
            continue;
        }
        size_t words = GC_size(current) / sizeof(void*);
        void* const* begin = reinterpret_cast<void* const*>(current);
        for (size_t i = 2; i < words; ++i)
        {
            void* word = begin[i];
            if (IsManagedObjectStart(word) && state->visited.insert(static_cast<Object*>(word)).second)
            {
                state->pending.push_back(static_cast<Object*>(word));
            }
        }
    }
}

void ReachStatics(Class* klass, void* userData)
{
    LivenessState* state = static_cast<LivenessState*>(userData);
    for (Field* field : klass->fields)
    {
        Class* type = field->GetClass();
        if (field->IsStatic() && field->staticAddress && type && !type->valueType)
        {
            Reach(state, *static_cast<Object**>(field->staticAddress));
        }
    }
}
} // namespace

LivenessState* BeginLiveness(Class* filter, int32_t maxCount, LivenessCallback callback, void* userData)
{
    LivenessState* state = new LivenessState;
    state->filter = filter;
    state->maxCount = maxCount;
    state->callback = callback;
    state->userData = userData;
    return state;
}

void LivenessFromStatics(LivenessState* state)
{
    // The class list is copied first: the callback may register classes.
    std::vector<Class*> classes;
    Internal::ForEachClass([](Class* klass, void* list) { static_cast<std::vector<Class*>*>(list)->push_back(klass); },
                           &classes);
    for (Class* klass : classes)
    {
        ReachStatics(klass, state);
    }
    Flush(state);
}

void LivenessFromRoot(Object* root, LivenessState* state)
{
    Reach(state, root);
    Flush(state);
}

void EndLiveness(LivenessState* state)
{
    delete state;
}
} // namespace Managed
