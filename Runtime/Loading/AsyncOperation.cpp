/*
 * Holds at most one completion for a reference-counted operation, as either an object callback or
 * a coroutine callback, and hands it out once. Invoking runs the callback and then the cleanup,
 * while cancelling runs only the cleanup.
 */
#include "Runtime/Loading/AsyncOperation.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. From a
    // count of 2, the first call sees 2 and the second deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        delete this;
    }
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* object, void* userData,
                                           CompletionCleanup cleanup)
{
    m_Callback = callback;
    m_CoroutineCallback = nullptr;
    m_Cleanup = cleanup;
    m_UserData = userData;
    // Stored as an ID, so an object destroyed in the meantime is noticed at lookup instead of
    // being reached through a dangling pointer.
    m_CompletionObject = object != nullptr ? object->GetInstanceID() : 0;
}

void AsyncOperation::SetCoroutineCallback(Callback callback, Callback cleanup, void* userData)
{
    m_Callback = nullptr;
    m_CoroutineCallback = callback;
    m_Cleanup = cleanup;
    m_UserData = userData;
    m_CompletionObject = 0;
}

void AsyncOperation::ClearCoroutineCallback()
{
    m_Callback = nullptr;
    m_CoroutineCallback = nullptr;
    m_Cleanup = nullptr;
    m_UserData = nullptr;
    m_CompletionObject = 0;
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (!HasCompletionCallback())
    {
        return;
    }
    // Cleared before the calls so that a callback which queues a new wait is not undone.
    CompletionCallback callback = m_Callback;
    Callback coroutineCallback = m_CoroutineCallback;
    CompletionCleanup cleanup = m_Cleanup;
    void* userData = m_UserData;
    InstanceID objectID = m_CompletionObject;
    ClearCoroutineCallback();

    if (coroutineCallback != nullptr)
    {
        coroutineCallback(userData);
    }
    else if (Object* object = DereferenceInstanceID(objectID))
    {
        callback(object, userData);
    }
    // Also runs when the object is gone and its callback was skipped, so the user data still gets
    // its cleanup.
    if (cleanup != nullptr)
    {
        cleanup(userData);
    }
}

void AsyncOperation::CancelCompletionCallback()
{
    if (!HasCompletionCallback())
    {
        return;
    }
    CompletionCleanup cleanup = m_Cleanup;
    void* userData = m_UserData;
    ClearCoroutineCallback();
    if (cleanup != nullptr)
    {
        cleanup(userData);
    }
}
