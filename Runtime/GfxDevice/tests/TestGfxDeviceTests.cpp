/*
 * Checks the in-memory graphics device that other tests use in place of a real one. It logs calls
 * as text, keeps the state its getters return, and backs textures, buffers and surfaces with plain
 * bytes that a test can read. Further tests cover the scoped helpers that swap in a device,
 * capabilities or a report capture and put the former ones back. Those helpers change global
 * state, so the order in which they are set up and torn down matters.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <vector>

// A device set up as threadable must refuse SetShadersMainThread: it reports an error, binds
// nothing and logs no call. SetShadersThreadable is the way in for that kind.
TEST(TestGfxDevice, ThreadableKindRefusesMainThreadShaders)
{
    TestGfxDevice device;
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNone);
    EXPECT_FALSE(device.IsThreadable());
    ShaderStageBinding stages[kShaderTypeCount];
    // A made-up address that stands for a program. It is passed along as a marker and must not be
    // dereferenced; a non-null program makes its stage active.
    GpuProgram* const program = reinterpret_cast<GpuProgram*>(0x10);
    stages[kShaderVertex].program = program;
    device.SetShadersMainThread(stages);
    EXPECT_TRUE(device.IsShaderActive(kShaderVertex));
    EXPECT_EQ(device.CountCalls("SetShadersMainThread"), 1);

    device.SetDeviceKind(kGfxRendererOpenGLES30, true, false, true);
    EXPECT_TRUE(device.IsThreadable());
    EXPECT_TRUE(device.UsesOpenGLTextureCoords());
    // The stages are swapped before the refused call, so a binding that went through by mistake
    // would show as an inactive vertex stage.
    stages[kShaderVertex].program = nullptr;
    stages[kShaderFragment].program = program;
    ScopedReportCapture capture;
    device.SetShadersMainThread(stages);
    EXPECT_TRUE(capture.HasReport("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead",
                                  kReportError));
    EXPECT_TRUE(device.IsShaderActive(kShaderVertex)); // nothing was bound
    EXPECT_EQ(device.CountCalls("SetShadersMainThread"), 1);
    device.SetShadersThreadable(stages);
    // The same stages now take effect, and the null vertex program clears that stage.
    EXPECT_FALSE(device.IsShaderActive(kShaderVertex));
    EXPECT_TRUE(device.IsShaderActive(kShaderFragment));
}

// Equal descriptions give back the same interned object, so states can be compared by pointer. A
// change in any compared field, here the write mask, gives a new one.
TEST(TestGfxDevice, InternsEqualStateDescriptions)
{
    TestGfxDevice device;
    BlendStateDesc blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    const BlendStateDesc same = blend;
    const InternedBlendState* first = device.CreateBlendState(blend);
    EXPECT_EQ(device.CreateBlendState(same), first);
    blend.renderTargetWriteMask = 7;
    EXPECT_NE(device.CreateBlendState(blend), first);
    EXPECT_EQ(first->sourceState.dstBlend, kBlendOneMinusSrcAlpha);
    EXPECT_EQ(device.CreateDepthState(DepthStateDesc()), device.CreateDepthState(DepthStateDesc()));
    EXPECT_EQ(device.CreateStencilState(StencilStateDesc()), device.CreateStencilState(StencilStateDesc()));
    EXPECT_EQ(device.CreateRasterState(RasterStateDesc()), device.CreateRasterState(RasterStateDesc()));
    // Two blend states plus one each of depth, stencil and raster make 5; the repeated requests
    // add nothing.
    EXPECT_EQ(device.GetInternedStateCount(), 5u);
}

// The log lines hold the call's name and its arguments in order, so these strings must change
// together with the device's formatting.
TEST(TestGfxDevice, RecordsCallsAndKeepsWhatItsGettersAnswer)
{
    TestGfxDevice device;
    const int32_t viewport[4] = {1, 2, 30, 40};
    device.SetViewport(viewport);
    device.SetScissorRect(viewport);
    device.SetSRGBWrite(true);
    device.SetWireframe(true);
    device.SetTexture(kShaderFragment, 3, 3, 55, 2, 0.5f);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 5.0f;
    // One call that leaves two log entries, the matrix and the odd-negative-scale flag, which is
    // why six further calls are not enough to account for the log's length.
    device.SetWorldMatrixAndType(world, kOddNegativeScaleTransform);
    // Taking the log hands it over and empties it, so a test can check one step at a time.
    const std::vector<std::string> log = device.TakeCallLog();
    EXPECT_EQ(log, (std::vector<std::string>{"SetViewport 1 2 30 40", "SetScissorRect 1 2 30 40", "SetSRGBWrite 1",
                                             "SetWireframe 1", "SetTexture 2 3 3 55 2 0.5", "SetWorldMatrix",
                                             "SetOddNegativeScale 1"}));
    EXPECT_TRUE(device.GetCallLog().empty());
    int32_t rect[4] = {};
    device.GetViewport(rect);
    EXPECT_EQ(rect[2], 30);
    // SetScissorRect also switched the scissor on; there is no separate enabling call.
    EXPECT_TRUE(device.IsScissorEnabled());
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());
    EXPECT_TRUE(device.GetSRGBWrite());
    EXPECT_TRUE(device.GetWireframe());
    EXPECT_EQ(device.GetBoundTexture(3).texture, 55);
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 5.0f);
    // No view matrix has been set, so the combined matrix still carries the world translation
    // unchanged.
    EXPECT_EQ(device.GetWorldViewMatrix().Get(0, 3), 5.0f);
    EXPECT_TRUE(device.GetOddNegativeScale());
}

// Follows a texture, a compute buffer, render surfaces and a readback through creation, use and
// removal, checking the stored bytes along the way.
TEST(TestGfxDevice, BacksResourcesWithMemory)
{
    TestGfxDevice device;
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, 2, pixels, 16, 2, 2, 4, 1, 0, 0, 0);
    const uint8_t patch[4] = {99, 98, 97, 96};
    // Replaces the pixel at (1, 1) of the 2x2 image. With 4 bytes a pixel it starts at (1 * 2 + 1)
    // * 4 = 12, so byte 12 becomes 99 and byte 0 keeps its value.
    device.UploadTextureSubData2D(texture, patch, 4, 0, 1, 1, 1, 1, 4, 0);
    const TestTexture* stored = device.FindTexture(texture);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->width, 2);
    EXPECT_EQ(stored->bytes[12], 99);
    EXPECT_EQ(stored->bytes[0], 1);
    device.DeleteTexture(texture);
    EXPECT_EQ(device.FindTexture(texture), nullptr);

    const ComputeBufferID buffer = device.CreateComputeBufferID();
    device.CreateComputeBuffer(buffer, 4, 4, 0);
    const uint32_t values[4] = {1, 2, 3, 4};
    device.SetComputeBufferData(buffer, values, sizeof(values));
    uint32_t read[4] = {};
    device.GetComputeBufferData(buffer, read, sizeof(read));
    EXPECT_EQ(read[3], 4u);

    RenderSurfaceRef color = device.CreateRenderColorSurface(texture, 8, 4, 1, 1, 2, 0, 0);
    RenderSurfaceRef depth = device.CreateRenderDepthSurface(0, 8, 4, 1, 2, 2, 0);
    RenderTargetBinding binding;
    binding.color[0] = color;
    binding.colorCount = 1;
    binding.depth = depth;
    device.SetRenderTargets(binding);
    device.SetRenderTargets(binding); // the same setup changes nothing
    // The second identical call is not counted, so the total stays at 1.
    EXPECT_EQ(device.GetFrameStats().m_Draw.renderTargetChanges, 1);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(device.GetActiveRenderColorSurfaceCount(), 1);
    // The storage is width * height * 4 = 128 bytes. It has to be looked at before the surface is
    // destroyed, because that sets the caller's reference to null.
    EXPECT_EQ(static_cast<TestRenderSurface*>(color)->bytes.size(), 8u * 4u * 4u);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
    // Destroying a surface that is still bound also takes it out of the device's active targets.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), nullptr);

    std::vector<uint8_t> image(3 * 2 * 4, 0);
    // Three pixels by two rows, with 12 bytes a row and 4 bytes a pixel.
    GfxReadbackImage target{image.data(), 3, 2, 12, 4};
    device.SetReadbackColor(10, 20, 30, 40);
    EXPECT_TRUE(device.ReadbackImage(0, 0, 3, 2, target));
    // Byte 20 is the first byte of the last pixel: 12 for the first row plus 2 * 4. The chosen
    // colour therefore reached the whole image, up to byte 23.
    EXPECT_EQ(image[20], 10);
    EXPECT_EQ(image[23], 40);
    // Lets a test play through a failing readback.
    device.SetReadbackAnswer(false);
    EXPECT_FALSE(device.ReadbackImage(0, 0, 3, 2, target));
}

// The limit is inclusive: 4 * 4 = 16 bytes get storage at creation, while 5 * 4 = 20 do not. The
// larger buffer can still be found, so empty bytes do not mean an unknown id.
TEST(TestGfxDevice, ComputeBuffersPastTheKeptSizeStayEmptyUntilDataIsSet)
{
    TestGfxDevice device;
    device.SetKeptComputeBufferBytes(16);
    const ComputeBufferID kept = device.CreateComputeBufferID();
    const ComputeBufferID large = device.CreateComputeBufferID();
    device.CreateComputeBuffer(kept, 4, 4, 0);
    device.CreateComputeBuffer(large, 5, 4, 0);
    ASSERT_NE(device.FindComputeBuffer(kept), nullptr);
    ASSERT_NE(device.FindComputeBuffer(large), nullptr);
    EXPECT_EQ(device.FindComputeBuffer(kept)->size(), 16u);
    EXPECT_TRUE(device.FindComputeBuffer(large)->empty());

    const uint32_t values[5] = {1, 2, 3, 4, 5};
    // Setting data gives the buffer its storage regardless of the limit, so all five values can be
    // read back.
    device.SetComputeBufferData(large, values, sizeof(values));
    uint32_t read[5] = {};
    device.GetComputeBufferData(large, read, sizeof(read));
    EXPECT_EQ(read[4], 5u);
}

// Follows the order the dynamic buffer needs: get a chunk, fill it, release it with the counts
// really used, then draw it.
TEST(TestGfxDevice, DynamicBufferRecordsEachChunkDrawn)
{
    TestGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    EXPECT_EQ(&device.GetDynamicVBO(), &vbo);
    void* vertices = nullptr;
    void* indices = nullptr;
    // A request for no vertices is refused, so callers must check the result before writing
    // through the pointers.
    EXPECT_FALSE(vbo.GetChunk(12, 0, 3, kPrimitiveTriangles, &vertices, &indices));
    ASSERT_TRUE(vbo.GetChunk(4, 3, 3, kPrimitiveTriangles, &vertices, &indices));
    // With a stride of 4 this is the first byte of the second vertex.
    static_cast<uint8_t*>(vertices)[4] = 9;
    static_cast<uint16_t*>(indices)[2] = 2;
    // Fewer vertices are released than were asked for, 2 instead of 3, so the recorded chunk holds
    // 2 * 4 = 8 vertex bytes.
    vbo.ReleaseChunk(2, 3);
    vbo.DrawChunk(ShaderChannelBindings(), nullptr);
    ASSERT_EQ(device.GetDrawnChunks().size(), 1u);
    const TestDynamicChunk& chunk = device.GetDrawnChunks()[0];
    EXPECT_EQ(chunk.vertexCount, 2u);
    EXPECT_EQ(chunk.vertices.size(), 8u);
    EXPECT_EQ(chunk.vertices[4], 9);
    // The two indices that were not written read as 0, so a fresh chunk's index memory starts
    // zeroed.
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 0, 2}));
    EXPECT_EQ(device.CountCalls("DrawChunk"), 1);
}

// The device can be made to look lost, and whether recovery succeeds is set by the test; without a
// setting the answer is false.
TEST(TestGfxDevice, FramesPresentsAndInvalidState)
{
    TestGfxDevice device;
    EXPECT_TRUE(device.IsValidState());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    device.PresentFrameWithRect(nullptr);
    EXPECT_EQ(device.GetPresentCount(), 1);
    device.SetValidState(false);
    EXPECT_FALSE(device.IsValidState());
    EXPECT_FALSE(device.HandleInvalidState());
    device.SetHandleInvalidStateAnswer(true);
    EXPECT_TRUE(device.HandleInvalidState());
    // Without the log the presents are still counted.
    device.ClearCallLog();
    device.SetCallLogging(false);
    device.PresentFrame();
    EXPECT_TRUE(device.GetCallLog().empty());
    EXPECT_EQ(device.GetPresentCount(), 2);
}

TEST(TestGfxDevice, ScopedHelpersRestoreWhatTheyChanged)
{
    // The value is kept for comparison, since the capabilities are global and other tests read
    // them.
    const int32_t before = GetGraphicsCaps().maxTextureSize;
    {
        ScopedGfxDeviceCaps caps;
        EXPECT_EQ(GetGraphicsCaps().maxTextureSize, 4096);
        // Get gives access to the live capabilities, so even a change made this way has to be
        // undone when the scope ends.
        caps.Get().maxTextureSize = 7;
    }
    EXPECT_EQ(GetGraphicsCaps().maxTextureSize, before);

    TestGfxDevice outer;
    // Gives the inner scope a device to restore, which shows that it puts back the previous one
    // and does not just clear the pointer.
    SetGfxDevice(&outer);
    {
        ScopedCurrentTestDevice current;
        EXPECT_EQ(&GetGfxDevice(), &current.Get());
        EXPECT_EQ(&GetRealGfxDevice(), &current.Get());
    }
    EXPECT_EQ(&GetGfxDevice(), &outer);
    EXPECT_EQ(&GetRealGfxDevice(), &outer);
    // The device is a local object, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);

    // Captures nest: a report goes to the innermost one, and the outer one resumes when that ends.
    // HasReport without a mode accepts any mode.
    ScopedReportCapture outerCapture;
    {
        ScopedReportCapture inner;
        WarningString("inner warning");
        EXPECT_TRUE(inner.HasReport("inner warning", kReportWarning));
        EXPECT_FALSE(inner.HasReport("inner warning", kReportError));
    }
    ErrorString("outer error");
    EXPECT_TRUE(outerCapture.HasReport("outer error"));
    EXPECT_FALSE(outerCapture.HasReport("inner warning"));
    EXPECT_FALSE(outerCapture.GetConsoleLines().empty());
}

// While the step lives, the normal start-up path creates a recording device in place of a real
// one; its end restores the interface choice and capabilities and removes the way to create a
// device.
TEST(TestGfxDevice, RecordingStepMakesGraphicsStartUpCreateItUntilTheStepGoes)
{
    const int32_t maxTextureSize = GetGraphicsCaps().maxTextureSize;
    {
        TestSetup::RecordingGfxDevice step;
        EXPECT_EQ(GetGraphicsInterfaceChoice(), 3);
        EXPECT_EQ(GetGraphicsCaps().maxTextureSize, 4096);
        ASSERT_TRUE(InitializeGfxDevice());
        // The cast gives null for a device of another type, so it proves which class the start-up
        // made.
        TestGfxDevice* device = dynamic_cast<TestGfxDevice*>(&GetGfxDevice());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES30);
        EXPECT_TRUE(device->IsThreadable());
        // The device is destroyed while the step that supplied it is still alive.
        DestroyGfxDevice();
    }
    EXPECT_EQ(GetGraphicsInterfaceChoice(), 0);
    EXPECT_EQ(GetGraphicsCaps().maxTextureSize, maxTextureSize);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererOpenGLES30), nullptr);
}
