#pragma once

class Mutex;

// Called on the locking thread each time Mutex::Lock finds the mutex held by another thread, just
// before it waits; null for none. Tests use it to know that a thread has reached a lock.
using MutexContendedHook = void (*)(const Mutex& mutex);
void SetMutexContendedHookForTests(MutexContendedHook hook);
