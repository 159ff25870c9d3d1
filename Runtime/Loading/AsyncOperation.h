#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Scripting/CoroutineWaits.h"

#include <atomic>
#include <cstdint>

class Object;

// A reference-counted piece of work that runs over several frames. Script code polls it, gives it
// a priority and waits for it through the one completion slot. The last Release deletes it.
// Also what a coroutine waits on when it yields the script handle: the coroutine's wait takes the
// completion slot, so the handle's one pointer serves the coroutines and the internal calls alike.
class AsyncOperation : public CoroutineAsyncOperation
{
public:
    using CompletionCallback = void (*)(Object* object, void* userData);
    using CompletionCleanup = void (*)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool IsDone() const override = 0;
    virtual float GetProgress() const = 0;

    virtual int GetPriority() const { return 0; }

    virtual void SetPriority(int) {}

    virtual bool GetActivationAllowed() const { return true; }

    virtual void SetActivationAllowed(bool) {}

    void Retain() final { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

    void Release() final;

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // One waiter at most. Empty functions and no object clear the slot without calling anything.
    void SetCompletionCallback(CompletionCallback callback, Object* object, void* userData, CompletionCleanup cleanup);
    // The callback runs only when the stored object still resolves; the clean-up always runs.
    void InvokeCompletionCallback();
    // The clean-up without the callback; a second call finds the slot empty.
    void CancelCompletionCallback();

    bool HasCompletionCallback() const { return m_Callback != nullptr || m_CoroutineCallback != nullptr; }

    // A coroutine's wait in the completion slot: called on completion whatever object is stored,
    // since the coroutine checks its own behaviour.
    bool HasCoroutineCallback() const final { return HasCompletionCallback(); }

    void SetCoroutineCallback(Callback callback, Callback cleanup, void* userData) final;
    void ClearCoroutineCallback() final;

protected:
    ~AsyncOperation() override = default;

private:
    std::atomic<int32_t> m_RefCount{1};
    CompletionCallback m_Callback = nullptr;
    Callback m_CoroutineCallback = nullptr;
    CompletionCleanup m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    InstanceID m_CompletionObject = 0;
};

// An operation run by the preload manager: Perform on the loading thread, then integration and
// finishing in time slices on the main thread.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    PreloadManagerOperation() = default;

    bool IsDone() const override { return GetStatus() == kDone; }

    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }

    int GetPriority() const override { return m_Priority.load(std::memory_order_acquire); }

    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_release); }

    bool GetActivationAllowed() const override { return true; }

    void SetActivationAllowed(bool) override {}

    virtual void Perform() = 0;

    // True when nothing is left to integrate.
    virtual bool IntegrateWithinBudget(int) { return true; }

    virtual void FinishOnMainThread() {}

    virtual bool RequiresImmediateCompletion() { return false; }

    // False keeps the loading thread waiting after Perform until the main thread has finished this.
    virtual bool ThreadMayContinueBeforeFinish() { return true; }

    Status GetStatus() const { return static_cast<Status>(m_Status.load(std::memory_order_acquire)); }

    // A sequentially consistent store, so everything written before it is seen with it: the
    // loading thread writes 1, the main thread reads it.
    void SetStatus(Status status) { m_Status.store(status, std::memory_order_seq_cst); }

    void AddIntegrationTime(uint64_t ticks) { m_IntegrationTime += ticks; }

    uint64_t GetIntegrationTime() const { return m_IntegrationTime; }

    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

    // The field the loading thread's progress record writes into.
    std::atomic<float>& GetProgressField() { return m_Progress; }

    // Its place in the order its manager queued operations, from 1; the manager's lock guards it.
    uint64_t GetQueueSequence() const { return m_QueueSequence; }

    void SetQueueSequence(uint64_t sequence) { m_QueueSequence = sequence; }

protected:
    ~PreloadManagerOperation() override = default;

private:
    std::atomic<int32_t> m_Status{kQueued};
    uint64_t m_IntegrationTime = 0;
    uint64_t m_QueueSequence = 0;
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
