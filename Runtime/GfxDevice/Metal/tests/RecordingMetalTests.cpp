/*
 * Checks the recording Metal layer on its own, by reading texels and records back after encoding.
 * The texture tests never commit their command buffer, so they depend on clears, resolves, mip
 * generation and copies taking effect during encoding. The completion test is the one that
 * commits, because handlers run only after that. Each test releases the objects it made, and the
 * fixture then drains completions before it releases the queue and device.
 */
#include "Platform/Metal/RecordingMetal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace MetalApi;
using namespace RecordingMetal;

namespace
{
struct LayerFixture : ::testing::Test
{
    RecordingDevice* device = new RecordingDevice;
    CommandQueue* queue = device->NewCommandQueue();

    ~LayerFixture() override
    {
        // Handlers run on another thread, so outstanding completions are drained while the queue
        // and device still exist.
        device->DrainCompletions();
        queue->Release();
        device->Release();
    }

    RecordingTexture* MakeTexture(PixelFormat format, uint32_t width, uint32_t height, uint32_t samples = 1,
                                  uint32_t levels = 1)
    {
        TextureDescriptor desc;
        desc.pixelFormat = format;
        desc.width = width;
        desc.height = height;
        desc.sampleCount = samples;
        desc.mipmapLevelCount = levels;
        // The texture type has to follow the sample count: 4 samples give a 2D multisample
        // texture, 1 gives a plain 2D one.
        desc.textureType = samples > 1 ? kTextureType2DMultisample : kTextureType2D;
        return static_cast<RecordingTexture*>(device->NewTextureWithDescriptor(desc));
    }
};

TEST_F(LayerFixture, ClearLoadActionsFillAttachmentsInTheirPixelFormat)
{
    RecordingTexture* color = MakeTexture(kPixelFormatBGRA8Unorm, 4, 2);
    RecordingTexture* depth = MakeTexture(kPixelFormatDepth32Float, 4, 2);
    CommandBuffer* buffer = queue->MakeCommandBuffer();
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    pass.colorAttachments[0].loadAction = kLoadActionClear;
    pass.colorAttachments[0].clearColor[0] = 1.0;
    pass.colorAttachments[0].clearColor[1] = 0.0;
    pass.colorAttachments[0].clearColor[2] = 0.5;
    pass.colorAttachments[0].clearColor[3] = 1.0;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = kLoadActionClear;
    pass.depthAttachment.clearDepth = 0.25;
    RenderCommandEncoder* encoder = buffer->RenderCommandEncoderWithDescriptor(pass);
    encoder->EndEncoding();
    encoder->Release();

    uint8_t pixel[4];
    // Texel (3, 1) is the far corner of the 4 by 2 textures, so a clear that stopped short would
    // show here.
    Region region{{3, 1, 0}, {1, 1, 1}};
    color->GetBytes(pixel, 4, region, 0);
    // BGRA order puts the clear colour's third component first: 0.5 * 255 = 127.5, stored as 128.
    // Red, 1.0, lands in byte 2 as 255.
    EXPECT_EQ(pixel[0], 128); // blue first
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 255);
    float stored = 0;
    depth->GetBytes(&stored, 4, region, 0);
    EXPECT_FLOAT_EQ(stored, 0.25f);
    ASSERT_EQ(device->GetRenderPasses().size(), 1u);
    EXPECT_TRUE(device->GetRenderPasses()[0].ended);

    // A region outside the texture copies nothing.
    uint8_t untouched[4] = {7, 7, 7, 7};
    // Columns run from 0 to 3, so x = 4 is the first one outside.
    color->GetBytes(untouched, 4, Region{{4, 0, 0}, {1, 1, 1}}, 0);
    EXPECT_EQ(untouched[0], 7);
    buffer->Release();
    color->Release();
    depth->Release();
}

TEST_F(LayerFixture, MultisampleResolveAveragesTheSamplesAtEndEncoding)
{
    RecordingTexture* msaa = MakeTexture(kPixelFormatRGBA8Unorm, 2, 2, 4);
    RecordingTexture* resolve = MakeTexture(kPixelFormatRGBA8Unorm, 2, 2);
    // Red is 1, 0, 1, 0 and green 0, 0, 1, 1 over the four samples, so both average to 0.5 while
    // alpha stays 1.
    const float samples[4][4] = {{1, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    for (uint32_t s = 0; s < 4; ++s)
    {
        msaa->WriteTexel(0, 0, 1, 0, s, samples[s]);
    }
    CommandBuffer* buffer = queue->MakeCommandBuffer();
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = msaa;
    // Loading keeps the samples written by hand above; a clear would overwrite them before the
    // resolve.
    pass.colorAttachments[0].loadAction = kLoadActionLoad;
    pass.colorAttachments[0].storeAction = kStoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolve;
    RenderCommandEncoder* encoder = buffer->RenderCommandEncoderWithDescriptor(pass);
    float before[4];
    resolve->ReadTexel(0, 0, 1, 0, 0, before);
    EXPECT_EQ(before[0], 0.0f) << "the resolve happens at the end of the pass";
    encoder->EndEncoding();
    float value[4];
    resolve->ReadTexel(0, 0, 1, 0, 0, value);
    // Eight bits cannot hold 0.5 exactly (127/255 and 128/255 lie on either side), hence the
    // tolerance of one step.
    EXPECT_NEAR(value[0], 0.5f, 1.0f / 255);
    EXPECT_NEAR(value[1], 0.5f, 1.0f / 255);
    EXPECT_NEAR(value[3], 1.0f, 1.0f / 255);
    encoder->Release();
    buffer->Release();
    msaa->Release();
    resolve->Release();
}

TEST_F(LayerFixture, MipGenerationBoxFiltersEachLevelAndCopiesNeedEqualFormats)
{
    RecordingTexture* texture = MakeTexture(kPixelFormatRGBA16Float, 2, 2, 1, 2);
    // The single texel of level 1 averages all four: red, green and blue each have two ones,
    // giving 2/4 = 0.5, and alpha has one, giving 0.25. Half floats hold these values exactly.
    const float texels[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Index i walks the rows: i = 3 writes column 1, row 1, the texel that is copied later.
        texture->WriteTexel(0, 0, i % 2, i / 2, 0, texels[i]);
    }
    CommandBuffer* buffer = queue->MakeCommandBuffer();
    BlitCommandEncoder* blit = buffer->BlitCommandEncoderMake();
    blit->GenerateMipmapsForTexture(texture);

    float mip[4];
    // Read before EndEncoding, so the mip level must be filled by the generate call itself.
    texture->ReadTexel(1, 0, 0, 0, 0, mip);
    EXPECT_FLOAT_EQ(mip[0], 0.5f);
    EXPECT_FLOAT_EQ(mip[1], 0.5f);
    EXPECT_FLOAT_EQ(mip[2], 0.5f);
    EXPECT_FLOAT_EQ(mip[3], 0.25f);

    RecordingTexture* same = MakeTexture(kPixelFormatRGBA16Float, 2, 2);
    RecordingTexture* other = MakeTexture(kPixelFormatRGBA8Unorm, 2, 2);
    blit->CopyFromTexture(texture, 0, 0, Origin{1, 1, 0}, Size{1, 1, 1}, same, 0, 0, Origin{0, 0, 0});
    // The formats differ, so this copy must leave the destination at zero.
    blit->CopyFromTexture(texture, 0, 0, Origin{1, 1, 0}, Size{1, 1, 1}, other, 0, 0, Origin{0, 0, 0});
    // A region past the source is refused.
    blit->CopyFromTexture(texture, 0, 0, Origin{1, 1, 0}, Size{2, 1, 1}, same, 0, 0, Origin{0, 0, 0});
    blit->EndEncoding();
    float copied[4];
    same->ReadTexel(0, 0, 0, 0, 0, copied);
    // Of the four source texels only (1, 1) has alpha 1, so this also proves that the source
    // origin was honoured.
    EXPECT_FLOAT_EQ(copied[3], 1.0f);
    other->ReadTexel(0, 0, 0, 0, 0, copied);
    EXPECT_FLOAT_EQ(copied[0], 0.0f);
    // Four blit calls leave two records. The count matters for the oversized copy: its first texel
    // would write the same value to (0, 0), so the texel check above could not reveal it.
    EXPECT_EQ(device->GetBlits().size(), 2u);
    blit->Release();
    buffer->Release();
    texture->Release();
    same->Release();
    other->Release();
}

TEST_F(LayerFixture, CompletionHandlersRunOnTheLayersThreadAfterCommit)
{
    CommandBuffer* buffer = queue->MakeCommandBuffer();
    // Atomic because the handler runs on another thread. The thread id is stored before the
    // increment, so once this thread reads 1 the id is visible too.
    std::atomic<int> calls{0};
    std::thread::id handlerThread;
    buffer->AddCompletedHandler(
        [&](CommandBuffer*)
        {
            handlerThread = std::this_thread::get_id();
            ++calls;
        });
    buffer->WaitUntilCompleted(); // not committed: returns at once
    EXPECT_EQ(calls.load(), 0);
    buffer->Commit();
    // The second commit must not run the handler again; the count below stays at 1.
    buffer->Commit();
    // The handler captures locals by reference, so it has to finish before they leave scope.
    buffer->WaitUntilCompleted();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    buffer->Release();
}

// Needs no device, so it uses no fixture. Unknown and null names both answer false, and a removed
// class then answers like an unknown one.
TEST(RecordingBundle, AnswersTheDescriptorClassesUntilOneIsRemoved)
{
    RecordingBundle bundle;
    EXPECT_TRUE(bundle.HasClassNamed("MTLVertexDescriptor"));
    EXPECT_TRUE(bundle.HasClassNamed("MTLTextureDescriptor"));
    EXPECT_FALSE(bundle.HasClassNamed("MTLNothing"));
    EXPECT_FALSE(bundle.HasClassNamed(nullptr));
    bundle.RemoveClass("MTLVertexDescriptor");
    EXPECT_FALSE(bundle.HasClassNamed("MTLVertexDescriptor"));
}
} // namespace
