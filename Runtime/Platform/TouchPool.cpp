/*
 * Turns the shell's touch events into a list of touches per input frame. ProcessTouchEvent writes
 * the live table as events arrive; EndInputFrame settles the phases, copies the table to the
 * snapshot and steps the frame number, and the touch getters read the snapshot. A slot's frame
 * stamp links the steps: it tells whether a live slot was updated in the open frame and whether a
 * snapshot slot belongs to the frame just closed. The pool also installs itself as the engine's
 * touch source and as the platform event sink, which hands sensor values and notifications to
 * their stores.
 */
#include "Runtime/Platform/TouchPool.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/NotificationStore.h"
#include "Runtime/Platform/SensorStores.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The phase numbers of PlatformTouch are stored in the records as they come, so these values must
// match them.
constexpr int32_t kPhaseBegan = 0;
constexpr int32_t kPhaseMoved = 1;
constexpr int32_t kPhaseStationary = 2;
constexpr int32_t kPhaseEnded = 3;
constexpr int32_t kPhaseCanceled = 4;

bool IsFinishedPhase(int32_t phase)
{
    return phase == kPhaseEnded || phase == kPhaseCanceled;
}

// No slot at or above liveCount holds a touch, so loops over the live table may stop there. Below
// it there can be empty slots.
struct TouchPool
{
    TouchSlot live[kTouchSlotCount] = {};
    uint32_t liveCount = 0;
    TouchSlot snapshot[kTouchSlotCount] = {};
    uint32_t snapshotCount = 0;
    // Read by accelerometer pushes on the motion queue.
    std::atomic<uint32_t> inputFrame{0};
    // Every slot below this one holds a touch, so the search for a free slot starts here: a large
    // event on a full table would otherwise walk the whole table for each of its touches.
    uint32_t firstFree = 0;
    std::set<TouchView> ignoredViews;
    std::set<TouchView> mainViewViews;
    TouchPoolHooks hooks;
};

TouchPool g_TouchPool;
GameControllerPoll g_GameControllerPoll = nullptr;

// The slot must belong to the live table, as its index is taken from its address. Only the
// identity is cleared; lowering firstFree keeps the rule that every slot below it is held.
void ReleaseTouch(TouchSlot& slot)
{
    slot.touch = TouchIdentity{};
    g_TouchPool.firstFree = std::min(g_TouchPool.firstFree, uint32_t(&slot - g_TouchPool.live));
}

bool HoldsTouch(const TouchSlot& slot)
{
    return slot.touch.held;
}

bool IsTouch(const TouchSlot& slot, const PlatformTouch& touch)
{
    return slot.touch.held && slot.touch.id == touch.id;
}

// Only empty slots at the end are dropped, so touches never move. With slots 0 and 2 held the
// count is 3; once slot 2 is released it falls to 1.
void TrimLiveCount()
{
    TouchPool& pool = g_TouchPool;
    while (pool.liveCount > 0 && !HoldsTouch(pool.live[pool.liveCount - 1]))
    {
        --pool.liveCount;
    }
}

void FreeFinishedSlots()
{
    TouchPool& pool = g_TouchPool;
    for (uint32_t i = 0; i < pool.liveCount; ++i)
    {
        TouchSlot& slot = pool.live[i];
        // The stamp test keeps a touch that ended in the open frame until EndInputFrame has copied
        // it. Its slot is then freed at the next touch event, not at the close.
        if (slot.frameStamp < pool.inputFrame && (!HoldsTouch(slot) || IsFinishedPhase(slot.record.phase)))
        {
            ReleaseTouch(slot);
        }
    }
    TrimLiveCount();
}

// An ended slot of this frame still waits to be reported: a reused id takes a new slot.
bool TakesTouch(const TouchSlot& slot, const PlatformTouch& touch)
{
    return IsTouch(slot, touch) && !IsFinishedPhase(slot.pendingPhase) &&
           (slot.frameStamp < g_TouchPool.inputFrame || !IsFinishedPhase(slot.record.phase));
}

TouchSlot* FindSlot(const PlatformTouch& touch)
{
    TouchPool& pool = g_TouchPool;
    for (uint32_t i = 0; i < pool.liveCount; ++i)
    {
        if (TakesTouch(pool.live[i], touch))
        {
            return &pool.live[i];
        }
    }
    return nullptr;
}

// The held slots by touch id and then slot, for a large event: each touch looks its id up instead of
// walking the table, and the first slot in table order that takes it is the one FindSlot gives.
class SlotIndex
{
public:
    explicit SlotIndex(size_t touches)
    {
        const TouchPool& pool = g_TouchPool;
        // Room for every slot the event may add, so that adding never reallocates.
        m_Entries.reserve(std::min<size_t>(pool.liveCount + touches, kTouchSlotCount));
        for (uint32_t i = 0; i < pool.liveCount; ++i)
        {
            if (HoldsTouch(pool.live[i]))
            {
                m_Entries.emplace_back(pool.live[i].touch.id, i);
            }
        }
        // Pairs sort by id and then by slot number, the order Find relies on.
        std::sort(m_Entries.begin(), m_Entries.end());
    }

    TouchSlot* Find(const PlatformTouch& touch) const
    {
        // The first entry of the id: entries of one id are in slot order.
        auto at =
            std::lower_bound(m_Entries.begin(), m_Entries.end(), touch.id,
                             [](const std::pair<int64_t, uint32_t>& entry, int64_t id) { return entry.first < id; });
        // One id can have several entries, when a touch that ended in this frame and its successor
        // are both held, so the search goes on past slots that TakesTouch refuses.
        for (; at != m_Entries.end() && at->first == touch.id; ++at)
        {
            if (TakesTouch(g_TouchPool.live[at->second], touch))
            {
                return &g_TouchPool.live[at->second];
            }
        }
        return nullptr;
    }

    // Needed for each slot taken during the event; otherwise a second update of the same touch
    // would not find it and would take another slot. Inserting at the lower bound keeps the
    // entries sorted.
    void Add(const TouchSlot& slot)
    {
        const std::pair<int64_t, uint32_t> entry(slot.touch.id, uint32_t(&slot - g_TouchPool.live));
        m_Entries.insert(std::lower_bound(m_Entries.begin(), m_Entries.end(), entry), entry);
    }

private:
    std::vector<std::pair<int64_t, uint32_t>> m_Entries;
};

TouchSlot* TakeFreeSlot(const PlatformTouch& touch)
{
    TouchPool& pool = g_TouchPool;
    for (uint32_t i = pool.firstFree; i < uint32_t(kTouchSlotCount); ++i)
    {
        TouchSlot& slot = pool.live[i];
        if (!HoldsTouch(slot))
        {
            // Only the identity is set here. The record keeps the former touch's values until
            // UpdatePhase and MeasureTouch overwrite them, and its fingerId stays.
            slot.touch.id = touch.id;
            slot.touch.held = true;
            pool.liveCount = std::max(pool.liveCount, i + 1);
            // The slots passed over on the way to this one were all held, so the search may start
            // after it next time.
            pool.firstFree = i + 1;
            return &slot;
        }
    }
    // While the table is full, later searches end at once, until ReleaseTouch lowers the start
    // again.
    pool.firstFree = uint32_t(kTouchSlotCount);
    return nullptr;
}

// Must run before MeasureTouch, which stamps the slot: the stamp still tells here whether this is
// the touch's first update in the open frame. A beginning resets the record, a first update starts
// new sums, and later updates only adjust the phase.
void UpdatePhase(TouchSlot& slot, int32_t phase, double timestamp)
{
    TouchRecord& record = slot.record;
    if (phase == kPhaseBegan)
    {
        // Makes the gap in MeasureTouch zero for the first sample, apart from the rounding to
        // float.
        slot.lastTimestamp = float(timestamp);
        record.positionDelta = Vector2f(0.0f, 0.0f);
        record.timeDelta = 0.0f;
        record.tapCount = 0;
        record.phase = kPhaseBegan;
        slot.pendingPhase = 0;
    }
    else if (slot.frameStamp < g_TouchPool.inputFrame)
    {
        // The sums start again at the first update of a frame, so they cover that frame alone.
        record.positionDelta = Vector2f(0.0f, 0.0f);
        record.timeDelta = 0.0f;
        record.tapCount = 0;
        record.phase = phase;
        slot.pendingPhase = 0;
    }
    else if (phase == kPhaseMoved)
    {
        // A move does not replace Began: a touch that begins and moves within one frame is still
        // reported as begun.
        if (record.phase == kPhaseStationary)
        {
            record.phase = kPhaseMoved;
        }
    }
    else if (IsFinishedPhase(phase))
    {
        if (record.phase == kPhaseBegan)
        {
            // The end is held back so that the beginning is reported first. For a touch that
            // begins and ends in frame 5, the close of frame 5 reports Began and the close of
            // frame 6 reports Ended. A pending value of 0 means nothing is held back.
            slot.pendingPhase = phase;
        }
        else
        {
            record.phase = phase;
        }
    }
}

void MeasureTouch(TouchSlot& slot, const PlatformTouch& touch)
{
    // Main-view touches are measured in the rendering view, the others in the view they landed on.
    const bool inMainView = g_TouchPool.mainViewViews.count(touch.view) != 0;
    const Vector2f size = inMainView ? Vector2f(touch.renderingWidth, touch.renderingHeight)
                                     : Vector2f(touch.viewWidth, touch.viewHeight);
    const float x = inMainView ? touch.x : touch.viewX;
    const float y = inMainView ? touch.y : touch.viewY;
    const float previousX = inMainView ? touch.previousX : touch.viewPreviousX;
    const float previousY = inMainView ? touch.previousY : touch.viewPreviousY;
    TouchRecord& record = slot.record;
    record.position = ViewPointToScreenPixels(size, x, y);
    record.rawPosition = Vector2f(x, y);
    const Vector2f previous = ViewPointToScreenPixels(size, previousX, previousY);
    // Added up, because several events can update a touch within one frame. The previous point is
    // converted with the same view size as the current one.
    record.positionDelta.x += record.position.x - previous.x;
    record.positionDelta.y += record.position.y - previous.y;
    record.tapCount = touch.tapCount;
    // The gap is taken in double precision; a timestamp from before the last one adds nothing.
    const double gap = touch.timestamp - double(slot.lastTimestamp);
    record.timeDelta += float(gap > 0.0 ? gap : 0.0);
    // Marks the touch as updated in the open frame, so EndInputFrame does not turn it stationary.
    slot.frameStamp = g_TouchPool.inputFrame;
    record.timeDelta = std::max(0.0f, record.timeDelta);
    slot.lastTimestamp = float(touch.timestamp > 0.0 ? touch.timestamp : 0.0);
}

void DetectStaleTouches(std::span<const PlatformTouch> allTouches)
{
    TouchPool& pool = g_TouchPool;
    // A large event's ids are sorted once, so each held slot is looked up rather than compared with
    // every touch of the event.
    std::vector<int64_t> sortedIds;
    if (allTouches.size() > 16)
    {
        sortedIds.reserve(allTouches.size());
        for (const PlatformTouch& touch : allTouches)
        {
            sortedIds.push_back(touch.id);
        }
        std::sort(sortedIds.begin(), sortedIds.end());
    }
    for (uint32_t i = 0; i < pool.liveCount; ++i)
    {
        TouchSlot& slot = pool.live[i];
        // Touches that have ended, or whose end is held back, are skipped; otherwise their end
        // would be turned into a cancel.
        if (!HoldsTouch(slot) || IsFinishedPhase(slot.record.phase) || IsFinishedPhase(slot.pendingPhase))
        {
            continue;
        }
        // An empty id list means a small event, compared directly. An event without touches takes
        // this path too and finds nothing, so each touch still going on is cancelled.
        const bool present = sortedIds.empty()
                                 ? std::any_of(allTouches.begin(), allTouches.end(),
                                               [&slot](const PlatformTouch& touch) { return IsTouch(slot, touch); })
                                 : std::binary_search(sortedIds.begin(), sortedIds.end(), slot.touch.id);
        if (!present)
        {
            // Stamped into this frame, so the close reports the cancel once (a slot of an earlier
            // frame would otherwise never be reported), with no movement of its own.
            if (slot.frameStamp < pool.inputFrame)
            {
                slot.record.positionDelta = Vector2f(0.0f, 0.0f);
                slot.frameStamp = pool.inputFrame;
            }
            slot.record.phase = kPhaseCanceled;
            ErrorString("Stale touch detected!");
        }
    }
}

class TouchPoolSource final : public InputTouchSource
{
public:
    int32_t GetTouchCount() const override { return int32_t(::GetTouchCount()); }

    bool GetTouch(int32_t index, TouchRecord& touch) const override
    {
        // A negative index is refused before the cast, which would turn it into a large unsigned
        // number.
        return index >= 0 && GetTouchRecord(uint32_t(index), touch);
    }
};

class TouchPoolEventSink final : public PlatformEventSink
{
public:
    void TouchesChanged(PlatformTouchEventKind, const PlatformTouch* touches, size_t count) override
    {
        const std::span<const PlatformTouch> all(touches, touches != nullptr ? count : 0);
        // A stationary member is no update: fed as one, its time delta would be zeroed. The buffer
        // keeps its storage from event to event.
        m_Changed.clear();
        for (const PlatformTouch& touch : all)
        {
            if (touch.phase != kPhaseStationary)
            {
                m_Changed.push_back(touch);
            }
        }
        // The full list goes along with the changed one, so a resting finger, left out of the
        // changes, is not taken for stale.
        ProcessTouchEvent(m_Changed, all);
    }

    void UpdateInput() override
    {
        // The feed is applied while the input frame is still open; EndInputFrame then closes it.
        ApplyInputFeedFrame();
        EndInputFrame();
    }

    void StoreLocalNotification(const PlatformLocalNotification& notification) override
    {
        ::StoreLocalNotification(notification);
    }

    void StoreRemoteNotification(const PlatformValue& payload) override { ::StoreRemoteNotification(payload); }

    void StoreDeviceToken(const uint8_t* token, size_t length) override { ::StoreDeviceToken(token, length); }

    void StoreRegistrationError(const char* error) override { ::StoreRegistrationError(error); }

    void SetSensorValue(PlatformSensorKind kind, float x, float y, float z, float w) override
    {
        switch (kind)
        {
            case kSensorAcceleration:
                SetLastAcceleration(x, y, z);
                break;
            case kSensorRotationRate:
                SetGyroRotationRate(x, y, z);
                break;
            case kSensorUserAcceleration:
                SetUserAcceleration(x, y, z);
                break;
            case kSensorGravity:
                SetGravity(x, y, z);
                break;
            case kSensorAttitude:
                SetAttitude(x, y, z, w);
                break;
            case kSensorRotationRateUnbiased:
                SetRotationRateUnbiased(x, y, z);
                break;
        }
    }

    // The motion queue's thread.
    void QueueAcceleration(float x, float y, float z, double timestamp) override
    {
        PushAccelerationEvent(x, y, z, timestamp);
    }

private:
    std::vector<PlatformTouch> m_Changed;
};

TouchPoolSource g_TouchPoolSource;
TouchPoolEventSink g_TouchPoolEventSink;

// The pool is the engine's touch source and the shell's sink in every program that links it.
const bool g_TouchPoolInstalled = []
{
    // Both objects are defined above in the same file, so they are constructed before their
    // addresses are handed out here.
    SetInputTouchSource(&g_TouchPoolSource);
    SetPlatformEventSink(&g_TouchPoolEventSink);
    return true;
}();
} // namespace

void ResetTouchPool()
{
    TouchPool& pool = g_TouchPool;
    pool.liveCount = 0;
    // The snapshot's slots are not wiped; a count of 0 is enough to hide them from the touch
    // getters.
    pool.snapshotCount = 0;
    for (int32_t i = 0; i < kTouchSlotCount; ++i)
    {
        TouchSlot& slot = pool.live[i];
        // The finger id is the slot's index. It is set here and left alone when a slot is taken or
        // updated, so it stays the same while a touch lasts.
        slot.record.fingerId = i;
        ReleaseTouch(slot);
        slot.frameStamp = 0;
        slot.record.phase = kPhaseCanceled;
        slot.pendingPhase = 0;
    }
}

void ResetInput()
{
    // Starting at 1 puts the reset slots, stamped 0, in an earlier frame, and keeps the getters'
    // inputFrame - 1 from wrapping below zero.
    g_TouchPool.inputFrame = 1;
    ResetTouchPool();
    ClearAccelerationEvents();
}

void ShutdownInput()
{
    ResetTouchPool();
    ClearAccelerationEvents();
    StopOrientationNotifications();
}

void StopOrientationNotifications()
{
    if (g_TouchPool.hooks.stopOrientationNotifications != nullptr)
    {
        g_TouchPool.hooks.stopOrientationNotifications();
    }
}

void ProcessTouchEvent(std::span<const PlatformTouch> touches, std::span<const PlatformTouch> allTouches)
{
    TouchPool& pool = g_TouchPool;
    // Done before the index is built and before slots are sought, so the event can use the slots
    // of touches already reported as finished, and the index does not list them.
    FreeFinishedSlots();
    std::optional<SlotIndex> index;
    if (touches.size() > 16)
    {
        index.emplace(touches.size());
    }
    for (const PlatformTouch& touch : touches)
    {
        // A touch on an ignored view takes no slot and has its updates dropped, but it still
        // counts as present in the stale check below.
        if (pool.ignoredViews.count(touch.view) != 0)
        {
            continue;
        }
        TouchSlot* slot = index ? index->Find(touch) : FindSlot(touch);
        if (slot == nullptr)
        {
            slot = TakeFreeSlot(touch);
            if (slot != nullptr && index)
            {
                index->Add(*slot);
            }
        }
        if (slot == nullptr)
        {
            ErrorString("Out of free touches!");
            // With the table full only this touch is dropped; the rest of the event is still
            // handled.
            continue;
        }
        UpdatePhase(*slot, touch.phase, touch.timestamp);
        MeasureTouch(*slot, touch);
    }
    DetectStaleTouches(allTouches);
}

void EndInputFrame()
{
    TouchPool& pool = g_TouchPool;
    const uint32_t frame = pool.inputFrame;
    if (pool.liveCount == 0)
    {
        pool.snapshotCount = 0;
    }
    else
    {
        for (uint32_t i = 0; i < pool.liveCount; ++i)
        {
            TouchSlot& slot = pool.live[i];
            // Ends held back in an earlier frame come out first. If the stationary pass ran before
            // this one, it would stamp these slots into the frame, and their end would never be
            // reported.
            if (HoldsTouch(slot) && slot.frameStamp < frame && !IsFinishedPhase(slot.record.phase) &&
                IsFinishedPhase(slot.pendingPhase))
            {
                slot.record.phase = slot.pendingPhase;
                slot.pendingPhase = 0;
                slot.record.positionDelta = Vector2f(0.0f, 0.0f);
                slot.frameStamp = frame;
            }
        }
        for (uint32_t i = 0; i < pool.liveCount; ++i)
        {
            TouchSlot& slot = pool.live[i];
            if (HoldsTouch(slot) && slot.frameStamp < frame && !IsFinishedPhase(slot.record.phase))
            {
                // What is left was not updated in this frame: the finger is down but resting. The
                // new stamp makes the getters report it.
                slot.record.phase = kPhaseStationary;
                slot.record.positionDelta = Vector2f(0.0f, 0.0f);
                slot.frameStamp = frame;
            }
        }
        pool.snapshotCount = pool.liveCount;
        std::copy(pool.live, pool.live + pool.liveCount, pool.snapshot);
    }
    // Stepped after the copy, so the slots of the frame just closed carry inputFrame - 1, the
    // value the getters look for. Mouse emulation and the controller poll below run with the new
    // number.
    pool.inputFrame = frame + 1;
    EmulateMouseFromTouches();
    if (g_GameControllerPoll != nullptr)
    {
        g_GameControllerPoll();
    }
}

void SetGameControllerPoll(GameControllerPoll poll)
{
    g_GameControllerPoll = poll;
}

uint32_t GetTouchCount()
{
    const TouchPool& pool = g_TouchPool;
    uint32_t count = 0;
    for (uint32_t i = 0; i < pool.snapshotCount; ++i)
    {
        const TouchSlot& slot = pool.snapshot[i];
        // A finished touch can stay in the table until the next touch event frees it. The stamp
        // test reports it once: one that ended in frame 6 counts after the close of frame 6, but
        // not after that of frame 7.
        if (HoldsTouch(slot) && slot.frameStamp == pool.inputFrame - 1)
        {
            ++count;
        }
    }
    return count;
}

// The index counts reported touches, not slots: with slots 0 and 2 reported, index 1 gives slot 2.
// Past the last touch the answer is false and the record is left unchanged.
bool GetTouchRecord(uint32_t index, TouchRecord& record)
{
    const TouchPool& pool = g_TouchPool;
    uint32_t number = 0;
    for (uint32_t i = 0; i < pool.snapshotCount; ++i)
    {
        const TouchSlot& slot = pool.snapshot[i];
        if (!HoldsTouch(slot) || slot.frameStamp != pool.inputFrame - 1)
        {
            continue;
        }
        if (number == index)
        {
            record = slot.record;
            return true;
        }
        ++number;
    }
    return false;
}

// Gathers in one pass what GetTouchRecord would give index by index, in the same order. It stops
// when the span is full, so the result can be smaller than GetTouchCount.
uint32_t GetTouchRecords(std::span<TouchRecord> records)
{
    const TouchPool& pool = g_TouchPool;
    uint32_t number = 0;
    for (uint32_t i = 0; i < pool.snapshotCount && number < records.size(); ++i)
    {
        const TouchSlot& slot = pool.snapshot[i];
        if (HoldsTouch(slot) && slot.frameStamp == pool.inputFrame - 1)
        {
            records[number++] = slot.record;
        }
    }
    return number;
}

uint32_t GetActiveTouchCount()
{
    const TouchPool& pool = g_TouchPool;
    uint32_t count = 0;
    for (uint32_t i = 0; i < pool.snapshotCount; ++i)
    {
        const TouchSlot& slot = pool.snapshot[i];
        // Unlike GetTouchCount, this leaves out a touch in the frame that reports its end or
        // cancel.
        if (HoldsTouch(slot) && !IsFinishedPhase(slot.record.phase))
        {
            ++count;
        }
    }
    return count;
}

void SetTouchViewPolicy(TouchView view, int32_t policy)
{
    // Clearing first keeps a view in at most one of the two sets. Any other policy value leaves it
    // in neither, so its touches are measured in their own view.
    ClearTouchViewPolicy(view);
    if (policy == TouchesIgnored)
    {
        g_TouchPool.ignoredViews.insert(view);
    }
    else if (policy == TouchesInMainView)
    {
        g_TouchPool.mainViewViews.insert(view);
    }
}

void ClearTouchViewPolicy(TouchView view)
{
    g_TouchPool.ignoredViews.erase(view);
    g_TouchPool.mainViewViews.erase(view);
}

// Scales a point from the view's size to the screen's and flips y, so the origin moves from the
// top to the bottom. In a 100x200 view on a 200x400 screen, (25, 50) becomes (50, 300). Both sides
// of the view size must be above zero, as they are divisors.
Vector2f ViewPointToScreenPixels(Vector2f viewSize, float x, float y)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const float u = x / viewSize.x;
    const float v = y / viewSize.y;
    return Vector2f(width * u, height * (1.0f - v));
}

uint32_t GetInputFrame()
{
    return g_TouchPool.inputFrame;
}

uint32_t GetLiveTouchCount()
{
    return g_TouchPool.liveCount;
}

uint32_t GetSnapshotTouchCount()
{
    return g_TouchPool.snapshotCount;
}

const TouchSlot& GetSnapshotTouchSlot(uint32_t index)
{
    // The index wraps round the table instead of being checked against snapshotCount, so slots
    // beyond the count can be read as well.
    return g_TouchPool.snapshot[index % kTouchSlotCount];
}

const TouchSlot& GetLiveTouchSlot(uint32_t index)
{
    return g_TouchPool.live[index % kTouchSlotCount];
}

TouchPoolHooks& GetTouchPoolHooks()
{
    return g_TouchPool.hooks;
}

InputTouchSource& GetTouchPoolSource()
{
    return g_TouchPoolSource;
}

PlatformEventSink& GetTouchPoolEventSink()
{
    return g_TouchPoolEventSink;
}
