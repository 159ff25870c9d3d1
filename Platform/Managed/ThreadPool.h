#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstddef>

// System.Threading.ThreadPool as script code uses it: work items run one after another, in the
// order they were queued, on one engine thread attached to the collector. The callback and its state
// are held by strong collector handles until the item has run. A managed exception that escapes an
// item is reported and the next item runs.
namespace Managed
{
// System.Threading.WaitCallback: takes the item's state object.
struct WaitCallbackDelegate;

// False when the callback is null (System.ArgumentNullException is raised) or the worker could not
// start.
bool QueueUserWorkItem(Object* callback, Object* state);
// Blocks until every item queued so far has run; for shutdown and tests.
void WaitForThreadPoolIdle();
// Runs what is queued, then stops the worker; a later item starts it again.
void ShutdownThreadPool();
size_t GetThreadPoolItemsRun();
} // namespace Managed
