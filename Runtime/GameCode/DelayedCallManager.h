#pragma once

#include "Runtime/BaseClasses/GameManager.h"

#include <cstddef>
#include <cstdint>
#include <map>

// The pass kinds of a delayed call, combined as flags.
enum DelayedCallMode : int32_t
{
    kRunFixedFrameRate = 1,      // after each fixed step; due time on the fixed-step clock
    kRunDynamicFrameRate = 2,    // after Update and after LateUpdate; due time on the frame clock
    kRunStartupFrame = 4,        // at the start of the frame
    kWaitForNextFrame = 8,       // never in the frame it was scheduled (or, repeating, last ran) in
    kAfterLoadingCompleted = 16, // after a scene has finished loading
    kEndOfFrame = 32,            // at the end of the frame, after rendering
    kRunOnClearAll = 64,         // once more at tear-down if its object still exists
};

using DelayedCallback = void (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
using DelayedCallMatch = int (*)(void* userData, void* matchData);

struct DelayedCall
{
    double time = 0.0;  // due time, seconds
    int32_t frame = -1; // -1, or the first frame it may run in
    float repeatRate = 0.0f;
    bool repeat = false;
    void* userData = nullptr;
    DelayedCallback callback = nullptr;
    DelayedCallCleanup cleanup = nullptr;
    InstanceID object = 0;
    int32_t mode = 0;
    int32_t timeStamp = 0; // the pass counter when it was scheduled
    // How often the record has repeated in the pass `catchUpPass`; bounds catching up.
    int32_t catchUpPass = 0;
    int32_t catchUpRuns = 0;
};

// Calls to be made later: at a time, from a frame on, in given passes of the frame, once or
// repeatedly. Records with equal due times keep their scheduling order. Main thread only.
class DelayedCallManager : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 98;
    // A repeating call that is still due after its run runs again in the same pass, at most this
    // many times; after that it waits for the next pass so a tiny repeat rate cannot hang a frame.
    static constexpr int32_t kMaxRepeatsPerPass = 16;

    explicit DelayedCallManager(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // `object` gates the call: when it no longer exists at the due time only the clean-up runs.
    void Schedule(DelayedCallback callback, InstanceID object, void* userData, DelayedCallCleanup cleanup, int32_t mode,
                  float delay, float repeatRate);
    void Cancel(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData);
    void CancelEitherCallback(InstanceID object, DelayedCallback a, DelayedCallback b);
    virtual void Update(int32_t mode);
    // Runs the tear-down calls and every clean-up, then forgets every record.
    void ClearAll();

    size_t GetPendingCount() const { return m_Calls.size(); }

protected:
    // Frees the records without calling anything.
    ~DelayedCallManager() override = default;

private:
    using Container = std::multimap<double, DelayedCall>;

    // Keeps the running pass's next position valid.
    void Erase(Container::iterator at);
    template <class Predicate>
    void RemoveWhere(Predicate matches);

    Container m_Calls;
    int32_t m_PassCounter = 0;
    Container::iterator m_NextPosition;
};

// The manager in the manager table's delayed-call slot (loaded with the project's managers);
// SetDelayedCallManager fills the slot for managers made in code.
DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();
void SetDelayedCallManager(DelayedCallManager* manager);

// Destroys the object (0: none) after `delay` seconds with the checked immediate destruction.
void ScheduleObjectDestruction(InstanceID object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);
