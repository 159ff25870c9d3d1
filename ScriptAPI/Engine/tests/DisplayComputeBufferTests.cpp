// The script-side Display list and ComputeBuffer handles over their internal calls, on a recording
// device that notes the thread each buffer release runs on.
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/Display.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using EngineAPITest::RaisedBy;
using VorlaEngine::ComputeBufferType;
using VorlaEngine::Display;
using ScriptBuffer = VorlaEngine::ComputeBuffer;

// Display tests share the one display list of the process, so the first one reads it untouched.
std::vector<std::string> g_Fired;

// Each method only appends its own name to g_Fired, so the contents of that vector show both who
// was called and in which order.
struct DisplayListener
{
    static void First() { g_Fired.push_back("first"); }

    static void Second() { g_Fired.push_back("second"); }
};

Managed::Class* const s_DisplayListener =
    Managed::ClassBuilder<DisplayListener>(VorlaEngine::kEngineImage, "EngineAPITest", "DisplayListener")
        .StaticClass()
        .Method<&DisplayListener::First>("First")
        .Method<&DisplayListener::Second>("Second")
        .Register();

// Binds a delegate to the registered method of that name. The target is null because the listeners
// are static methods. A name that matches nothing leaves method null, so pass only "First" or
// "Second".
Display::DisplaysUpdatedDelegate* Listener(const char* name)
{
    const Managed::Method* method = nullptr;
    for (const Managed::Method* candidate : s_DisplayListener->methods)
    {
        if (candidate->name == name)
        {
            method = candidate;
        }
    }
    return static_cast<Display::DisplaysUpdatedDelegate*>(
        Managed::NewDelegate(Managed::ClassOf<Display::DisplaysUpdatedDelegate>(), nullptr, method));
}

// Builds a managed IntPtr array from plain integers, which stand in for native display handles.
// The tests only compare these values, and an empty list gives an array of length zero.
Managed::ArrayOf<void*>* Handles(std::initializer_list<intptr_t> values)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<void*>*>(
        Managed::NewArray(Managed::GetCorlib().intPtr, static_cast<int32_t>(values.size())));
    int32_t i = 0;
    for (intptr_t value : values)
    {
        (*array)[i++] = reinterpret_cast<void*>(value);
    }
    return array;
}
} // namespace

TEST(ScriptDisplays, BeforeAnyReportThereIsOnePlaceholderThatIsMain)
{
    Managed::ArrayOf<Display*>* displays = Display::GetDisplays();
    ASSERT_EQ(displays->Length(), 1);
    EXPECT_EQ((*displays)[0], Display::get_main());
    EXPECT_EQ(Display::get_main()->nativeDisplay, nullptr);
}

TEST(ScriptDisplays, RecreatingTheListMakesNewDisplaysAndKeepsOldOnes)
{
    Display* before = Display::get_main();
    Display::RecreateDisplayList(Handles({11, 22, 33}));
    Managed::ArrayOf<Display*>* displays = Display::GetDisplays();
    ASSERT_EQ(displays->Length(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The handles keep their order: index 0 holds 11, index 1 holds 22 and index 2 holds 33.
        EXPECT_EQ((*displays)[i]->nativeDisplay, reinterpret_cast<void*>(intptr_t(11 * (i + 1))));
    }
    EXPECT_EQ(Display::get_main(), (*displays)[0]);
    EXPECT_NE(Display::get_main(), before);
    // The old main display still has its null handle, so the list was rebuilt from new objects and
    // a script holding the old one sees no change in it.
    EXPECT_EQ(before->nativeDisplay, nullptr);

    Display* main = Display::get_main();
    // An empty array raises only after the empty list has been stored, which is why the length
    // below is 0 while main is still the earlier display. Searching with rfind from position 0 and
    // expecting 0 is a prefix test, so the message text stays free.
    EXPECT_EQ(RaisedBy([] { Display::RecreateDisplayList(Handles({})); }).rfind("System.IndexOutOfRangeException", 0),
              0u);
    EXPECT_EQ(Display::GetDisplays()->Length(), 0);
    EXPECT_EQ(Display::get_main(), main);
    EXPECT_EQ(RaisedBy([] { Display::RecreateDisplayList(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(Display::get_main(), main);
}

TEST(ScriptDisplays, ListenersFireInCombinationOrderUntilRemoved)
{
    g_Fired.clear();
    // Firing with no listener combined must do nothing, and in particular must not raise.
    Display::FireDisplaysUpdated();
    EXPECT_TRUE(g_Fired.empty());

    Display::DisplaysUpdatedDelegate* first = Listener("First");
    Display::DisplaysUpdatedDelegate* second = Listener("Second");
    Display::add_onDisplaysUpdated(first);
    Display::add_onDisplaysUpdated(second);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(g_Fired, (std::vector<std::string>{"first", "second"}));

    g_Fired.clear();
    Display::remove_onDisplaysUpdated(first);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(g_Fired, (std::vector<std::string>{"second"}));
    Display::remove_onDisplaysUpdated(second);
    // Removing the last listener leaves a null delegate, not an empty one.
    EXPECT_EQ(Display::onDisplaysUpdated, nullptr);
}

namespace
{
using RelativeMouseAtFunction = int32_t (*)(int32_t, int32_t, int32_t*, int32_t*);
// The platform's own function, kept so that the recorder can forward to it. It must be set before
// the recorder is called.
RelativeMouseAtFunction g_PlatformRelativeMouseAt = nullptr;
std::vector<int32_t> g_RelativeMouseArguments;

// Notes what the script side passes, then answers as the platform does.
int32_t RecordRelativeMouseAt(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    g_RelativeMouseArguments = {x, y};
    return g_PlatformRelativeMouseAt(x, y, rx, ry);
}
} // namespace

TEST(ScriptDisplays, RelativeMouseAtTruncatesTowardZeroAndAnswersThePlatform)
{
    // The platform function is resolved before the recorder takes over its name. In the other
    // order the recorder would find itself here and call itself without end.
    g_PlatformRelativeMouseAt = reinterpret_cast<RelativeMouseAtFunction>(
        Managed::ResolveInternalCall("VorlaEngine.Display::RelativeMouseAtImpl"));
    ASSERT_NE(g_PlatformRelativeMouseAt, nullptr);
    Managed::RegisterInternalCall("VorlaEngine.Display::RelativeMouseAtImpl",
                                  reinterpret_cast<Managed::InternalCallFunction>(&RecordRelativeMouseAt));
    // Starts at nines so that the zeros expected below can only come from the call.
    VorlaEngine::Vector3 answer(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(RaisedBy([&] { answer = Display::RelativeMouseAt(VorlaEngine::Vector3(10.7f, -3.9f, 0.0f)); }), "");
    // 10.7 becomes 10 and -3.9 becomes -3. Rounding down would have given -4, so the negative
    // value is the one that tells truncation from flooring.
    EXPECT_EQ(g_RelativeMouseArguments, (std::vector<int32_t>{10, -3}));
    EXPECT_EQ(answer.x, 0.0f);
    EXPECT_EQ(answer.y, 0.0f);
    EXPECT_EQ(answer.z, 0.0f);
}

namespace
{
// Notes whether each device buffer release ran on the main thread.
class ReleaseThreadDevice final : public TestGfxDevice
{
public:
    // Makes itself the current device and remembers the one before it, which the destructor puts
    // back. Instances must therefore end in the reverse order of their creation.
    ReleaseThreadDevice()
        : m_Previous(GetUncheckedGfxDevice())
    {
        SetGfxDevice(this);
    }

    ~ReleaseThreadDevice() override { SetGfxDevice(m_Previous); }

    // The counter is picked by the calling thread, and the release is then passed on so that the
    // base device also forgets the buffer. The counters are atomic because a release may arrive
    // from a thread other than the test's.
    void DestroyComputeBuffer(ComputeBufferID buffer) override
    {
        (CurrentThreadIsMainThread() ? releasedOnMain : releasedElsewhere).fetch_add(1);
        TestGfxDevice::DestroyComputeBuffer(buffer);
    }

    std::atomic<int> releasedOnMain{0};
    std::atomic<int> releasedElsewhere{0};

private:
    GfxDevice* m_Previous;
};

// The device member is installed before a test body runs and removed after it, so each test
// releases its buffers itself while that device is still current.
class ScriptComputeBuffers : public testing::Test
{
protected:
    ScriptBuffer* NewBuffer(int32_t count, int32_t stride, ComputeBufferType type = ComputeBufferType::Default)
    {
        // Allocation and construction are separate steps here, so Construct has to be called
        // before the buffer is used.
        auto* buffer = reinterpret_cast<ScriptBuffer*>(Managed::NewObject(Managed::ClassOf<ScriptBuffer>()));
        ScriptBuffer::Construct(buffer, count, stride, type);
        return buffer;
    }

    // Valid only while m_Ptr is set. Release clears it, so anything needed from the native buffer
    // has to be read before that.
    static ::ComputeBuffer& Native(ScriptBuffer* buffer) { return *static_cast<::ComputeBuffer*>(buffer->m_Ptr); }

    // The sizes of the device's uploads, from its call log.
    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> uploads;
        for (const std::string& call : device.GetCallLog())
        {
            if (call.rfind("SetComputeBufferData", 0) == 0)
            {
                // The size is the last word of the log line, so the text after the final space is
                // kept.
                uploads.push_back(call.substr(call.rfind(' ') + 1));
            }
        }
        return uploads;
    }

    // T must have the same size and layout as one element of the given class, since the slots are
    // written as T without a check.
    template <class T>
    static Managed::Array* ArrayOf(Managed::Class* element, int32_t length, T fill)
    {
        Managed::Array* array = Managed::NewArray(element, length);
        for (int32_t i = 0; i < length; ++i)
        {
            Managed::ArrayAt<T>(array, i) = fill;
        }
        return array;
    }

    ReleaseThreadDevice device;
};

struct Element16
{
    float values[4];
};

Managed::Class* const s_Element16 =
    Managed::ClassBuilder<Element16>(VorlaEngine::kEngineImage, "EngineAPITest", "Element16").Register();

// Weak handles, so that the test can release what a conservative collection kept.
__attribute__((noinline)) std::vector<Managed::GCHandle> DropBuffers(int count)
{
    // The function is kept out of line so that its locals live in a frame of their own, which is
    // gone by the time the collection runs. Inlined, the buffer pointers could stay in the test's
    // frame and keep the buffers alive.
    std::vector<Managed::GCHandle> handles;
    for (int i = 0; i < count; ++i)
    {
        auto* buffer = reinterpret_cast<ScriptBuffer*>(Managed::NewObject(Managed::ClassOf<ScriptBuffer>()));
        ScriptBuffer::Construct(buffer, 4, 4, ComputeBufferType::Default);
        handles.push_back(Managed::NewHandle(reinterpret_cast<Managed::Object*>(buffer), Managed::HandleKind::kWeak));
    }
    return handles;
}

// Overwrites 32 KiB of stack below the caller, where the frame of DropBuffers was, so that
// leftover pointers there are not taken for references.
__attribute__((noinline)) void ClearBufferTestStack()
{
    volatile char scratch[32768];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}
} // namespace

TEST_F(ScriptComputeBuffers, SetDataUploadsWholeStridesOfTheBuffer)
{
    // The first buffer holds 4 x 16 = 64 bytes and the second 4 x 12 = 48, so the first upload is
    // cut by the buffer's size and the second by the stride.
    ScriptBuffer* wide = NewBuffer(4, 16);
    ScriptBuffer* odd = NewBuffer(4, 12);
    device.ClearCallLog();
    // Ten 16-byte elements into 64 bytes; forty bytes into stride 12 leave 36.
    wide->SetData(ArrayOf(s_Element16, 10, Element16{{1.0f, 2.0f, 3.0f, 4.0f}}));
    odd->SetData(ArrayOf<uint8_t>(Managed::GetCorlib().byte, 40, 7));
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"64", "36"}));
    const std::vector<uint8_t>* stored = device.FindComputeBuffer(Native(odd).GetBufferID());
    ASSERT_NE(stored, nullptr);
    // Byte 35 is the last of the third whole stride. Bytes 36 to 39 of the source are a partial
    // fourth stride and are dropped, so the buffer still holds zero at 36.
    EXPECT_EQ((*stored)[35], 7);
    EXPECT_EQ((*stored)[36], 0);

    device.ClearCallLog();
    // An empty array is accepted and makes no upload, while a null array raises.
    odd->SetData(ArrayOf<uint8_t>(Managed::GetCorlib().byte, 0, 0));
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(RaisedBy([&] { odd->SetData(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    wide->Release();
    odd->Release();
}

TEST_F(ScriptComputeBuffers, ReleaseFreesOnceAndLaterCallsFindNoBuffer)
{
    ScriptBuffer* buffer = NewBuffer(4, 16, ComputeBufferType::Counter);
    // Read before Release, because the native buffer cannot be reached through the handle
    // afterwards.
    const ComputeBufferID id = Native(buffer).GetBufferID();
    buffer->Release();
    buffer->Release();
    buffer->Dispose();
    // Two releases and a dispose reach the device once: the first clears m_Ptr and the later calls
    // find nothing to free.
    EXPECT_EQ(device.releasedOnMain.load(), 1);
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    EXPECT_EQ(device.FindComputeBuffer(id), nullptr);
    EXPECT_EQ(RaisedBy([&] { buffer->SetData(ArrayOf<uint8_t>(Managed::GetCorlib().byte, 4, 1)); }),
              "System.NullReferenceException: GetRef");
    // Only counted source types copy, and never from a released buffer.
    ScriptBuffer* destination = NewBuffer(4, 4);
    // Source and destination are both live here, so the source's type is the only reason for the
    // empty call log.
    for (ComputeBufferType type : {ComputeBufferType::Default, ComputeBufferType::Raw})
    {
        ScriptBuffer* source = NewBuffer(4, 4, type);
        device.ClearCallLog();
        ScriptBuffer::CopyCount(source, destination, 0);
        EXPECT_TRUE(device.GetCallLog().empty());
        source->Release();
    }
    // This source has the Counter type but is already released, and the next one is null. Both
    // calls only have to return without raising.
    ScriptBuffer::CopyCount(buffer, destination, 0);
    ScriptBuffer::CopyCount(nullptr, destination, 0);
    destination->Release();
}

TEST_F(ScriptComputeBuffers, RefusedCreationsReportAndMakeNoDeviceBuffer)
{
    struct Case
    {
        int32_t count;
        int32_t stride;
    };

    // A zero count, a negative stride, and a size too large: 2^20 x 2^12 is 2^32 bytes, which
    // wraps to 0 in 32 bits and would look harmless if the product were not checked in a wider
    // type.
    const Case cases[] = {{0, 16}, {4, -1}, {1 << 20, 1 << 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.stride));
        device.ClearCallLog();
        ScriptBuffer* buffer = nullptr;
        const std::string reports = CaptureReports([&] { buffer = NewBuffer(c.count, c.stride); });
        // The report has to name both numbers, for example "count 0 and stride 16", so that a
        // script author can find the bad call.
        EXPECT_NE(reports.find("count " + std::to_string(c.count) + " and stride " + std::to_string(c.stride)),
                  std::string::npos)
            << reports;
        // A refused buffer is still a script object, but with a null m_Ptr. It then behaves like a
        // released one: SetData raises and Release does nothing.
        EXPECT_EQ(buffer->m_Ptr, nullptr);
        EXPECT_TRUE(device.GetCallLog().empty());
        EXPECT_EQ(RaisedBy([&] { buffer->SetData(ArrayOf<uint8_t>(Managed::GetCorlib().byte, 4, 1)); }),
                  "System.NullReferenceException: GetRef");
        buffer->Release();
    }
}

TEST(HandleCollection, ADroppedBufferIsReleasedOnTheMainThreadAtTheNextDrain)
{
    ReleaseThreadDevice device;
    // Empties the queue of whatever earlier tests left, so that the count taken below covers only
    // the buffers dropped here.
    DrainMainThreadReleases();
    constexpr int kCount = 32;
    const std::vector<Managed::GCHandle> handles = DropBuffers(kCount);
    ClearBufferTestStack();
    Managed::CollectGarbage();
    // The collection itself must free nothing on either thread. It only queues the releases, and
    // the drain carries them out.
    EXPECT_EQ(device.releasedElsewhere.load(), 0);
    EXPECT_EQ(device.releasedOnMain.load(), 0);
    // Taken before the drain, which empties the queue.
    const size_t queued = GetQueuedMainThreadReleaseCount();
    // A conservative collector may keep a stray few; most must go.
    EXPECT_GE(queued, size_t(kCount / 2));
    DrainMainThreadReleases();
    // Every queued entry becomes exactly one device release, and all of them run on the main
    // thread.
    EXPECT_EQ(device.releasedOnMain.load(), int(queued));
    EXPECT_EQ(device.releasedElsewhere.load(), 0);
    for (Managed::GCHandle handle : handles)
    {
        // A weak handle gives null once its buffer was collected. Survivors are released here,
        // while this test's device is still installed, and the handle itself is freed in both
        // cases.
        if (auto* kept = reinterpret_cast<ScriptBuffer*>(Managed::GetHandleTarget(handle)))
        {
            kept->Release();
        }
        Managed::FreeHandle(handle);
    }
}
