#pragma once

class Object;

// What a coroutine needs of the things it can wait for. They live in modules above the scripting
// bridge (loading, web transfers), which implement these interfaces without linking the script
// components.

// An asynchronous operation (a load, a bundle request). The managed `VorlaEngine.AsyncOperation`
// keeps the address of one in its first field. Its reference count is changed atomically: loading
// threads complete operations.
class CoroutineAsyncOperation
{
public:
    using Callback = void (*)(void* userData);

    virtual ~CoroutineAsyncOperation() = default;
    virtual bool IsDone() const = 0;
    virtual bool HasCoroutineCallback() const = 0;
    // On completion, on the main thread, the operation calls `callback(userData)` and then
    // `cleanup(userData)`, and forgets both; it keeps itself alive through those calls.
    virtual void SetCoroutineCallback(Callback callback, Callback cleanup, void* userData) = 0;
    // Forgets the stored callback and clean-up without calling either.
    virtual void ClearCoroutineCallback() = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;
};

// A web request. The managed `VorlaEngine.WWW` keeps the address of one in its first field.
class CoroutineWebRequest
{
public:
    using DoneCallback = void (*)(Object* behaviour, void* userData);
    using Cleanup = void (*)(void* userData);

    virtual ~CoroutineWebRequest() = default;
    // Done as script code sees it: a downloading container counts once its stream is ready.
    virtual bool IsDoneForScripts() const = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;
    // Checks once per frame, from the next frame on, on the main thread: once the request is done
    // for scripts, calls `callback(behaviour, userData)`. Afterwards, or when the wait is cancelled
    // or the behaviour is gone, calls `cleanup(userData)` (when given) once. The wait holds a
    // reference of the request.
    virtual void CallWhenDone(DoneCallback callback, Object* behaviour, void* userData, Cleanup cleanup) = 0;
    // Cancels the waits of `behaviour` that carry `userData`; their clean-up runs.
    virtual void CancelCallWhenDone(Object* behaviour, void* userData) = 0;
};
