// Arbitrary sequences of touch events (ids, phases, positions with NaN and huge values, touches left
// out of the event's set, more than 128 at once, views of each policy) and frame closes through the
// touch pool and the mouse emulation. The counts stay within the table, every reported touch can be
// read, finger ids are their slots, only a frame close changes what is reported, and nothing is
// reported but errors of a touch event that left the pool's state of one of its two errors: every
// slot held (out of free touches) or a touch cancelled in this frame (a stale touch).
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/TouchPool.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace
{
const int g_ViewTags[4] = {};
constexpr int32_t kPhaseCanceled = 4;

// Reports are counted, not formatted: a full table reports each touch it cannot take, and reading
// the text of every report took about a tenth of a run. Which error it was is checked from the
// pool's state after the event instead.
uint32_t g_Errors = 0;

bool CountErrors(int level, const char*, va_list)
{
    // Errors are the reports of console level 0; anything else (a warning, a log line) is unexpected.
    if (level != 0)
    {
        std::fprintf(stderr, "unexpected report of console level %d\n", level);
        std::abort();
    }
    ++g_Errors;
    return false;
}

// The two errors the pool reports leave their mark: a touch it could not take, a table whose every
// slot holds a touch; a stale touch, a held slot cancelled in this frame.
bool PoolShowsAnError()
{
    bool full = true;
    for (uint32_t i = 0; i < uint32_t(kTouchSlotCount); ++i)
    {
        const TouchSlot& slot = GetLiveTouchSlot(i);
        if (slot.touch.held && slot.frameStamp == GetInputFrame() && slot.record.phase == kPhaseCanceled)
        {
            return true;
        }
        full = full && slot.touch.held;
    }
    return full;
}

void Start()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        InitializeScreenManager();
        SetInputEventPoster([](const InputEvent&) {});
        SetConsoleHook(&CountErrors);
        return true;
    }();
    (void)started;
}

class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    bool Empty() const { return m_Next >= m_Size; }

    uint8_t Byte() { return m_Next < m_Size ? m_Data[m_Next++] : 0; }

    float Float()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
        {
            bits = (bits << 8) | Byte();
        }
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Next = 0;
};

// The reported touches are read from the snapshot and the frame number alone, and only a frame close
// may change either: after any other operation the snapshot is compared byte for byte with the one
// the last close left, rather than every touch being read again.
struct SnapshotCopy
{
    uint8_t bytes[sizeof(TouchSlot) * kTouchSlotCount];
    uint32_t count;
    uint32_t frame;
};

SnapshotCopy g_Snapshot;

void CopySnapshot(SnapshotCopy& copy)
{
    std::memcpy(copy.bytes, &GetSnapshotTouchSlot(0), sizeof(copy.bytes));
    copy.count = GetSnapshotTouchCount();
    copy.frame = GetInputFrame();
}

// The reported touches are the snapshot's held slots of the closed frame, in slot order, and the one
// pass that copies them agrees with the count and with the reads at both ends (reading every index
// walks the snapshot once for each).
void CheckReportedTouches()
{
    const uint32_t count = GetTouchCount();
    TouchRecord records[kTouchSlotCount];
    if (GetTouchRecords(records) != count)
    {
        std::abort();
    }
    uint32_t next = 0;
    for (uint32_t i = 0; i < GetSnapshotTouchCount(); ++i)
    {
        const TouchSlot& slot = GetSnapshotTouchSlot(i);
        if (slot.touch.held && slot.frameStamp == GetInputFrame() - 1 &&
            (next >= count || std::memcmp(&records[next++], &slot.record, sizeof(TouchRecord)) != 0))
        {
            std::abort();
        }
    }
    TouchRecord record{};
    if (next != count || GetTouchRecord(count, record) ||
        (count > 0 &&
         (!GetTouchRecord(0, record) || std::memcmp(&record, &records[0], sizeof(record)) != 0 ||
          !GetTouchRecord(count - 1, record) || std::memcmp(&record, &records[count - 1], sizeof(record)) != 0)))
    {
        std::abort();
    }
    for (uint32_t i = 0; i < GetSnapshotTouchCount(); ++i)
    {
        if (GetSnapshotTouchSlot(i).record.fingerId != int32_t(i))
        {
            std::abort();
        }
    }
    CopySnapshot(g_Snapshot);
}

void Check(bool frameClosed)
{
    if (GetLiveTouchCount() > uint32_t(kTouchSlotCount) || GetSnapshotTouchCount() > uint32_t(kTouchSlotCount))
    {
        std::abort();
    }
    for (uint32_t i = 0; i < uint32_t(kTouchSlotCount); ++i)
    {
        if (GetLiveTouchSlot(i).record.fingerId != int32_t(i))
        {
            std::abort();
        }
    }
    if (frameClosed)
    {
        CheckReportedTouches();
        return;
    }
    SnapshotCopy now;
    CopySnapshot(now);
    if (std::memcmp(now.bytes, g_Snapshot.bytes, sizeof(now.bytes)) != 0 || now.count != g_Snapshot.count ||
        now.frame != g_Snapshot.frame)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    GetScreenManager().SetWidthAndHeight(640.0f, 960.0f);
    ResetMouseEmulationForTests();
    ResetInput();
    for (const int& tag : g_ViewTags)
    {
        ClearTouchViewPolicy(&tag);
    }
    CheckReportedTouches();
    Bytes in(data, size);
    // Kept from input to input with room for the largest event: each input grew them anew.
    static std::vector<PlatformTouch> all;
    static std::vector<PlatformTouch> changed;
    all.reserve(130);
    changed.reserve(8);
    double time = 0.0;
    while (!in.Empty())
    {
        const uint8_t op = in.Byte();
        g_Errors = 0;
        switch (op % 5)
        {
            case 0:
            {
                // One event: each changed touch, and whether the set carries it.
                all.clear();
                changed.clear();
                const int touches = 1 + in.Byte() % 8;
                for (int i = 0; i < touches; ++i)
                {
                    PlatformTouch touch;
                    touch.id = in.Byte();
                    touch.phase = in.Byte() % 5;
                    touch.x = touch.viewX = in.Float();
                    touch.y = touch.viewY = in.Float();
                    touch.previousX = touch.viewPreviousX = in.Byte();
                    touch.previousY = touch.viewPreviousY = in.Byte();
                    touch.tapCount = in.Byte();
                    touch.renderingWidth = 320.0f;
                    touch.renderingHeight = 480.0f;
                    touch.viewWidth = float(in.Byte());
                    touch.viewHeight = 240.0f;
                    touch.view = &g_ViewTags[in.Byte() % 4];
                    time += double(in.Byte()) / 100.0 - 0.5;
                    touch.timestamp = time;
                    const uint8_t flags = in.Byte();
                    changed.push_back(touch);
                    if ((flags & 1) == 0)
                    {
                        all.push_back(touch);
                    }
                }
                ProcessTouchEvent(changed, all);
                break;
            }
            case 1:
                EndInputFrame();
                GetInputManager()->InputEndFrame();
                break;
            case 2:
                SetTouchViewPolicy(&g_ViewTags[in.Byte() % 4], in.Byte() % 4);
                break;
            case 3:
                ClearTouchViewPolicy(&g_ViewTags[in.Byte() % 4]);
                break;
            case 4:
            {
                // More than the table holds at once.
                all.clear();
                const int base = in.Byte();
                for (int i = 0; i < 130; ++i)
                {
                    PlatformTouch touch;
                    touch.id = base * 1000 + i;
                    touch.phase = 0;
                    touch.renderingWidth = touch.viewWidth = 320.0f;
                    touch.renderingHeight = touch.viewHeight = 480.0f;
                    all.push_back(touch);
                }
                ProcessTouchEvent(all, all);
                break;
            }
        }
        if (g_Errors != 0 && ((op % 5 != 0 && op % 5 != 4) || !PoolShowsAnError()))
        {
            std::fprintf(stderr, "an error the touch pool does not report\n");
            std::abort();
        }
        Check(op % 5 == 1);
    }
    ResetTouchPool();
    GetInputManager()->InputEndFrame();
    // An input that ends holding more memory than it started with sets off libFuzzer's heap scan for
    // leaks: the policy sets give back their entries here rather than at the next input's start.
    for (const int& tag : g_ViewTags)
    {
        ClearTouchViewPolicy(&tag);
    }
    return 0;
}
