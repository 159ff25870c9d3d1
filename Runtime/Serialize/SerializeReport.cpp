/*
 * Sends serialization messages to the engine's log and then to one optional observer. The
 * formatted variant builds its text and passes it to the plain one, so both take the same path.
 * The observer and its data share a mutex-guarded slot that reports copy and the setter swaps.
 */
#include "Runtime/Serialize/SerializeReport.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <cstdarg>

namespace
{
struct ObserverSlot
{
    SerializeReportObserver observer;
    void* userData;
};

// Read and replaced as one pair so a report never sees one observer with another's data.
Mutex& ObserverMutex()
{
    static Mutex mutex;
    return mutex;
}

ObserverSlot g_Observer{nullptr, nullptr};

ObserverSlot CurrentObserver()
{
    ScopedMutexLock lock(ObserverMutex());
    return g_Observer;
}
} // namespace

void ReportSerializeMessage(const char* message, int32_t mode)
{
    ReportMessage(message, 0, "", __LINE__, mode, 0);
    // The call below works on a copy, after the lock is released, so an observer may itself report
    // or replace the observer without deadlocking.
    ObserverSlot slot = CurrentObserver();
    if (slot.observer != nullptr)
    {
        slot.observer(message, mode, slot.userData);
    }
}

void ReportSerializeMessageF(int32_t mode, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString text = FormatStringVA(format, args);
    va_end(args);
    ReportSerializeMessage(text.c_str(), mode);
}

void SetSerializeReportObserver(SerializeReportObserver observer, void* userData, SerializeReportObserver* previous,
                                void** previousUserData)
{
    ObserverSlot old;
    {
        // Reading the old pair and storing the new one under one lock keeps another thread's
        // installation from being lost between them.
        ScopedMutexLock lock(ObserverMutex());
        old = g_Observer;
        g_Observer = ObserverSlot{observer, userData};
    }
    if (previous != nullptr)
    {
        *previous = old.observer;
    }
    if (previousUserData != nullptr)
    {
        *previousUserData = old.userData;
    }
}
