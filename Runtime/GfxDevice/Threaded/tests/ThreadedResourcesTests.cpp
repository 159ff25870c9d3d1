/*
 * Checks the records that ThreadedResources hands out, in both ways its methods can be called:
 * with a stream, where they queue commands, and without one, where they act on the test device at
 * once. A test calls the resources, then ReadAll plays the reader on the same thread and turns the
 * stream back into command ids and first pointers. Queued commands are decoded here but not
 * executed, so whatever their execution would fill in on a record stays empty. For the same
 * reason, records whose deletion would follow a command are freed by the tests themselves.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The ids a stream holds, with the first 8-aligned pointer after each (0 when there is none),
// read by the same table the writer used.
struct ReadCommand
{
    // Read ahead of the fields, because it selects the table entry that describes them.
    uint32_t id;
    // Compared as an address with the record a create call returned; it is not dereferenced.
    const void* firstValue;
};

// Call it with unread commands, or on a stream that was never written: the loop body runs at least
// once, and a written total of zero is what ends it before the first read.
std::vector<ReadCommand> ReadAll(ThreadedStreamBuffer& stream)
{
    std::vector<ReadCommand> commands;
    stream.SubmitWrites();
    while (stream.GetConsumedTotal() < stream.GetWrittenTotal() || commands.empty())
    {
        if (stream.GetWrittenTotal() == 0)
        {
            break;
        }
        const uint32_t id = stream.ReadValueType<uint32_t>();
        const GfxCommandInfo* info = FindGfxCommandInfo(id);
        if (info == nullptr)
        {
            // Without a table entry the length of the command is unknown, so the next id cannot be
            // found and reading has to stop.
            ADD_FAILURE() << "unknown id " << id;
            break;
        }
        const void* values[kMaxGfxCommandFields] = {};
        ReadGfxCommandFields(stream, *info, values);
        const void* first = nullptr;
        // Looks at the first field alone. A command without fields, or whose first field has
        // another alignment, reports null.
        if (info->fieldCount > 0 && info->fields[0].alignment == 8)
        {
            // The entry is the address of the field's bytes, so the stored pointer is copied out
            // of them.
            std::memcpy(&first, values[0], sizeof(first));
        }
        commands.push_back({id, first});
        // The tail's content is not reported, but it must be consumed, or its bytes would be taken
        // for the next id. A tail passed by address occupies one pointer in the stream; otherwise
        // its bytes follow inline, aligned to 4.
        if (info->tail.kind == kTailDataBlock)
        {
            const uint64_t size = GetGfxCommandTailSize(*info, values);
            if (IsGfxCommandTailByAddress(*info, values))
            {
                stream.ReadValueType<const void*>();
            }
            else
            {
                stream.GetReadDataPointer(uint32_t(size), 4);
            }
        }
        // Released after the first value has been copied out, since the field addresses may not
        // outlive the release.
        stream.ReleaseReadData();
    }
    return commands;
}

class ProxyFixture : public testing::Test
{
protected:
    // Giving one mode a stream is what makes it queue; the other keeps its default state and calls
    // through.
    ProxyFixture()
        : stream(ThreadedStreamBuffer::kModeThreaded, 1 << 16)
        , resources(current.Get())
    {
        serializing.stream = &stream;
    }

    ScopedGfxDeviceCaps caps;
    // Must stay declared before the resources: members are built in declaration order, and the
    // resources are constructed from this device.
    ScopedCurrentTestDevice current;
    ThreadedStreamBuffer stream;
    ThreadedResources resources;
    GfxProxyMode serializing;
    GfxProxyMode direct;
};
} // namespace

TEST_F(ProxyFixture, EqualBlendDescriptionsShareOneRecordAndOneCreation)
{
    BlendStateDesc desc;
    desc.srcBlend = kBlendSrcAlpha;
    ThreadedDeviceState* first = resources.CreateBlendState(serializing, desc);
    ThreadedDeviceState* second = resources.CreateBlendState(serializing, desc);
    EXPECT_EQ(first, second);
    // The creation is merely queued, so there is no device state behind the record yet.
    EXPECT_EQ(first->realState, nullptr);
    const std::vector<ReadCommand> commands = ReadAll(stream);
    // The second request found the first record and wrote nothing.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, uint32_t(Cmd_CreateBlendState));
    EXPECT_EQ(commands[0].firstValue, first);

    // Directly, the record holds the real device's state; a different description is a new record.
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    ThreadedDeviceState* real = resources.CreateBlendState(direct, desc);
    EXPECT_NE(real, first);
    ASSERT_NE(real->realState, nullptr);
    EXPECT_EQ(std::memcmp(&static_cast<const InternedBlendState*>(real->realState)->sourceState, &desc, sizeof(desc)),
              0);
}

TEST_F(ProxyFixture, CombinersBeyondTheStageCountAreRefusedWithoutWritingOrAllocating)
{
    // Lowered below the three stages asked for next, so that the first call goes over the limit.
    caps.Get().maxTexUnits = 2;
    std::vector<Prismark::TextureStageDesc> stages(3);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemGfxThread);
    // When the allocator does not exist, both counts read as 0 and the comparison holds trivially;
    // otherwise it shows that a refused call leaves no allocation behind.
    const int32_t allocations = allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
    EXPECT_EQ(resources.CreateTextureCombiners(serializing, 3, stages.data(), nullptr, false, false), nullptr);
    EXPECT_EQ(allocator != nullptr ? allocator->GetNumberOfAllocations() : 0, allocations);
    EXPECT_EQ(stream.GetWrittenTotal(), 0u);

    bool failed = false;
    // With this flag supplied and the fifth argument true, the call sets the flag yet still
    // returns a usable record, so a caller must check both.
    serializing.recordingFailed = &failed;
    ThreadedTextureCombiners* two =
        resources.CreateTextureCombiners(serializing, 2, stages.data(), nullptr, true, false);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(two->stageCount, 2);
    EXPECT_EQ(std::memcmp(two->stages, stages.data(), 2 * sizeof(Prismark::TextureStageDesc)), 0);
    // Deleted directly (it was never made on a device), the caller's reference is cleared.
    resources.DeleteTextureCombiners(direct, two);
    EXPECT_EQ(two, nullptr);
}

TEST_F(ProxyFixture, StagingTakesTheLastUpdateSizeAndIsFreedEvenWithoutACommand)
{
    ThreadedIndexBuffer* indices = resources.CreateIndexBuffer(serializing);
    const std::vector<uint8_t> data(48, 7);
    resources.UpdateIndexBuffer(serializing, indices, 1, 0, data.size(), data.data(), 0);
    // The size passed is 0, so the staging block takes the 48 bytes of the update before it.
    void* staging = resources.BeginWriteIndices(serializing, indices, 0, 0);
    ASSERT_NE(staging, nullptr);
    EXPECT_EQ(indices->stagingSize, 48u);
    std::memset(staging, 9, 48);
    resources.EndWriteIndices(serializing, indices, 48);
    EXPECT_EQ(indices->staging, nullptr);

    ThreadedVertexBuffer* vertices = resources.CreateVertexBuffer(serializing);
    resources.BeginWriteVertices(serializing, vertices, 0, 64);
    // Ending with 0 bytes written queues no command, but the 64-byte staging block must still be
    // released.
    resources.EndWriteVertices(serializing, vertices, 0);
    EXPECT_EQ(vertices->staging, nullptr);
    EXPECT_EQ(vertices->stagingSize, 0u);

    std::vector<uint32_t> ids;
    for (const ReadCommand& command : ReadAll(stream))
    {
        ids.push_back(command.id);
    }
    // Neither begin call appears, nor the empty vertex end: staging is memory on the calling side
    // until an end call has bytes to send.
    const std::vector<uint32_t> expected = {Cmd_CreateIndexBuffer, Cmd_UpdateIndexBuffer, Cmd_EndWriteIndices,
                                            Cmd_CreateVertexBuffer};
    EXPECT_EQ(ids, expected);
    // The render thread would free these after their delete commands; here nothing ran them.
    current->UnregisterIndexBuffer(indices);
    current->UnregisterVertexBuffer(vertices);
    DeleteGfxThreadRecord(indices);
    DeleteGfxThreadRecord(vertices);
}

TEST_F(ProxyFixture, DestroyRenderSurfaceClearsTheHandleInBothModes)
{
    RenderSurfaceRef queued = resources.CreateRenderColorSurface(serializing, 5, 16, 16, 1, 0, 2, 0, 0);
    // A second copy of the handle, because the destroy call clears the caller's variable and the
    // record is needed for the checks and the final delete.
    RenderSurfaceRef queuedRecord = queued;
    resources.DestroyRenderSurface(serializing, queued);
    EXPECT_EQ(queued, nullptr);
    const std::vector<ReadCommand> commands = ReadAll(stream);
    // The creation comes first and the destruction second, in call order.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].id, uint32_t(Cmd_DestroyRenderSurface));
    EXPECT_EQ(commands[1].firstValue, queuedRecord);
    DeleteGfxThreadRecord(static_cast<ThreadedRenderSurface*>(queuedRecord)); // what the render thread would free

    RenderSurfaceRef now = resources.CreateRenderDepthSurface(direct, 6, 16, 16, 1, 2, 24, 0);
    // Called directly, the record has its device surface as soon as the creation returns.
    ASSERT_NE(static_cast<ThreadedRenderSurface*>(now)->realSurface, nullptr);
    resources.DestroyRenderSurface(direct, now);
    EXPECT_EQ(now, nullptr);
    EXPECT_EQ(current->CountCalls("DestroyRenderSurface"), 1);
}

TEST_F(ProxyFixture, BackBufferRecordsAreSentAsRecordsAndResolvedWhenCalledDirectly)
{
    RenderTargetBinding binding;
    binding.color[0] = resources.GetBackBufferColor();
    binding.depth = resources.GetBackBufferDepth();
    binding.colorCount = 1;
    resources.SetRenderTargets(serializing, binding);
    const std::vector<ReadCommand> commands = ReadAll(stream);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, uint32_t(Cmd_SetRenderTargets));
    // The stream carries the address of the record, not of a device surface.
    EXPECT_EQ(commands[0].firstValue, resources.GetBackBufferColor());

    resources.SetRenderTargets(direct, binding);
    // The device must receive its own surfaces, since it cannot draw to a record.
    EXPECT_EQ(current->GetRenderTargets().color[0], current->GetBackBufferColorSurface());
    EXPECT_EQ(current->GetRenderTargets().depth, current->GetBackBufferDepthSurface());
}

TEST_F(ProxyFixture, DeclarationsAreRequestedOncePerLayout)
{
    VertexChannelLayout layout{};
    ThreadedVertexDeclaration* first = resources.GetVertexDeclaration(serializing, layout);
    EXPECT_EQ(resources.GetVertexDeclaration(serializing, layout), first);
    const std::vector<ReadCommand> commands = ReadAll(stream);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, uint32_t(Cmd_GetVertexDeclaration));
    EXPECT_EQ(commands[0].firstValue, first);

    // A second set of resources, because the first already keeps a record for this layout, one
    // whose declaration was only requested through the stream.
    ThreadedResources directResources(current.Get());
    ThreadedVertexDeclaration* real = directResources.GetVertexDeclaration(direct, layout);
    directResources.GetVertexDeclaration(direct, layout);
    EXPECT_NE(real->realDeclaration, nullptr);
    // The queued request never ran and the repeated direct one found its record, which leaves one
    // creation.
    EXPECT_EQ(current->GetCreatedVertexDeclarationCount(), 1);
}

TEST_F(ProxyFixture, ConstantBuffersAreLimitedToSixteenAndTheCallerArrayIsZeroed)
{
    ThreadedConstantBuffer* buffers[17] = {};
    // Entries past the third are zero; the refused call is the one that passes all 17.
    const uint32_t sizes[17] = {16, 32, 48};
    {
        ScopedReportCapture capture;
        resources.CreateComputeConstantBuffers(serializing, 17, sizes, buffers);
        EXPECT_EQ(capture.GetReports().size(), 1u);
    }
    EXPECT_EQ(buffers[0], nullptr);
    // The whole request is refused with one report, rather than cut down to the first sixteen
    // buffers.
    EXPECT_EQ(stream.GetWrittenTotal(), 0u);

    resources.CreateComputeConstantBuffers(direct, 3, sizes, buffers);
    ASSERT_NE(buffers[2], nullptr);
    EXPECT_EQ(buffers[2]->size, 48);
    resources.DestroyComputeConstantBuffers(direct, 3, buffers);
    EXPECT_EQ(buffers[0], nullptr);
    EXPECT_EQ(buffers[2], nullptr);
}
