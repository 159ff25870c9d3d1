/*
 * Checks how the worker turns a ring of commands into calls on a recording test device. Where a
 * test uses Start(false), it plays both sides itself: the commands it submits run only when it
 * calls ExecuteCommand, one call for each command. Where it uses Start(true), the render thread
 * does the reading, and the test looks at the device after a synchronous command has been
 * answered. Several tests put a wireframe command after the payload under test; it takes effect
 * only if that payload was consumed to its exact end, and wireframe is switched off again before
 * the next round.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/Threaded/tests/WorkerTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A kind that yields no device must leave no trace: no thread, no device, and the real device
// still the one that was current before Startup.
TEST_F(WorkerFixture, StartupWithoutADeviceKindChangesNothing)
{
    for (int kind : {4, 7})
    {
        SCOPED_TRACE(kind);
        ThreadedStreamBuffer main(ThreadedStreamBuffer::kModeThreaded, 4096);
        GfxDeviceWorker none(4, &main);
        EXPECT_EQ(none.Startup(kind, true, false), nullptr);
        EXPECT_FALSE(none.HasThread());
        EXPECT_EQ(none.GetDevice(), nullptr);
        EXPECT_EQ(&GetRealGfxDevice(), &current.Get());
    }
}

// Without a thread there is nobody to hand the context to, so neither ownership call may appear in
// the log. Startup still makes the new device the real one, and destroying the worker destroys it,
// puts the earlier device back and raises the generation by exactly one.
TEST_F(WorkerFixture, WorkerWithoutAThreadRunsNoLoopAndStillDestroysItsDevice)
{
    Start(false);
    EXPECT_FALSE(worker->HasThread());
    EXPECT_EQ(&GetRealGfxDevice(), device);
    EXPECT_EQ(device->CountCalls("ReleaseThreadOwnership"), 0);
    EXPECT_EQ(device->CountCalls("AcquireThreadOwnership"), 0);
    const uint32_t generation = GetGfxDeviceGeneration();
    worker.reset();
    EXPECT_EQ(GetGfxDeviceGeneration(), generation + 1);
    EXPECT_EQ(&GetRealGfxDevice(), &current.Get());
}

TEST_F(WorkerFixture, RenderThreadTakesTheContextAfterTheMainThreadReleasedIt)
{
    Start(true);
    // The reply orders the render thread's log entries before this read.
    Synchronous(Cmd_FinishRendering);
    const std::vector<std::string> log = device->GetCallLog();
    // Gives the index of an entry, or the log's size when it is absent.
    const auto find = [&](const char* entry)
    {
        return std::find(log.begin(), log.end(), entry) - log.begin();
    };
    const auto release = find("ReleaseThreadOwnership main");
    const auto acquire = find("AcquireThreadOwnership other");
    const auto notify = find("NotifyThreadChange 1 other");
    // Being below the size shows that the last entry was logged. The two comparisons after it then
    // place the others before it, so a missing one, whose index would be the size, fails as well.
    ASSERT_LT(notify, std::ptrdiff_t(log.size()));
    EXPECT_LT(release, acquire);
    EXPECT_LT(acquire, notify);
    Quit();
    worker.reset();
}

TEST_F(WorkerFixture, RenderThreadIsNamedAndRunsAtNormalPriority)
{
    Start(true);
    EXPECT_EQ(worker->GetThreadPriority(), 2);
    EXPECT_EQ(worker->GetThreadProcessor(), -1);
    ASSERT_NE(worker->GetThread(), nullptr);
    EXPECT_STREQ(worker->GetThread()->GetName(), "VorlaGfxDeviceWorker");
    EXPECT_EQ(worker->GetThread()->GetPriority(), 2);
    Quit();
}

TEST_F(WorkerFixture, UnhandledIdsAreReportedOnceAndNothingMoreIsRead)
{
    Start(false);
    for (uint32_t id : {10002u, 10008u, 10120u, 20000u})
    {
        SCOPED_TRACE(id);
        ScopedReportCapture capture;
        int32_t on = 1;
        WriteCommand(*stream, Cmd_SetWireframe, {&on});
        stream->WriteValueType<uint32_t>(id);
        WriteCommand(*stream, Cmd_InvalidateState);
        stream->SubmitWrites();

        // Two calls run the wireframe command and then meet the unknown id; the first is there to
        // give the report a last command to name.
        worker->ExecuteCommand(*stream);
        worker->ExecuteCommand(*stream);
        ASSERT_EQ(capture.GetReports().size(), 1u);
        EXPECT_EQ(capture.GetReports()[0].text, "Gfx command not handled: " + std::to_string(id) +
                                                    " (Last command: " + std::to_string(Cmd_SetWireframe) + ")");
        // The report names the command before the unknown one, while the stored last command has
        // already moved on to the unknown id.
        EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), id);
        // The word after the id is the next command.
        worker->ExecuteCommand(*stream);
        EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), uint32_t(Cmd_InvalidateState));
        EXPECT_EQ(capture.GetReports().size(), 1u);
        stream->ReleaseReadData();
    }
}

TEST_F(WorkerFixture, CPUFenceWaitReturnsAtOnceForFencesNotNewerThanTheCount)
{
    Start(false);
    WriteCommand(*stream, Cmd_InsertCPUFence);
    WriteCommand(*stream, Cmd_InsertCPUFence);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
    worker->ExecuteCommand(*stream);
    ASSERT_EQ(worker->GetCPUFence(), 2u);
    // Each would poll for ever if the signed difference were taken the wrong way.
    for (uint32_t fence : {0u, 1u, 2u, 0xFFFFFFFFu, 0x80000003u})
    {
        // With the count at 2, count minus fence is 3 for 0xFFFFFFFF and 0x7FFFFFFF for
        // 0x80000003, the largest signed value, so both count as older despite being larger
        // unsigned numbers. No other thread raises the count here, so a wrong result would hang
        // the test rather than fail it.
        worker->WaitForCPUFence(fence);
    }
}

TEST_F(WorkerFixture, DataBlocksArriveInPlaceStreamedOrByAddress)
{
    constexpr uint32_t kRing = 1024;
    Start(false, kRing);
    // Half the ring, 512 bytes, is still taken in place; the one extra byte, making 513, is what
    // sends a block down the streamed route.
    std::vector<uint8_t> bytes(kRing / 2 + 1);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = uint8_t(i * 13);
    }

    WriteBufferData(*stream, bytes.data(), kRing / 2, false, false);
    // The address falls inside the ring, so nothing was copied, and the bytes stay valid only
    // while the ring has not reused that space.
    const uint8_t* inPlace = static_cast<const uint8_t*>(worker->ReadBufferData(*stream, int(kRing / 2), false));
    EXPECT_GE(inPlace, stream->GetBuffer());
    EXPECT_LT(inPlace, stream->GetBuffer() + kRing);
    EXPECT_EQ(std::memcmp(inPlace, bytes.data(), kRing / 2), 0);
    EXPECT_TRUE(worker->GetScratch().empty());

    // A second ring of the same size, since one thread plays both sides here.
    ThreadedStreamBuffer second(ThreadedStreamBuffer::kModeThreaded, kRing);
    WriteBufferData(second, bytes.data(), kRing / 2 + 1, false, false);
    const uint8_t* streamed = static_cast<const uint8_t*>(worker->ReadBufferData(second, int(kRing / 2 + 1), false));
    // Pieces are gathered in the scratch storage and the returned address points into it, so it
    // must not be used after ReleaseScratch.
    EXPECT_EQ(streamed, worker->GetScratch().data());
    ASSERT_EQ(worker->GetScratch().size(), bytes.size());
    EXPECT_EQ(std::memcmp(streamed, bytes.data(), bytes.size()), 0);
    worker->ReleaseScratch();
    EXPECT_EQ(worker->GetScratch().size(), 0u);
    EXPECT_EQ(worker->GetScratch().capacity(), 0u);

    const uint32_t before = second.GetWrittenTotal();
    // Only the address goes through the ring and the same address comes out, so the caller has to
    // keep the bytes alive until the reader is done with them.
    WriteBufferData(second, bytes.data(), uint32_t(bytes.size()), true, false);
    EXPECT_LE(second.GetWrittenTotal() - before, 12u); // the pointer and at most its alignment
    EXPECT_EQ(worker->ReadBufferData(second, int(bytes.size()), true), bytes.data());
}

TEST_F(WorkerFixture, SynchronousCommandsReturnAfterTheirReply)
{
    Start(true);
    // Each hand-over is answered only after the device call: the log read after the reply holds it.
    Synchronous(Cmd_AcquireThreadOwnership);
    // One release came from the main thread at startup, the second from the render thread on this
    // command, which is named from the main thread's side. The acquire count below reaches 2 in
    // the same way: once at thread start, once on the second command.
    EXPECT_EQ(device->CountCalls("ReleaseThreadOwnership"), 2);
    Synchronous(Cmd_ReleaseThreadOwnership);
    EXPECT_EQ(device->CountCalls("AcquireThreadOwnership"), 2);
    Quit();
    EXPECT_TRUE(worker->IsQuitting());
    worker.reset();
}

TEST_F(WorkerFixture, PresentSignalsOnlyWhenItsFlagAsks)
{
    Start(true);
    const int32_t rect[9] = {1, 2, 30, 40, 0, 0, 0, 0, 0};
    WritePresent(*stream, 0);
    WritePresent(*stream, 1, rect);
    worker->WaitForPresent();
    WritePresent(*stream, 0);
    Synchronous(Cmd_FinishRendering);
    // The reply shows that all three presents were performed, so a surplus signal from one with
    // flag 0 would still be waiting here. Asking before the reply could miss a late one.
    EXPECT_FALSE(worker->TryWaitForPresent());
    EXPECT_EQ(device->GetPresentCount(), 3);
    EXPECT_EQ(device->CountCalls("PresentFrameWithRect"), 1);
    EXPECT_EQ(device->CountCalls("PresentFrameWithRect 1 2 30 40"), 1);
    Quit();
}

TEST_F(WorkerFixture, StatisticsSnapshotIsReadWhileTheRenderThreadRefreshesIt)
{
    Start(true);
    device->GetFrameStats().AddStaticBatch(3, 30, 1);
    // The device is only touched by the render thread from here on; every snapshot read is whole.
    int torn = 0;
    for (int i = 0; i < 200; ++i)
    {
        WriteCommand(*stream, Cmd_SynchronizeStats);
        stream->SubmitWrites();
        GfxDeviceStats out;
        worker->GetLastFrameStats(out);
        // Zeros are legitimate, since the first reads may come before the first refresh. Only a
        // mix, such as 3 primitives with 0 vertices, counts as torn.
        const bool cleared = out.m_Static.primitives == 0 && out.m_Static.vertices == 0;
        const bool full = out.m_Static.primitives == 3 && out.m_Static.vertices == 30;
        torn += cleared || full ? 0 : 1;
    }
    // Once this is answered every refresh has run, so the last read has to show the batch and not
    // zeros.
    Synchronous(Cmd_FinishRendering);
    GfxDeviceStats out;
    worker->GetLastFrameStats(out);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(out.m_Static.primitives, 3);
    EXPECT_EQ(out.m_Static.vertices, 30);
    EXPECT_EQ(out.m_Static.objects, 1);
    Quit();
}

TEST_F(WorkerFixture, StateCommandsReachTheRealDeviceInOrder)
{
    Start(true);
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    // With a stream set, the resource calls write commands to it instead of acting on the device
    // at once.
    serializing.stream = stream.get();
    BlendStateDesc desc;
    desc.srcBlend = kBlendSrcAlpha;
    // The record comes back before the render thread has necessarily made the real state, so it
    // can be bound in the next command; realState may be read only after the reply.
    ThreadedDeviceState* blend = resources.CreateBlendState(serializing, desc);
    resources.SetBlendState(serializing, blend, 0.25f);

    float world[16] = {};
    world[0] = world[5] = world[10] = world[15] = 1.0f;
    // Index 12 is row 0 of column 3 in column-major order, which is what Get(0, 3) reads back.
    world[12] = 7.0f;
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    const int32_t viewport[4] = {1, 2, 30, 40};
    const int32_t off = 0;
    const int32_t on = 1;
    WriteCommand(*stream, Cmd_SetWorldMatrix, {world});
    WriteCommand(*stream, Cmd_SetColor, {color});
    WriteCommand(*stream, Cmd_SetViewport, {viewport});
    // The scissor and wireframe pairs end in the off state, so running either pair in reverse
    // order would leave it on.
    WriteCommand(*stream, Cmd_SetScissorRect, {viewport});
    WriteCommand(*stream, Cmd_DisableScissor);
    WriteCommand(*stream, Cmd_SetWireframe, {&on});
    WriteCommand(*stream, Cmd_SetWireframe, {&off});
    WriteCommand(*stream, Cmd_SetSRGBWrite, {&on});
    Synchronous(Cmd_FinishRendering);

    EXPECT_NE(blend->realState, nullptr);
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), 7.0f);
    EXPECT_EQ(device->GetColor().x, 0.5f);
    int32_t rect[4] = {};
    device->GetViewport(rect);
    EXPECT_EQ(rect[2], 30);
    EXPECT_FALSE(device->IsScissorEnabled());
    EXPECT_FALSE(device->GetWireframe());
    EXPECT_TRUE(device->GetSRGBWrite());
    EXPECT_EQ(device->CountCalls("FinishRendering"), 1);
    Quit();
}

TEST_F(WorkerFixture, EndWriteChecksTheRangeAgainstTheRealBuffer)
{
    struct Case
    {
        const char* what;
        bool vertices;
        uint64_t offset;
        uint64_t count;
        const char* error;
    };

    // The buffers hold 32 bytes: 8 + 24 stops exactly at the end and is accepted, while 8 + 25 and
    // 1 + 32 both reach 33 and are refused.
    const Case cases[] = {
        {"indices filling the buffer", false, 8, 24, nullptr},
        {"indices one byte past", false, 8, 25, "Illegal offset/size in BeginWriteIndices()"},
        {"vertices filling the buffer", true, 0, 32, nullptr},
        {"vertices one byte past", true, 1, 32, "Illegal offset/size in BeginWriteVertices()"},
    };
    Start(false);
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    serializing.stream = stream.get();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> old(32, 1);
        const std::vector<uint8_t> fresh(size_t(c.count), 2);
        ThreadedIndexBuffer* indices = resources.CreateIndexBuffer(serializing);
        ThreadedVertexBuffer* vertices = resources.CreateVertexBuffer(serializing);
        resources.UpdateIndexBuffer(serializing, indices, 0, 0, old.size(), old.data(), 0);
        resources.UpdateVertexBuffer(serializing, vertices, 0, 0, old.size(), old.data(), 0);
        // The payload is written by hand: the client never stages a range past the buffer.
        uint8_t payload[24] = {};
        const void* record = c.vertices ? static_cast<const void*>(vertices) : static_cast<const void*>(indices);
        std::memcpy(payload, &record, 8);
        std::memcpy(payload + 8, &c.offset, 8);
        std::memcpy(payload + 16, &c.count, 8);
        WriteCommand(*stream, c.vertices ? Cmd_EndWriteVertices : Cmd_EndWriteIndices, {payload});
        // A refused block still occupies fresh.size() bytes of the stream, so the worker has to
        // read past it before taking the next command.
        WriteBufferData(*stream, fresh.data(), uint32_t(fresh.size()), false, false);
        int32_t on = 1;
        WriteCommand(*stream, Cmd_SetWireframe, {&on});
        stream->SubmitWrites();

        ScopedReportCapture capture;
        // Six commands are queued: two creations, two updates, the end of the write and the
        // wireframe command.
        for (int i = 0; i < 6; ++i)
        {
            worker->ExecuteCommand(*stream);
        }
        EXPECT_TRUE(device->GetWireframe()); // the command after the block ran
        device->SetWireframe(false);
        const auto* real = c.vertices ? static_cast<const TestVertexBuffer*>(vertices->realBuffer) : nullptr;
        const auto* realIndices = c.vertices ? nullptr : static_cast<const TestIndexBuffer*>(indices->realBuffer);
        const std::vector<uint8_t>& bytes = c.vertices ? real->bytes : realIndices->bytes;
        if (c.error != nullptr)
        {
            ASSERT_EQ(capture.GetReports().size(), 1u);
            EXPECT_EQ(capture.GetReports()[0].text, c.error);
            // A refused write is dropped as a whole; even the bytes that would have fitted must
            // not land.
            EXPECT_EQ(bytes, old);
        }
        else
        {
            EXPECT_TRUE(capture.GetReports().empty());
            EXPECT_EQ(bytes[size_t(c.offset)], 2);
            EXPECT_EQ(bytes[size_t(c.offset + c.count - 1)], 2);
        }
        resources.DeleteIndexBuffer(serializing, indices);
        resources.DeleteVertexBuffer(serializing, vertices);
        stream->SubmitWrites();
        worker->ExecuteCommand(*stream);
        worker->ExecuteCommand(*stream);
        stream->ReleaseReadData();
    }
}

TEST_F(WorkerFixture, RenderTargetsWithoutARealSurfaceBindTheBackBuffer)
{
    Start(false);
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    serializing.stream = stream.get();
    RenderSurfaceRef color = resources.CreateRenderColorSurface(serializing, 3, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceRef depth = resources.CreateRenderDepthSurface(serializing, 3, 8, 8, 1, 2, 24, 0);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
    worker->ExecuteCommand(*stream);
    // The reference handed out is a record; the surface of the real device is filled in only when
    // its creation command runs, which is why it is read after the two calls.
    RenderSurfaceRef realColor = static_cast<ThreadedRenderSurface*>(color)->realSurface;
    ASSERT_NE(realColor, nullptr);
    ThreadedRenderSurface neverMade; // a record whose creation has not given a surface

    struct Case
    {
        const char* what;
        RenderSurfaceRef color;
        RenderSurfaceRef depth;
        RenderSurfaceRef expectedColor;
        RenderSurfaceRef expectedDepth;
    };

    const Case cases[] = {
        {"made surfaces", color, depth, realColor, static_cast<ThreadedRenderSurface*>(depth)->realSurface},
        {"null entries", nullptr, nullptr, device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()},
        {"records without a surface", &neverMade, &neverMade, device->GetBackBufferColorSurface(),
         device->GetBackBufferDepthSurface()},
        {"back-buffer records", resources.GetBackBufferColor(), resources.GetBackBufferDepth(),
         device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTargetBinding binding;
        binding.color[0] = c.color;
        binding.depth = c.depth;
        binding.colorCount = 1;
        resources.SetRenderTargets(serializing, binding);
        worker->ExecuteCommand(*stream);
        // The real device is given its own surfaces, with the back buffer standing in wherever the
        // record or its surface is null.
        EXPECT_EQ(device->GetRenderTargets().color[0], c.expectedColor);
        EXPECT_EQ(device->GetRenderTargets().depth, c.expectedDepth);
    }
    resources.DestroyRenderSurface(serializing, color);
    resources.DestroyRenderSurface(serializing, depth);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
    worker->ExecuteCommand(*stream);
    EXPECT_EQ(device->CountCalls("DestroyRenderSurface"), 2);
}

TEST_F(WorkerFixture, DrawsResolveTheirBuffersAndSkipBuffersNeverMade)
{
    Start(false);
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    serializing.stream = stream.get();
    ThreadedVertexBuffer* made = resources.CreateVertexBuffer(serializing);
    const std::vector<uint8_t> vertices(64, 3);
    resources.UpdateVertexBuffer(serializing, made, 0, 0, vertices.size(), vertices.data(), 0);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
    worker->ExecuteCommand(*stream);
    ThreadedVertexBuffer neverMade; // its creation gave no real buffer
    VertexChannelLayout layout{};
    ThreadedVertexDeclaration* declaration = resources.GetVertexDeclaration(serializing, layout);
    worker->ExecuteCommand(*stream);
    ASSERT_NE(declaration->realDeclaration, nullptr);

    for (ThreadedVertexBuffer* buffer : {static_cast<ThreadedVertexBuffer*>(made), &neverMade})
    {
        SCOPED_TRACE(buffer == made ? "made" : "never made");
        // One buffer record and one range follow the header, as the two counts at byte 8 say; the
        // address of the declaration record is at byte 16.
        uint8_t header[64] = {};
        const int32_t counts[2] = {1, 1};
        const void* declarationRecord = declaration;
        std::memcpy(header + 8, counts, 8);
        std::memcpy(header + 16, &declarationRecord, 8);
        uint8_t record[16] = {};
        const void* bufferRecord = buffer;
        const uint32_t stride = 16;
        std::memcpy(record, &bufferRecord, 8);
        std::memcpy(record + 8, &stride, 4);
        DrawBuffersRange range;
        range.vertexCount = 3;
        WriteCommand(*stream, Cmd_DrawBuffers, {header});
        stream->WriteData(record, 16, 8);
        stream->WriteData(&range, sizeof(range));
        int32_t on = 1;
        WriteCommand(*stream, Cmd_SetWireframe, {&on});
        stream->SubmitWrites();
        const int draws = device->CountCalls("DrawBuffers");
        worker->ExecuteCommand(*stream);
        worker->ExecuteCommand(*stream);
        // A buffer without a real one makes the worker skip the draw but still read the record and
        // range behind the header, or the wireframe command would not be reached.
        EXPECT_EQ(device->CountCalls("DrawBuffers") - draws, buffer == made ? 1 : 0);
        EXPECT_TRUE(device->GetWireframe());
        device->SetWireframe(false);
    }
    resources.DeleteVertexBuffer(serializing, made);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
}

TEST_F(WorkerFixture, DrawCommandsThroughAWrappingRingArriveWholeAndInOrder)
{
    // A 512-byte ring read by the render thread: the matrices, colours and draw records of the
    // draws wrap to its start again and again, each draw handing its bytes back.
    Start(true, 512);
    float world[16] = {};
    world[0] = world[5] = world[10] = world[15] = 1.0f;
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const uint8_t draw[64] = {}; // no buffers, no streams, no ranges
    // Each round carries 64 + 16 + 64 = 144 bytes of payload besides its command ids, so the ring
    // holds three rounds at most and 300 rounds pass through it more than 80 times over.
    constexpr int kDraws = 300;
    for (int i = 0; i < kDraws; ++i)
    {
        // The round number in the matrix and colour tells the last draw apart: 299 has to arrive
        // in both.
        world[12] = float(i);
        color[0] = float(i);
        WriteCommand(*stream, Cmd_SetWorldMatrix, {world});
        WriteCommand(*stream, Cmd_SetColor, {color});
        WriteCommand(*stream, Cmd_DrawBuffers, {draw});
        stream->SubmitWrites();
    }
    Synchronous(Cmd_FinishRendering);
    EXPECT_EQ(device->CountCalls("SetWorldMatrix"), kDraws);
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), float(kDraws - 1));
    EXPECT_EQ(device->GetColor().x, float(kDraws - 1));
    // The command after the run of draws is the last one the worker performed.
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), uint32_t(Cmd_FinishRendering));
    Quit();
}

TEST_F(WorkerFixture, ConstantBufferCommandsRefuseMoreThanSixteenAndStayInStep)
{
    Start(false);
    for (uint32_t id : {uint32_t(Cmd_CreateComputeConstantBuffers), uint32_t(Cmd_DestroyComputeConstantBuffers)})
    {
        SCOPED_TRACE(id);
        ScopedReportCapture capture;
        // One more than the sixteen allowed. All 17 addresses are still in the stream and have to
        // be read even though the command is refused.
        const int32_t count = 17;
        WriteCommand(*stream, id, {&count});
        for (int32_t i = 0; i < count; ++i)
        {
            stream->WriteValueType<const void*>(nullptr);
        }
        int32_t on = 1;
        WriteCommand(*stream, Cmd_SetWireframe, {&on});
        stream->SubmitWrites();
        worker->ExecuteCommand(*stream);
        worker->ExecuteCommand(*stream);
        EXPECT_EQ(capture.GetReports().size(), 1u);
        EXPECT_TRUE(device->GetWireframe());
        device->SetWireframe(false);
    }

    // Within the limit each record gets its handle and is freed by the destroy command.
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    serializing.stream = stream.get();
    ThreadedConstantBuffer* buffers[2] = {};
    const uint32_t sizes[2] = {16, 64};
    resources.CreateComputeConstantBuffers(serializing, 2, sizes, buffers);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
    EXPECT_EQ(buffers[1]->size, 64);
    resources.DestroyComputeConstantBuffers(serializing, 2, buffers);
    stream->SubmitWrites();
    worker->ExecuteCommand(*stream);
    // Destruction also clears the entry in the caller's array, so it does not keep the address of
    // a freed record.
    EXPECT_EQ(buffers[0], nullptr);
}

TEST_F(WorkerFixture, CountedPayloadsAreReadWholeSoTheNextCommandRuns)
{
    Start(false);

    struct Case
    {
        const char* what;
        std::function<void(ThreadedStreamBuffer&)> write;
    };

    ThreadedTextureCombiners combiners;
    combiners.stageCount = 2;
    const std::vector<uint8_t> zeros(256, 0);
    const Case cases[] = {
        {"texture combiners",
         [&](ThreadedStreamBuffer& s)
         {
             // The stream gets only the record's address and no stage count, so the worker has to
             // learn from the record that data for two stages follows.
             const void* record = &combiners;
             WriteCommand(s, Cmd_SetTextureCombiners, {&record});
             s.WriteData(zeros.data(), 64, 16);
             s.WriteData(zeros.data(), 32, 4);
         }},
        {"shader values",
         [&](ThreadedStreamBuffer& s)
         {
             uint8_t header[120] = {};
             // Sizes for six blocks sit at byte 96; only the two that are not zero are followed by
             // data. With alignment 4 the 10-byte block is followed by two bytes of padding, which
             // the reader has to skip too.
             const int32_t sizes[6] = {10, 0, 4, 0, 0, 0};
             std::memcpy(header + 96, sizes, sizeof(sizes));
             WriteCommand(s, Cmd_SetShadersMainThread, {header});
             s.WriteData(zeros.data(), 10, 4);
             s.WriteData(zeros.data(), 4, 4);
         }},
        {"batch instances",
         [&](ThreadedStreamBuffer& s)
         {
             // Two counted lists in a row: 3 entries of 8 bytes, then a count of 2 and that many
             // entries of 4 bytes.
             const int32_t n = 3;
             WriteCommand(s, Cmd_DynamicBatchInstances, {&n});
             s.WriteData(zeros.data(), 24, 8);
             s.WriteValueType<int32_t>(2);
             s.WriteData(zeros.data(), 8, 4);
         }},
        {"compute resources",
         [&](ThreadedStreamBuffer& s)
         {
             // Addresses stand between 32-bit words here, so the reader has to follow the writer's
             // order and alignment field by field.
             const int32_t n = 1;
             WriteCommand(s, Cmd_UpdateComputeResources, {&n});
             s.WriteValueType<const void*>(nullptr);
             s.WriteValueType<int32_t>(5);
             s.WriteValueType<int32_t>(1);
             s.WriteValueType<int32_t>(9);
             s.WriteValueType<int32_t>(0);
             s.WriteValueType<int32_t>(1);
             s.WriteValueType<const void*>(nullptr);
             s.WriteValueType<const void*>(nullptr);
             s.WriteValueType<int32_t>(4);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.write(*stream);
        int32_t on = 1;
        WriteCommand(*stream, Cmd_SetWireframe, {&on});
        stream->SubmitWrites();
        worker->ExecuteCommand(*stream);
        worker->ExecuteCommand(*stream);
        EXPECT_TRUE(device->GetWireframe());
        // A reader that stopped short or went too far would take its next command id from the
        // wrong bytes, and this check would see another id.
        EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), uint32_t(Cmd_SetWireframe));
        device->SetWireframe(false);
        stream->ReleaseReadData();
    }
}
