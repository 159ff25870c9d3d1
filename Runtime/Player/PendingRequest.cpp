/*
 * Holds one counted reference to the waiting operation and a flag for the answer; completion
 * raises the flag and empties the slot, while storing a new operation leaves the flag as it is.
 */
#include "Runtime/Player/PendingRequest.h"

#include "Runtime/Loading/AsyncOperation.h"

#include <utility>

namespace
{
AsyncOperation* g_PendingOperation = nullptr;
bool g_RequestAnswered = false;
} // namespace

void SetPendingRequestOperation(AsyncOperation* operation)
{
    if (operation != nullptr)
    {
        // Retained before the previous one is released, so storing the same operation again cannot
        // drop its last reference.
        operation->Retain();
    }
    AsyncOperation* previous = std::exchange(g_PendingOperation, operation);
    if (previous != nullptr)
    {
        previous->Release();
    }
}

AsyncOperation* GetPendingRequestOperation()
{
    return g_PendingOperation;
}

void CompletePendingRequest()
{
    g_RequestAnswered = true;
    // Taken out of the slot first: the completion may store the next request's operation.
    if (AsyncOperation* operation = std::exchange(g_PendingOperation, nullptr))
    {
        operation->InvokeCompletionCallback();
        operation->Release();
    }
}

bool IsPendingRequestAnswered()
{
    return g_RequestAnswered;
}

void ClearPendingRequestAnswered()
{
    g_RequestAnswered = false;
}
