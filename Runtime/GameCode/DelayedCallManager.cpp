/*
 * Keeps callbacks in a map ordered by due time and runs the due ones when Update is called for a
 * pass of the frame. Schedule computes the due time, Update runs or skips records from the
 * earliest on, and the cancel functions and ClearAll remove them. Callbacks may schedule or cancel
 * while a pass is running, so Update and Erase share m_NextPosition, and every removal of a single
 * record must go through Erase.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/TimeManagerClock.h"

#include <cassert>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// The constant exists for its initializer, which registers the class during static initialization.
const bool g_DelayedCallManagerRegistered = []
{
    RegisterClassImplementation(
        DelayedCallManager::kClassID,
        ClassImplementation{&ProduceObject<DelayedCallManager>, sizeof(DelayedCallManager), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

// m_NextPosition is initialised from m_Calls, so m_Calls has to stay declared before it in the
// class.
DelayedCallManager::DelayedCallManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_NextPosition(m_Calls.end())
{
}

// The records are cleared before the slot is released, so a manager that holds the slot can still
// be reached through GetDelayedCallManager by its tear-down callbacks. Another manager's slot
// entry is left alone.
void DelayedCallManager::CleanupBeforeDelete()
{
    ClearAll();
    GlobalGameManager::CleanupBeforeDelete();
    // The table's own slot release is installed only with the engine's manager classes.
    if (GetManagerBySlot(kDelayedCallManagerSlot) == this)
    {
        SetManagerBySlot(kDelayedCallManagerSlot, nullptr);
    }
}

// With both frame-rate flags the earlier of the two clocks is the base: fixed time 1.98, frame
// time 2.0 and delay 0.5 give a due time of 2.48. With neither flag the current time is used.
void DelayedCallManager::Schedule(DelayedCallback callback, InstanceID object, void* userData,
                                  DelayedCallCleanup cleanup, int32_t mode, float delay, float repeatRate)
{
    const TimeManagerClock& clock = GetTimeManagerClock();
    double base = std::numeric_limits<double>::max();
    if ((mode & kRunFixedFrameRate) != 0)
    {
        base = clock.GetFixedTime();
    }
    if ((mode & kRunDynamicFrameRate) != 0 && clock.GetFrameTime() < base)
    {
        base = clock.GetFrameTime();
    }
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
    {
        base = clock.GetCurrentTime();
    }

    DelayedCall call;
    call.time = static_cast<double>(delay) + base;
    // Scheduled in frame 10 with kWaitForNextFrame, the call gets frame 11, and Update skips it
    // while the frame count is below that.
    call.frame = (mode & kWaitForNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object;
    call.mode = mode;
    // Update raises the counter before it starts, so only a call scheduled from inside a running
    // pass matches that pass's number. Such a call waits for a later pass, which keeps a
    // zero-delay call that reschedules itself from looping forever.
    call.timeStamp = m_PassCounter;
    // A multimap inserts after every equal key, so equal due times stay first-in, first-out.
    m_Calls.emplace(call.time, call);
}

void DelayedCallManager::Erase(Container::iterator at)
{
    // Erasing a map element invalidates only iterators to that element, so the saved position
    // needs moving only when it is the one going away.
    if (at == m_NextPosition)
    {
        ++m_NextPosition;
    }
    m_Calls.erase(at);
}

namespace
{
struct PendingCleanup
{
    DelayedCallCleanup cleanup;
    void* userData;
};

void RunCleanups(const std::vector<PendingCleanup>& cleanups)
{
    for (const PendingCleanup& pending : cleanups)
    {
        if (pending.cleanup != nullptr)
        {
            pending.cleanup(pending.userData);
        }
    }
}
} // namespace

// The records leave the set before any clean-up runs, so a clean-up may schedule or cancel freely.
template <class Predicate>
void DelayedCallManager::RemoveWhere(Predicate matches)
{
    std::vector<PendingCleanup> cleanups;
    for (auto at = m_Calls.begin(); at != m_Calls.end();)
    {
        // Advances before the erase, which would otherwise leave the loop with an invalid
        // iterator.
        auto current = at++;
        if (matches(current->second))
        {
            cleanups.push_back({current->second.cleanup, current->second.userData});
            Erase(current);
        }
    }
    RunCleanups(cleanups);
}

// A null match cancels every record with this object and callback; otherwise match also has to
// return nonzero for the record's user data.
void DelayedCallManager::Cancel(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData)
{
    RemoveWhere(
        [&](const DelayedCall& call)
        {
            return call.object == object && call.callback == callback &&
                   (match == nullptr || match(call.userData, matchData) != 0);
        });
}

void DelayedCallManager::CancelEitherCallback(InstanceID object, DelayedCallback a, DelayedCallback b)
{
    RemoveWhere([&](const DelayedCall& call)
                { return call.object == object && (call.callback == a || call.callback == b); });
}

void DelayedCallManager::Update(int32_t mode)
{
    const TimeManagerClock& clock = GetTimeManagerClock();
    const double now = clock.GetCurrentTime();
    const int32_t frame = clock.GetFrameCount();
    ++m_PassCounter;

    auto at = m_Calls.begin();
    while (at != m_Calls.end())
    {
        DelayedCall& call = at->second;
        // The records are sorted by due time, so nothing after the first one in the future can be
        // due.
        if (call.time > now)
        {
            break;
        }
        m_NextPosition = std::next(at);
        // A skipped record stays in the map for a later pass.
        if ((call.mode & mode) == 0 || call.timeStamp == m_PassCounter || call.frame > frame)
        {
            at = m_NextPosition;
            continue;
        }
        Object* object = FindLoadedObject(call.object);
        // Copied out because the record is erased before its callback runs, and `call` refers into
        // it.
        DelayedCallback callback = call.callback;
        void* userData = call.userData;
        if (object != nullptr && call.repeat)
        {
            DelayedCall next = call;
            // Counts from the old due time, not from now, so late passes cause no drift: due at
            // 2.0 with rate 0.5 and run at 2.1, the next due time is 2.5.
            next.time += static_cast<double>(next.repeatRate);
            if ((next.mode & kWaitForNextFrame) != 0)
            {
                next.frame = frame + 1;
            }
            if (next.catchUpPass != m_PassCounter)
            {
                next.catchUpPass = m_PassCounter;
                next.catchUpRuns = 0;
            }
            if (++next.catchUpRuns >= kMaxRepeatsPerPass)
            {
                next.timeStamp = m_PassCounter;
            }
            // The repetition is stored before the callback runs, so the callback can cancel it.
            // The clean-up stays with the record and is not called after each run.
            m_Calls.emplace(next.time, next);
            Erase(at);
            callback(object, userData);
        }
        else if (object != nullptr)
        {
            DelayedCallCleanup cleanup = call.cleanup;
            // Already gone when the callback runs, so a Cancel from inside it cannot find the
            // record and run the clean-up a second time.
            Erase(at);
            callback(object, userData);
            if (cleanup != nullptr)
            {
                cleanup(userData);
            }
        }
        else
        {
            DelayedCallCleanup cleanup = call.cleanup;
            Erase(at);
            if (cleanup != nullptr)
            {
                cleanup(userData);
            }
        }
        // Read back only after the callback, which may have erased the record that was next or,
        // through ClearAll, emptied the map.
        at = m_NextPosition;
    }
    m_NextPosition = m_Calls.end();
}

void DelayedCallManager::ClearAll()
{
    // Taken out first: the calls below may schedule or cancel, and none of that is run here.
    Container calls;
    calls.swap(m_Calls);
    m_NextPosition = m_Calls.end();
    // All callbacks finish before the first clean-up, so none of them sees user data that a
    // clean-up here has released. Each object is looked up just before its call, in case an
    // earlier callback destroyed it.
    for (auto& [time, call] : calls)
    {
        if ((call.mode & kRunOnClearAll) != 0)
        {
            if (Object* object = FindLoadedObject(call.object))
            {
                call.callback(object, call.userData);
            }
        }
    }
    for (auto& [time, call] : calls)
    {
        if (call.cleanup != nullptr)
        {
            call.cleanup(call.userData);
        }
    }
}

DelayedCallManager& GetDelayedCallManager()
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

// Null when the slot is empty or holds a manager of another type.
DelayedCallManager* GetDelayedCallManagerPtr()
{
    return dynamic_cast<DelayedCallManager*>(GetManagerBySlot(kDelayedCallManagerSlot));
}

void SetDelayedCallManager(DelayedCallManager* manager)
{
    SetManagerBySlot(kDelayedCallManagerSlot, manager);
}

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectChecked(object, false);
}

// Runs in whichever fixed or dynamic pass first finds it due. kRunOnClearAll makes a destruction
// still pending at tear-down happen then, and the zero repeat rate makes it a single call.
void ScheduleObjectDestruction(InstanceID object, float delay)
{
    GetDelayedCallManager().Schedule(&DelayedDestroyCallback, object, nullptr, nullptr,
                                     kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearAll, delay, 0.0f);
}
