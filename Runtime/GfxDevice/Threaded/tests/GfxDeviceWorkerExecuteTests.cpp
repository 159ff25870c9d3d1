/*
 * Writes commands and their raw payloads into the stream a graphics worker reads, has the worker
 * execute them, and checks what reaches a recording device. Payloads carry no type information, so
 * the order, widths and offsets written here must be those the worker reads. Tests that call
 * Start(false) step through the stream with NextCommandRuns, which also shows that a command took
 * exactly its own bytes. Those that call Start(true, ...) have a render thread reading at the same
 * time, so they wait for it, by a synchronous command or Quit, before they look at results.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/Threaded/tests/WorkerTestFixture.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The recording test device, also keeping the arguments of the calls whose order is checked.
class ArgumentsDevice : public TestGfxDevice
{
public:
    // The bytes are copied during the call, so later checks do not depend on how long data stays
    // valid. With null data the length is forced to 0, which makes an empty range whatever size
    // says.
    void UploadTextureBlock(const void* handle, int32_t a, int32_t b, int32_t c, const void* data, int32_t size,
                            int32_t d) override
    {
        blockHandle = handle;
        blockValues = {a, b, c, d};
        blockData = data;
        blockSize = size;
        blockBytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? size : 0));
    }

    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override
    {
        // The arguments are noted first, then the base class does the actual read, so the
        // destination still gets its contents.
        readDestination = destination;
        readSize = size;
        TestGfxDevice::GetComputeBufferData(buffer, destination, size);
    }

    void UpdateComputeConstantBuffers(int32_t count, ConstantBufferHandle*, uint32_t bindMask, const uint32_t* sizes,
                                      const uint32_t* offsets, const uint8_t* data) override
    {
        // The counter lets a test tell a refused update from one that arrived with the same
        // values; the handles are ignored. Sizes and offsets are copied and must hold at least
        // count entries.
        ++constantUpdates;
        constantCount = count;
        constantMask = bindMask;
        constantSizes.assign(sizes, sizes + count);
        constantOffsets.assign(offsets, offsets + count);
        constantFirstByte = data != nullptr ? data[0] : 0;
    }

    void UpdateComputeResources(const ComputeResources& value) override
    {
        ++resourceUpdates;
        resources = value;
    }

    void SetTextureCombinersThreadable(TextureCombiners* combiners, const Prismark::TexEnvBindingValue* textures,
                                       const Matrix4x4f* matrices, const Vector4f* colors) override
    {
        // The base call comes along so that CountCalls still sees this one. Only index 1 of each
        // array is kept, so callers must pass at least two stages; stage 1 also shows that the
        // worker steps correctly from one element to the next.
        TestGfxDevice::SetTextureCombinersThreadable(combiners, textures, matrices, colors);
        stageTexture = textures[1].textureID;
        stageMatrix = matrices[1];
        stageColor = colors[1];
    }

    // Each name becomes a std::string of its own, so it can be compared after the worker has gone
    // on to other commands.
    void SetVertexBufferName(VertexBuffer*, const char* name) override { names.push_back(name); }

    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) override { ++poseUpdates; }

    const void* blockHandle = nullptr;
    std::vector<int32_t> blockValues;
    // Starts as a non-null pointer, and the size below as -1, so a check for null and 0 can pass
    // only if the call really happened.
    const void* blockData = reinterpret_cast<const void*>(1);
    int32_t blockSize = -1;
    std::vector<uint8_t> blockBytes;
    void* readDestination = nullptr;
    size_t readSize = 0;
    int constantUpdates = 0;
    int32_t constantCount = 0;
    uint32_t constantMask = 0;
    std::vector<uint32_t> constantSizes;
    std::vector<uint32_t> constantOffsets;
    uint8_t constantFirstByte = 0;
    int resourceUpdates = 0;
    ComputeResources resources;
    int32_t stageTexture = 0;
    Matrix4x4f stageMatrix;
    Vector4f stageColor;
    std::vector<std::string> names;
    int poseUpdates = 0;
};

// The kind set here is the same 11 under which SetUp registers this function.
GfxDevice* MakeArgumentsDevice()
{
    ArgumentsDevice* device = new ArgumentsDevice;
    device->SetDeviceKind(11, true, false, true);
    return device;
}

class ExecuteFixture : public WorkerFixture
{
protected:
    // Registration has to come before Start in the test body, since it decides which class the
    // worker's device is made from.
    void SetUp() override { RegisterRealGfxDeviceCreator(11, &MakeArgumentsDevice); }

    // The cast is unchecked. It holds because SetUp registered a creator that makes an
    // ArgumentsDevice, and the tests use it after Start.
    ArgumentsDevice& Arguments() { return *static_cast<ArgumentsDevice*>(device); }
};
} // namespace

TEST_F(ExecuteFixture, ValuesReachTheDeviceInItsArgumentOrder)
{
    Start(false);
    {
        SCOPED_TRACE("texture block without data");
        uint8_t payload[32] = {};
        const uint64_t handle = 0x1234;
        // The fourth word is the byte count and the fifth the last device argument. The device
        // takes the data pointer and size before that argument, so 1, 2, 3, 0, 7 arrives as a=1,
        // b=2, c=3, size=0, d=7.
        const int32_t words[5] = {1, 2, 3, 0, 7};
        std::memcpy(payload, &handle, 8);
        std::memcpy(payload + 8, words, sizeof(words));
        WriteCommand(*stream, Cmd_UploadTextureBlock, {payload});
        EXPECT_TRUE(NextCommandRuns(1));
        EXPECT_EQ(Arguments().blockData, nullptr);
        EXPECT_EQ(Arguments().blockSize, 0);
        EXPECT_EQ(Arguments().blockHandle, reinterpret_cast<const void*>(handle));
        EXPECT_EQ(Arguments().blockValues, (std::vector<int32_t>{1, 2, 3, 7}));
    }
    {
        SCOPED_TRACE("texture block with data");
        uint8_t payload[32] = {};
        const int32_t size = 6;
        // Offset 20 is the size word: 8 bytes of handle plus three words of 4 bytes each.
        std::memcpy(payload + 20, &size, 4);
        const uint8_t bytes[6] = {9, 8, 7, 6, 5, 4};
        WriteCommand(*stream, Cmd_UploadTextureBlock, {payload});
        // The six bytes follow the payload as separate buffer data. A size of 0, as in the block
        // above, means that nothing follows.
        WriteBufferData(*stream, bytes, 6, false, false);
        EXPECT_TRUE(NextCommandRuns(1));
        EXPECT_EQ(Arguments().blockBytes, std::vector<uint8_t>(bytes, bytes + 6));
        EXPECT_TRUE(worker->GetScratch().empty());
    }
    {
        SCOPED_TRACE("compute buffer read-back");
        const int64_t id = 5;
        const uint64_t count = 4;
        const uint64_t stride = 4;
        const uint32_t flags = 0;
        WriteCommand(*stream, Cmd_CreateComputeBuffer, {&id, &count, &stride, &flags});
        // Four elements of 4 bytes each, so the 16 bytes cover the whole buffer.
        const uint64_t size = 16;
        const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        WriteCommand(*stream, Cmd_SetComputeBufferData, {&id, &size});
        stream->WriteStreamingData(data, 16, 4, 4096);
        uint8_t out[16] = {};
        // The stream carries the address of out, not its contents, so out has to stay alive until
        // the reply has been taken.
        const void* destination = out;
        WriteCommand(*stream, Cmd_GetComputeBufferData, {&id, &size, &destination});
        EXPECT_TRUE(NextCommandRuns(3));
        worker->WaitForReply();
        EXPECT_EQ(Arguments().readDestination, out);
        EXPECT_EQ(Arguments().readSize, 16u);
        EXPECT_EQ(std::memcmp(out, data, 16), 0);
    }
    {
        SCOPED_TRACE("invalid-state handling nothing sends");
        device->SetHandleInvalidStateAnswer(true);
        // Starts at 0, so the 1 checked below can only have been written through the address sent
        // in the command.
        uint8_t result = 0;
        const void* slot = &result;
        WriteCommand(*stream, Cmd_HandleInvalidState, {&slot});
        EXPECT_TRUE(NextCommandRuns(1));
        worker->WaitForReply();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(device->CountCalls("HandleInvalidState"), 1);
    }
}

TEST_F(ExecuteFixture, TextureCombinersGetStageMatricesOnlyWhenTheDeviceMadeThem)
{
    Start(false);
    int made = 0;
    // The case without combiners runs first, so the stage values checked after the loop come from
    // the second pass alone.
    for (bool withCombiners : {false, true})
    {
        SCOPED_TRACE(withCombiners ? "made" : "never made");
        ThreadedTextureCombiners record;
        record.stageCount = 2;
        record.realCombiners = withCombiners ? reinterpret_cast<TextureCombiners*>(&made) : nullptr;
        const void* pointer = &record;
        // Two bindings, then two (scale x, scale y, offset x, offset y), then two colours.
        float bindingsAndScales[16] = {};
        const int32_t texture = 42;
        // Each binding takes four floats, so index 4 is the start of the second one. memcpy keeps
        // the integer's bits, where an assignment would convert 42 to 42.0f.
        std::memcpy(&bindingsAndScales[4], &texture, 4);
        const float scaleOffset[4] = {2.0f, 3.0f, 0.25f, 0.5f};
        // The two bindings fill floats 0 to 7 and the first scale and offset 8 to 11, so stage 1
        // starts at 12.
        std::memcpy(&bindingsAndScales[12], scaleOffset, sizeof(scaleOffset));
        const float colors[8] = {0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f};
        WriteCommand(*stream, Cmd_SetTextureCombiners, {&pointer});
        // Both arrays, 64 and 32 bytes, are sent in either case. The worker has to take them off
        // the stream even when it makes no device call, or the next command would be read from the
        // middle of this data.
        stream->WriteData(bindingsAndScales, sizeof(bindingsAndScales), 16);
        stream->WriteData(colors, sizeof(colors), 4);
        EXPECT_TRUE(NextCommandRuns(1));
        EXPECT_EQ(device->CountCalls("SetTextureCombinersThreadable"), withCombiners ? 1 : 0);
    }
    EXPECT_EQ(Arguments().stageTexture, 42);
    const Matrix4x4f& m = Arguments().stageMatrix;
    // Scale lies on the diagonal and offset in the last column, so a coordinate (u, v) becomes (2u
    // + 0.25, 3v + 0.5); for example (0.5, 0.5) gives (1.25, 2).
    EXPECT_EQ(m.Get(0, 0), 2.0f);
    EXPECT_EQ(m.Get(1, 1), 3.0f);
    EXPECT_EQ(m.Get(2, 2), 1.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    EXPECT_EQ(m.Get(0, 3), 0.25f);
    EXPECT_EQ(m.Get(1, 3), 0.5f);
    EXPECT_EQ(m.Get(1, 0), 0.0f);
    EXPECT_EQ(Arguments().stageColor.w, 0.4f);
}

TEST_F(ExecuteFixture, ComputeUpdatesPassTheirArraysAndRefuseMoreThanSixteen)
{
    Start(false);
    ThreadedConstantBuffer buffer;
    // 2 is an ordinary count, and 17 is the first one above the limit of sixteen.
    for (int32_t count : {2, 17})
    {
        SCOPED_TRACE(count);
        ScopedReportCapture capture;
        // The device is shared by both passes, so the counters already stand at 1 when the count
        // of 17 comes. The refusal is checked against these saved values, not against 0.
        const int constantUpdates = Arguments().constantUpdates;
        const int resourceUpdates = Arguments().resourceUpdates;

        const uint32_t mask = 0x5;
        WriteCommand(*stream, Cmd_UpdateComputeConstantBuffers, {&count, &mask});
        for (int32_t i = 0; i < count; ++i)
        {
            stream->WriteValueType<const void*>(&buffer);
            // Size and offset are interleaved per entry in the stream but reach the device as
            // separate arrays. For a count of 2 the entries hold 16, 0 and 32, 64, which become
            // sizes {16, 32} and offsets {0, 64}.
            const uint32_t words[3] = {uint32_t(16 * (i + 1)), uint32_t(64 * i), 9};
            stream->WriteData(words, 12, 4);
        }
        const uint8_t data[40] = {77};
        // The byte count goes ahead of the data as 64 bits; writing it in another width would
        // shift everything after it.
        stream->WriteValueType<uint64_t>(sizeof(data));
        stream->WriteStreamingData(data, sizeof(data), 4, 4096);
        // This must hold for 17 entries too: a refused command still has to read all its entries
        // and data.
        EXPECT_TRUE(NextCommandRuns(1));

        // The first and third groups hold (handle, unit), the second units, the fourth
        // (handle, counter, unit).
        WriteCommand(*stream, Cmd_UpdateComputeResources, {&count});
        for (int32_t i = 0; i < count; ++i)
        {
            stream->WriteValueType<uint64_t>(100 + i);
            stream->WriteValueType<int32_t>(i);
        }
        // Each later group starts with its own count: one sampler entry of 3, then an empty third
        // group, then one entry of 200, 300 and 4. They follow in the refused case as well and
        // have to be read past.
        stream->WriteValueType<int32_t>(1);
        stream->WriteValueType<int32_t>(3);
        stream->WriteValueType<int32_t>(0);
        stream->WriteValueType<int32_t>(1);
        stream->WriteValueType<uint64_t>(200);
        stream->WriteValueType<uint64_t>(300);
        stream->WriteValueType<int32_t>(4);
        EXPECT_TRUE(NextCommandRuns(1));

        if (count <= 16)
        {
            EXPECT_TRUE(capture.GetReports().empty());
            EXPECT_EQ(Arguments().constantMask, mask);
            EXPECT_EQ(Arguments().constantSizes, (std::vector<uint32_t>{16, 32}));
            EXPECT_EQ(Arguments().constantOffsets, (std::vector<uint32_t>{0, 64}));
            EXPECT_EQ(Arguments().constantFirstByte, 77);
            const ComputeResources& r = Arguments().resources;
            EXPECT_EQ(r.textureCount, 2);
            EXPECT_EQ(r.textures[1], 101u);
            EXPECT_EQ(r.textureUnits[1], 1);
            EXPECT_EQ(r.samplerCount, 1);
            EXPECT_EQ(r.samplers[0], 3);
            EXPECT_EQ(r.bufferCount, 0);
            EXPECT_EQ(r.writeBufferCount, 1);
            EXPECT_EQ(r.writeBuffers[0], 200u);
            EXPECT_EQ(r.writeCounters[0], 300u);
            EXPECT_EQ(r.writeBufferUnits[0], 4);
        }
        else
        {
            // One report each; neither reached the device.
            EXPECT_EQ(capture.GetReports().size(), 2u);
            EXPECT_EQ(Arguments().constantUpdates, constantUpdates);
            EXPECT_EQ(Arguments().resourceUpdates, resourceUpdates);
        }
        // Scratch memory has to be given back on both paths, including the one that stops at the
        // limit.
        EXPECT_TRUE(worker->GetScratch().empty());
    }
}

TEST_F(ExecuteFixture, ObjectsNeverMadeOnTheDeviceAreNotPassedButTheirDataIsRead)
{
    Start(false);
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    serializing.stream = stream.get();
    ThreadedVertexBuffer* made = resources.CreateVertexBuffer(serializing);
    // Creation is itself a queued command. It has to run first, or the record would have no real
    // buffer yet when the name arrives.
    EXPECT_TRUE(NextCommandRuns(1));
    ThreadedVertexBuffer neverMade;
    ThreadedGPUSkinPoseBuffer pose; // its creation gave no real buffer
    for (ThreadedVertexBuffer* buffer : {made, &neverMade})
    {
        SCOPED_TRACE(buffer == made ? "made" : "never made");
        // Names pile up over both passes, so the check uses the growth since this point: 1 for the
        // made buffer, 0 for the other.
        const size_t names = Arguments().names.size();
        uint8_t header[16] = {};
        const void* record = buffer;
        const char name[] = "quad";
        // sizeof counts the terminating zero, so the header says 5 for "quad" while the text call
        // below is given 4.
        const uint32_t count = sizeof(name);
        std::memcpy(header, &record, 8);
        std::memcpy(header + 8, &count, 4);
        WriteCommand(*stream, Cmd_SetVertexBufferName, {header});
        WriteGfxCommandText(*stream, name, count - 1);
        EXPECT_TRUE(NextCommandRuns(1));
        EXPECT_EQ(Arguments().names.size() - names, buffer == made ? 1u : 0u);
    }
    EXPECT_EQ(Arguments().names.back(), "quad");

    const std::vector<Matrix4x4f> bones(3);
    // The three matrices are written although pose has no real buffer; the worker has to read them
    // and make no device call.
    resources.UpdateSkinPoseBuffer(serializing, &pose, bones.data(), 3);
    EXPECT_TRUE(NextCommandRuns(1));
    EXPECT_EQ(Arguments().poseUpdates, 0);

    // Deletion goes through the stream as well, so it needs a step of its own, and made must not
    // be used after it.
    resources.DeleteVertexBuffer(serializing, made);
    EXPECT_TRUE(NextCommandRuns(1));
}

namespace
{
// Every sleep of the reader measures 5 ms, whatever it really took.
std::atomic<uint32_t> s_ClockCalls{0};

uint64_t FiveMillisecondSleeps()
{
    // fetch_add returns the old value, so calls alternate between 0 and 5,000,000 ns, and a
    // reading before and one after a sleep differ by 5 ms. This relies on the clock being read in
    // such pairs, starting from an even count.
    return (s_ClockCalls.fetch_add(1) & 1u) != 0 ? 5000000u : 0u;
}

std::atomic<bool> s_ReaderAsleep{false};

void NoteReaderSleep(int sleeping)
{
    // The value is stored before the notification, because a thread blocked in wait checks it
    // again on waking and goes back to sleep if it is unchanged.
    s_ReaderAsleep.store(sleeping != 0);
    s_ReaderAsleep.notify_all();
}

// The frame timer's clock, moved by the test alone.
std::atomic<uint64_t> s_FrameClockMicroseconds{0};

double SteppedFrameClock()
{
    // Converts microseconds to seconds: the starting value of 1,000,000 reads as 1.0.
    return double(s_FrameClockMicroseconds.load()) * 1e-6;
}

struct SteppedFrameTimer
{
    SteppedFrameTimer()
    {
        s_FrameClockMicroseconds = 1000000;
        GfxDeviceStats::SetFrameTimerClockForTests(&SteppedFrameClock);
    }

    // The clock is a static setting of GfxDeviceStats and would outlast the test, so it is put
    // back even when the test leaves early.
    ~SteppedFrameTimer() { GfxDeviceStats::SetFrameTimerClockForTests(nullptr); }
};
} // namespace

TEST_F(WorkerFixture, FrameTimeLeavesOutTheReadersWaitForCommands)
{
    // Both are reset before the render thread starts: the clock needs an even count for its pairs,
    // and a flag left true would let the wait below return at once.
    s_ClockCalls = 0;
    s_ReaderAsleep = false;
    const SteppedFrameTimer frameTimer;
    Start(true, 1 << 16,
          [](ThreadedStreamBuffer& s)
          {
              s.SetClock(&FiveMillisecondSleeps);
              s.SetReaderWaitHook(&NoteReaderSleep);
          });
    WriteCommand(*stream, Cmd_BeginFrameStats);
    WriteCommand(*stream, Cmd_InsertCPUFence);
    stream->SubmitWrites();
    // Once the fence is passed, the frame has begun on the render thread, so the clock step below
    // falls inside the measured frame.
    worker->WaitForCPUFence(1);
    // The reader woke for these commands, so the sleep seen now comes after them: the render thread
    // is busy for no part of what follows, and sleeps once, for 5 ms by its clock, while 20 ms pass on
    // the frame timer's.
    s_ReaderAsleep.wait(false);
    // Moved while the reader sleeps and before the command that wakes it, so the whole 20 ms lies
    // between the begin and end of the frame.
    s_FrameClockMicroseconds += 20000;
    WriteCommand(*stream, Cmd_EndFrameStats);
    WriteCommand(*stream, Cmd_SynchronizeStats);
    // Waits until the commands before it have run; only then do the last frame's statistics hold
    // this frame.
    Synchronous(Cmd_FinishRendering);

    GfxDeviceStats stats;
    worker->GetLastFrameStats(stats);
    // 20 ms of frame time less the 5 ms sleep leaves 15 ms, or 0.015 s.
    EXPECT_NEAR(stats.m_FrameTime, 0.015f, 1e-5f);
    Quit();
}

TEST_F(WorkerFixture, StatisticsSnapshotHoldsEveryMember)
{
    Start(false);
    // Written directly from the test, which is possible because no render thread is running after
    // Start(false).
    GfxDeviceStats& stats = device->GetFrameStats();
    stats.m_ScreenWidth = 640;
    stats.m_ScreenHeight = 360;
    stats.m_ScreenBytes = 12345;
    stats.AddRenderTextureBytes(4096);
    stats.AddStaticBatch(1, 2, 3);
    WriteCommand(*stream, Cmd_SynchronizeStats);
    EXPECT_TRUE(NextCommandRuns(1));
    GfxDeviceStats snapshot;
    worker->GetFrameStatsSnapshot(snapshot);
    EXPECT_EQ(snapshot.m_ScreenWidth, 640);
    EXPECT_EQ(snapshot.m_ScreenHeight, 360);
    EXPECT_EQ(snapshot.m_ScreenBytes, 12345);
    EXPECT_EQ(snapshot.m_RenderTextureBytes, 4096);
    // The vertex count is the second argument of AddStaticBatch above, hence 2.
    EXPECT_EQ(snapshot.m_Static.vertices, 2);
}

namespace
{
// What the client sends for one released chunk of the dynamic vertex buffer.
void WriteDynamicChunk(ThreadedStreamBuffer& stream, uint32_t stride, const std::vector<uint8_t>& vertices,
                       const std::vector<uint16_t>& indices, uint32_t renderMode)
{
    WriteCommand(stream, Cmd_DynamicVBOChunk);
    DynamicVBOChunkHeader header;
    header.stride = int32_t(stride);
    // The division drops any remainder, so vertices should hold whole vertices: 60 bytes at a
    // stride of 12 give 5.
    header.vertexCount = uint32_t(vertices.size() / stride);
    header.indexCount = int32_t(indices.size());
    header.renderMode = renderMode;
    stream.WriteValueType(header);
    stream.WriteStreamingData(vertices.data(), uint32_t(vertices.size()), 4, 4096);
    // With no indices nothing is written for them, not even an empty block; the reader has to go
    // by the header's indexCount of 0.
    if (!indices.empty())
    {
        stream.WriteStreamingData(indices.data(), uint32_t(indices.size() * 2), 4, 4096);
    }
    stream.SubmitWrites();
}

void WriteDynamicDraw(ThreadedStreamBuffer& stream, ThreadedVertexDeclaration* declaration)
{
    WriteCommand(stream, Cmd_DynamicVBODraw);
    DynamicVBODrawBlock block;
    block.declaration = declaration;
    stream.WriteValueType(block);
    stream.SubmitWrites();
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        // The first term alone repeats every 256 bytes. Adding i / 4096 makes neighbouring
        // 4096-byte blocks differ, so swapped or repeated blocks are noticed: byte 0 is 0 and byte
        // 4096 is 1.
        bytes[i] = uint8_t(i * 7 + i / 4096);
    }
    return bytes;
}
} // namespace

TEST_F(WorkerFixture, DynamicChunksReachTheRealBufferWithTheCountsWritten)
{
    Start(false);
    VertexChannelLayout layout{};
    // Three floats make 12 bytes, the stride used for the chunks below.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    ThreadedVertexDeclaration made;
    made.realDeclaration = device->GetVertexDeclaration(layout);
    // The record is filled in by hand, with no creation command; neverMade keeps its defaults and
    // so has no real declaration.
    made.created = true;
    ThreadedVertexDeclaration neverMade;

    const struct
    {
        const char* what;
        std::vector<uint16_t> indices;
    } cases[] = {
        {"with indices", {0, 1, 2, 2, 1, 3}},
        {"without indices", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drawn chunks add up on the device, so the list is emptied to let each case expect
        // exactly one.
        device->ClearDrawnChunks();
        const std::vector<uint8_t> vertices = Pattern(12 * 5);
        WriteDynamicChunk(*stream, 12, vertices, c.indices, 1);
        // Drawing with the declaration that was never made must leave no drawn chunk and must not
        // use up the chunk, since the second draw still needs it. Two draws therefore give one
        // recorded chunk.
        WriteDynamicDraw(*stream, &neverMade);
        WriteDynamicDraw(*stream, &made);
        // Every byte was read: the command after them runs.
        EXPECT_TRUE(NextCommandRuns(3));
        ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
        const TestDynamicChunk& chunk = device->GetDrawnChunks()[0];
        EXPECT_EQ(chunk.stride, 12u);
        EXPECT_EQ(chunk.vertexCount, 5u);
        EXPECT_EQ(chunk.topology, 1);
        EXPECT_EQ(chunk.vertices, vertices);
        EXPECT_EQ(chunk.indices, c.indices);
    }
}

TEST_F(WorkerFixture, AChunkTheRealBufferRefusesIsConsumedAndNotReleased)
{
    Start(false);
    device->SetDynamicChunksFail(true);
    // The device refuses the chunk, yet its 128 bytes of vertices and three indices still have to
    // be taken off the stream for the next command to be found.
    WriteDynamicChunk(*stream, 16, Pattern(16 * 8), {0, 1, 2}, 0);
    EXPECT_TRUE(NextCommandRuns(1));
    device->SetDynamicChunksFail(false);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
}

TEST_F(WorkerFixture, AChunkOfSeveralMegabytesPassesThroughASmallerRing)
{
    // The ring holds 1 MiB and the vertices take 3 MiB, so the data fits only if a render thread
    // empties the ring while this thread is still writing.
    Start(true, 1 << 20);
    // The render thread owns the device, so the stand-in real declaration is not the device's; the
    // test device's buffer does not read it.
    ThreadedVertexDeclaration real;
    ThreadedVertexDeclaration made;
    made.realDeclaration = &real;
    made.created = true;

    // Gives the dynamic buffer the stream it serializes into. The pointer has to be set before the
    // first chunk is requested.
    struct Owner final : ThreadedDynamicVBOOwner
    {
        ThreadedStreamBuffer* stream = nullptr;

        ThreadedStreamBuffer* GetSerializingStream() override { return stream; }

        void BeforeDrawCall() override {}
    } owner;

    owner.stream = stream.get();
    ThreadedDynamicVBO vbo(owner);

    const std::vector<uint8_t> vertices = Pattern(3u << 20);
    void* area = nullptr;
    // An assertion, not an expectation, because the copy below writes through area. The 3,145,728
    // bytes at a stride of 16 make 196,608 vertices.
    ASSERT_TRUE(vbo.GetChunk(16, uint32_t(vertices.size() / 16), 0, 0, &area, nullptr));
    std::memcpy(area, vertices.data(), vertices.size());
    vbo.ReleaseChunk(uint32_t(vertices.size() / 16), 0);
    vbo.DrawChunk(ShaderChannelBindings(), &made);
    // The render thread has to finish before the device's list is read; until then it may still be
    // reading the chunk or drawing it.
    Quit();
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    EXPECT_EQ(device->GetDrawnChunks()[0].vertexCount, uint32_t(vertices.size() / 16));
    EXPECT_TRUE(device->GetDrawnChunks()[0].vertices == vertices);
}
