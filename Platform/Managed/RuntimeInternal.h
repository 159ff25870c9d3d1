#pragma once

#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// What the runtime's source files share among themselves; not for users of the runtime.
namespace Managed::Internal
{
// The calling thread's state, read on every invoke. It is trivially destructible and constant
// initialised, so each access is a plain thread-pointer offset with no lazy-initialisation guard
// and no call. The collector registration is undone at thread exit by a separate thread-local in
// Runtime.cpp, armed on attach.
struct ThreadState
{
    bool attached = false;
    bool registeredWithCollector = false;
    // The innermost frame; null when no managed method runs.
    const FrameRecord* top = nullptr;
};

extern thread_local constinit ThreadState t_Thread;

inline ThreadState& CurrentThread()
{
    return t_Thread;
}

// Pushes `record` and answers the frame to pop back to. The caller keeps that in a register and
// pops with it, so back-to-back calls pass the top through memory once per call, not twice.
inline const FrameRecord* PushFrame(ThreadState& thread, FrameRecord& record, const Method* method)
{
    const FrameRecord* caller = thread.top;
    record.method = method;
    record.caller = caller;
    thread.top = &record;
    return caller;
}

inline void PopFrame(ThreadState& thread, const FrameRecord* caller)
{
    thread.top = caller;
}

void* AllocateScanned(size_t size);
void* AllocateUnscanned(size_t size);
void RegisterFinalizer(Object* object);
void RegisterCorlib();
void CompletePendingClasses();
// Every class record and C++ vtable word the runtime knows, for header checks.
bool IsKnownClassWord(const void* word);
void ForEachClass(void (*visit)(Class* klass, void* userData), void* userData);
// A preallocated exception for refusals on threads that cannot allocate.
Object* GetUnattachedThreadException();
} // namespace Managed::Internal
