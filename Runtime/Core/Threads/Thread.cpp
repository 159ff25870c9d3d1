/*
 * Starts, names, prioritises and joins threads over pthreads, and answers questions about the
 * current thread, sleeping and the processor count. Thread::Run stores the entry function and
 * raises the running flag, then PlatformThread::Create starts ThreadEntry on the new thread, which
 * wraps the entry function in set-up and clean-up; WaitForExit joins it. The quit and running
 * flags are atomics shared by both sides, while the native handle is guarded by a lock that nested
 * calls take again. The quit flag is only a request: nothing here stops an entry function that
 * does not return.
 */
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

ThreadID MainThreadID{};

namespace
{
// Runs before the program's ordinary static initialisers, on the thread that loads the program.
struct MainThreadRecorder
{
    MainThreadRecorder() { MainThreadID = pthread_self(); }
};

// Priorities up to 100 are reserved for the implementation, so 101 is the earliest a program can
// ask for.
MainThreadRecorder g_MainThreadRecorder __attribute__((init_priority(101)));
} // namespace

namespace
{
// Null means no call. Each thread reads the two hooks separately, one at its start and one at its
// end, so a thread already running when they are set calls the new exit hook without having called
// the new start hook.
std::atomic<void (*)()> g_OnThreadStart{nullptr};
std::atomic<void (*)()> g_OnThreadExit{nullptr};

} // namespace

int MapThreadPriority(int priority, int normal, int minimum, int maximum)
{
    switch (priority)
    {
        case Thread::kHighPriority:
            return maximum;
        case Thread::kNormalPriority:
            return normal;
        case Thread::kBelowNormalPriority:
            // Halfway between minimum and normal, rounded down: normal 50 and minimum 1 give 1 +
            // 49 / 2 = 25.
            return minimum + (normal - minimum) / 2;
        default:
            return minimum;
    }
}

void SetEngineThreadHooks(void (*onThreadStart)(), void (*onThreadExit)())
{
    g_OnThreadStart.store(onThreadStart, std::memory_order_release);
    g_OnThreadExit.store(onThreadExit, std::memory_order_release);
}

void SetCurrentThreadName(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    // Looked up at run time so that a C library without the call leaves threads unnamed.
    using SetNameFunction = int (*)(pthread_t, const char*);
    static const SetNameFunction setName = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
    {
        return;
    }
    // Linux accepts at most 15 characters and the terminator, and refuses a longer name outright,
    // so the name is cut rather than lost.
    char truncated[16];
    snprintf(truncated, sizeof(truncated), "%s", name);
    setName(pthread_self(), truncated);
}

bool PlatformThread::Create(Thread* thread, size_t stackSize, int processorMask)
{
    // Held across pthread_create and the priority read below, so a new thread that calls
    // SetPriority waits until the handle and its normal priority are recorded.
    ScopedMutexLock lock(m_Lock);
    m_ProcessorMask = processorMask;
    m_NormalPriority = 0;
    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    // A size of 0 leaves the attributes null, which gives the thread the system's default stack
    // size.
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        usedAttributes = &attributes;
    }
    const int result = pthread_create(&m_Handle, usedAttributes, &Thread::ThreadEntry, thread);
    if (usedAttributes != nullptr)
    {
        pthread_attr_destroy(&attributes);
    }
    if (result != 0)
    {
        m_HasHandle = false;
        ErrorString(FormatString("Thread '%s' could not be created: %d",
                                 thread->GetName() != nullptr ? thread->GetName() : "", result)
                        .c_str());
        return false;
    }
    m_HasHandle = true;
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Handle, &policy, &parameters) == 0)
    {
        // The priority the system gave the thread, read before anything here changes it;
        // kNormalPriority maps back to this value later.
        m_NormalPriority = parameters.sched_priority;
    }
    if (thread->GetPriority() != Thread::kNormalPriority)
    {
        UpdatePriority(thread);
    }
    return true;
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    ScopedMutexLock lock(m_Lock);
    if (!m_HasHandle)
    {
        return;
    }
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Handle, &policy, &parameters) != 0)
    {
        return;
    }
    // The range depends on the thread's scheduling policy. Under Linux's default policy minimum
    // and maximum are both 0, so every level maps to 0 and the test below returns early.
    const int target = MapThreadPriority(thread->GetPriority(), m_NormalPriority, sched_get_priority_min(policy),
                                         sched_get_priority_max(policy));
    if (target == parameters.sched_priority)
    {
        return;
    }
    parameters.sched_priority = target;
    pthread_setschedparam(m_Handle, policy, &parameters);
}

bool PlatformThread::IsCurrentThread() const
{
    ScopedMutexLock lock(m_Lock);
    return m_HasHandle && pthread_equal(m_Handle, pthread_self()) != 0;
}

void PlatformThread::Join(const Thread* thread)
{
    const bool self = IsCurrentThread();
    if (self)
    {
        ErrorString(FormatString("***Thread '%s' tried to join itself!***",
                                 thread->GetName() != nullptr ? thread->GetName() : "")
                        .c_str());
    }
    pthread_t handle{};
    {
        ScopedMutexLock lock(m_Lock);
        if (!m_HasHandle)
        {
            return;
        }
        handle = m_Handle;
    }
    // Joined without the lock: the thread may still be changing its own priority.
    // The system refuses a self-join with EDEADLK; nobody can join the thread once its handle is
    // dropped, so it is detached to let the system reclaim it when it ends.
    const int result = self ? EDEADLK : pthread_join(handle, nullptr);
    if (result != 0)
    {
        ErrorString(FormatString("Error joining threads: %d", result).c_str());
    }
    if (self)
    {
        pthread_detach(handle);
    }
    ScopedMutexLock lock(m_Lock);
    // A joined or detached handle must not be used again. With the flag cleared, a later Join
    // returns at once and UpdatePriority does nothing.
    m_HasHandle = false;
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processorMask)
{
    m_Quit.store(false, std::memory_order_seq_cst);
    m_Entry = entry;
    m_UserData = userData;
    // Raised before the thread exists: set after Create, it could overwrite the false that a
    // short-lived thread had already stored, and the thread would look running for good. The entry
    // function and its data are stored first because the new thread reads them straight away.
    m_Running.store(true, std::memory_order_seq_cst);
    if (!m_Thread.Create(this, stackSize, processorMask))
    {
        m_Running.store(false, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

void* Thread::ThreadEntry(void* thread)
{
    Thread* self = static_cast<Thread*>(thread);
    // The memory manager's set-up comes first and its clean-up last, so both hooks and the entry
    // function run between the two.
    GetMemoryManager().InitializeCurrentThread(0);
    if (void (*onStart)() = g_OnThreadStart.load(std::memory_order_acquire))
    {
        onStart();
    }
    SetCurrentThreadName(self->m_Name);
    void* result = self->m_Entry(self->m_UserData);
    // The owner may destroy the Thread as soon as the flag drops: touch nothing of it afterwards.
    self->m_Running.store(false, std::memory_order_seq_cst);
    if (void (*onExit)() = g_OnThreadExit.load(std::memory_order_acquire))
    {
        onExit();
    }
    GetMemoryManager().CleanupCurrentThread();
    return result;
}

void Thread::SignalQuit()
{
    m_Quit.store(true, std::memory_order_seq_cst);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
    }
    // Blocks until the entry function returns, the exit hook and clean-up included; returns at
    // once when there is no handle, as after a failed Run or an earlier join.
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SetPriority(int priority)
{
    // Under the creation lock: the new thread may call this before its creator has its handle.
    ScopedMutexLock lock(m_Thread.GetLock());
    if (priority == m_Priority)
    {
        return;
    }
    m_Priority = priority;
    if (IsRunning())
    {
        // UpdatePriority takes the same lock again, which works because Mutex is recursive. When
        // the thread is not running only the stored value changes, and the next Create applies it.
        m_Thread.UpdatePriority(this);
    }
}

ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), MainThreadID) != 0;
}

timespec ThreadSleepDuration(double seconds)
{
    // Whole seconds from the single-precision value (a floor for negatives); the remainder in whole
    // microseconds.
    const float single = static_cast<float>(seconds);
    // The cast truncates toward zero, so a negative value is first moved down by almost one. For
    // 1.5 this gives 1 s and 500000 microseconds; for -0.25 it gives -1 s and 750000 microseconds,
    // keeping the nanoseconds positive as timespec requires.
    const long whole = static_cast<long>(single < 0.0f ? single - 0.99999994f : single);
    const long micros = static_cast<long>((seconds - static_cast<double>(whole)) * 1000000.0);
    timespec duration;
    duration.tv_sec = whole;
    duration.tv_nsec = micros * 1000;
    return duration;
}

void ThreadSleep(double seconds)
{
    const timespec duration = ThreadSleepDuration(seconds);
    // Because the seconds are floored, a small negative duration such as -0.25 also shows up here
    // as -1 and returns without sleeping.
    if (duration.tv_sec < 0)
    {
        return;
    }
    nanosleep(&duration, nullptr);
}

int ProcessorCountWithin(int available, const char* limit)
{
    int count = available < 1 ? 1 : available;
    if (limit != nullptr && *limit != '\0')
    {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(limit, &end, 10);
        // The limit can only lower the count, and the whole text must be a number: with 8
        // available, "4" gives 4, while "16", "0" and "4x" leave 8. errno is cleared beforehand
        // because strtol sets it on overflow but never resets it.
        if (errno == 0 && *end == '\0' && value >= 1 && value < count)
        {
            count = static_cast<int>(value);
        }
    }
    return count;
}

int GetProcessorCount()
{
    // Worked out once, on the first call; later changes to the affinity or the environment
    // variable are not seen.
    static const int count = []
    {
        long available = sysconf(_SC_NPROCESSORS_ONLN);
        cpu_set_t mask;
        CPU_ZERO(&mask);
        // The affinity mask counts just the processors this process may run on, which can be fewer
        // than are online. If the call fails, the online count stands.
        if (sched_getaffinity(0, sizeof(mask), &mask) == 0 && CPU_COUNT(&mask) > 0)
        {
            available = CPU_COUNT(&mask);
        }
        return ProcessorCountWithin(static_cast<int>(available), std::getenv("VORLA_PROCESSORS"));
    }();
    return count;
}

bool SkipFatalTrap()
{
    return false;
}

void CheckMainThread(const char* function)
{
    if (CurrentThreadIsMainThread())
    {
        return;
    }
    ErrorString(
        FormatString("Function %s may only be called from main thread!", function != nullptr ? function : "").c_str());
    // SkipFatalTrap returns false, so a call from another thread logs the error and then ends the
    // process here.
    if (!SkipFatalTrap())
    {
        __builtin_trap();
    }
}
