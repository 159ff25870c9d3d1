#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <vector>

// What the runtime's source files share among themselves; not for users of the runtime.
namespace Managed::Internal
{
struct ThreadState
{
    bool attached = false;
    bool registeredWithCollector = false;
    std::vector<const Method*> shadowStack;
};

ThreadState& CurrentThread();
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
