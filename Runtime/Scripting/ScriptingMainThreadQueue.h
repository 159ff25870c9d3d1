#pragma once

#include <cstddef>

// The hand-over of finalizer work to the main thread. Finalizers run on the collector's
// "GC Finalizer" thread, where engine records (downloads, native buffers, objects of the object
// model) must not be touched. A script class whose finalizer owns such a record queues the release
// here instead; the player loop drains the queue once per frame and the scripting runtime's
// shutdown drains it a last time. A release receives only its native data: the managed object is
// gone by the time it runs.
using MainThreadRelease = void (*)(void* data);

// Any thread, also the finalizer thread; never blocks on the main thread.
void QueueMainThreadRelease(MainThreadRelease release, void* data);
// Main thread only. Runs the queued releases in queue order, also those queued meanwhile; answers
// how many ran.
size_t DrainMainThreadReleases();
size_t GetQueuedMainThreadReleaseCount();
