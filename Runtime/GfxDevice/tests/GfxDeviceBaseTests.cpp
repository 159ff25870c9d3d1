/*
 * Checks what the graphics device base keeps and computes itself: builtin shader values,
 * projection changes, shared buffers, asynchronous vertex writes, statistics and plugin callbacks.
 * A test device stands in for real hardware, logging operations and holding buffer contents as
 * plain bytes. Several tests keep a reference to the builtin values or to buffer bytes, so later
 * device calls show through it. Job queue, graphics caps, reload steps and plugin callbacks live
 * outside the device, so a test that changes them puts them back before it ends.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Fills the matrix with sixteen different multiples of 0.25. A misplaced element therefore shows
// up, and since floats hold these values and their halves exactly, results can be compared without
// a tolerance.
Matrix4x4f SomeProjection()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
    {
        m.m_Data[i] = float(i + 1) * 0.25f;
    }
    return m;
}

// The cast relies on the buffer coming from a TestGfxDevice. The reference follows later writes
// and is dead once the buffer is deleted.
const std::vector<uint8_t>& BytesOf(VertexBuffer* buffer)
{
    return static_cast<TestVertexBuffer*>(buffer)->bytes;
}
} // namespace

TEST(GfxDeviceBase, BuiltinValuesStartWithLightPositionsAtOne)
{
    TestGfxDevice device;
    const BuiltinShaderValues& values = device.GetBuiltinValues();
    // Slots 7 and 16 are the neighbours of the light positions in 8 to 15; checking them catches a
    // fill that runs one too far at either end.
    EXPECT_EQ(values.vectors[7], Vector4f());
    for (int i = 8; i < 16; ++i)
    {
        EXPECT_EQ(values.vectors[i], Vector4f(1, 1, 1, 1)) << i;
    }
    EXPECT_EQ(values.vectors[16], Vector4f());
    EXPECT_EQ(values.vectors[179], Vector4f());
    EXPECT_EQ(values.textures[0].m_TextureID, 0);
    EXPECT_EQ(values.textures[23].m_AssignedDimension, 5);
    EXPECT_EQ(values.textures[23].m_Scale[0], 1.0f);
    // -1 stands for "not set" in the cull mode, the cube face and the matrix location, because 0
    // could be a real value.
    EXPECT_EQ(device.GetForcedCullMode(), -1);
    EXPECT_EQ(device.GetActiveCubeFace(), -1);
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetBuiltinMatrixParams(kShaderVertex)->slots[6].location, -1);
}

TEST(GfxDeviceBase, StateSettersWriteTheBuiltinValues)
{
    struct LodCase
    {
        float fade;
        Vector4f expected;
    };

    // The second component tops out at 0.9375, which is 15/16: both 1.0 and 0.99 end there, while
    // 0.5 and 0 come through unchanged.
    const LodCase lods[] = {
        {1.0f, {1.0f, 0.9375f, 0, 0}},
        {0.5f, {0.5f, 0.5f, 0, 0}},
        {0.99f, {0.99f, 0.9375f, 0, 0}},
        {0.0f, {0.0f, 0.0f, 0, 0}},
    };
    TestGfxDevice device;
    for (const LodCase& c : lods)
    {
        SCOPED_TRACE(c.fade);
        device.SetLODFade(c.fade);
        EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorLODFade], c.expected);
    }

    // A spot light of angle 0 is not a spot; a spot light gets the cosine attenuation.
    GfxLight light;
    light.type = kLightSpot;
    light.range = 3.0f;
    light.quadAtten = 25.0f;
    light.spotAngle = 0.0f;
    light.spotDirection = Vector4f(0, 1, 0, 0);
    device.SetLight(2, light);
    // A reference, so the SetLight calls further down are seen through it without fetching the
    // values again.
    const BuiltinShaderValues& values = device.GetBuiltinValues();
    EXPECT_EQ(values.vectors[kBuiltinVectorSpotDirection0 + 2], Vector4f(0, 0, 1, 0));
    // With angle 0 the cosine terms stay at the neutral -1 and 1. The third component is
    // quadAtten, and the fourth is the range squared, 3 * 3 = 9.
    EXPECT_EQ(values.vectors[kBuiltinVectorLightAtten0 + 2], Vector4f(-1, 1, 25, 9));
    light.spotAngle = 90.0f;
    device.SetLight(3, light);
    // A real spot stores its direction negated, so (0, 1, 0) becomes (0, -1, 0).
    EXPECT_EQ(values.vectors[kBuiltinVectorSpotDirection0 + 3], Vector4f(0, -1, 0, 0));
    // Half of 90 degrees gives cos 45 = 0.7071 in x. y is 1 / (cos 22.5 - cos 45) = 1 / 0.2168,
    // about 4.61, and the division magnifies rounding, hence the wider tolerance.
    EXPECT_NEAR(values.vectors[kBuiltinVectorLightAtten0 + 3].x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(values.vectors[kBuiltinVectorLightAtten0 + 3].y, 1.0f / (0.9238795f - 0.70710677f), 1e-3f);
    // A directional light points back along its direction in view space; others keep w = 1.
    light.type = kLightDirectional;
    light.position = Vector4f(0, 0, 1, 0);
    device.SetLight(4, light);
    // No view matrix is set in this test, so the stored position differs from the input by its
    // sign alone.
    EXPECT_EQ(values.vectors[kBuiltinVectorLightPosition0 + 4], Vector4f(0, 0, -1, 0));
    light.type = kLightPoint;
    light.position = Vector4f(1, 2, 3, 1);
    device.SetLight(5, light);
    EXPECT_EQ(values.vectors[kBuiltinVectorLightPosition0 + 5], Vector4f(1, 2, 3, 1));
    EXPECT_EQ(device.GetLightType(5), kLightPoint);

    const float scaleOffset[4] = {2, 3, 0.25f, 0.5f};
    device.SetLightmapScaleOffset(scaleOffset);
    EXPECT_EQ(values.vectors[kBuiltinVectorLightmapST], Vector4f(2, 3, 0.25f, 0.5f));
    // The same four numbers also go into a matrix: scale 2 and 3 on the diagonal, offset 0.25 and
    // 0.5 in the last column. The z diagonal stays 1.
    const Matrix4x4f& lightmap = values.matrices[kBuiltinMatrixLightmap];
    EXPECT_EQ(lightmap.Get(0, 0), 2);
    EXPECT_EQ(lightmap.Get(1, 1), 3);
    EXPECT_EQ(lightmap.Get(0, 3), 0.25f);
    EXPECT_EQ(lightmap.Get(1, 3), 0.5f);
    EXPECT_EQ(lightmap.Get(2, 2), 1);
}

TEST(GfxDeviceBase, InvertProjectionFlipsOnceAndRestores)
{
    TestGfxDevice device;
    Matrix4x4f& projection = device.GetBuiltinValues().matrices[kBuiltinMatrixProjection];
    projection = SomeProjection();
    const Matrix4x4f original = projection;
    device.SetInvertProjectionMatrix(true);
    // The repeated call must change nothing; a second negation would bring back the original signs
    // while the device still counted as inverted.
    device.SetInvertProjectionMatrix(true);
    EXPECT_EQ(projection.Get(1, 1), -original.Get(1, 1));
    EXPECT_EQ(projection.Get(1, 3), -original.Get(1, 3));
    // Element (1, 0) keeps its sign here, unlike in CalculateDeviceProjectionMatrix, which negates
    // the whole of row 1.
    EXPECT_EQ(projection.Get(1, 0), original.Get(1, 0));
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    // Negating a float twice restores its exact bits, so the matrix can be compared as raw memory.
    EXPECT_EQ(std::memcmp(&projection, &original, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x, 1.0f);
}

TEST(GfxDeviceBase, DeviceProjectionKeepsOpenGLAndRemapsDepthOtherwise)
{
    TestGfxDevice device;
    const Matrix4x4f original = SomeProjection();
    Matrix4x4f kept = original;
    // With the first flag true the matrix is left alone, even though the second flag asks for the
    // change that negates row 1 below.
    device.CalculateDeviceProjectionMatrix(kept, true, true);
    EXPECT_EQ(std::memcmp(&kept, &original, sizeof(Matrix4x4f)), 0);

    Matrix4x4f remapped = original;
    device.CalculateDeviceProjectionMatrix(remapped, false, true);
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(remapped.Get(1, column), -original.Get(1, column));
        // Row 2 becomes half of row 2 plus half of row 3, so z turns into (z + w) / 2. Depth from
        // -w to w is thereby mapped to 0 to w: z = -w gives 0 and z = w gives w.
        EXPECT_EQ(remapped.Get(2, column), 0.5f * original.Get(2, column) + 0.5f * original.Get(3, column));
        EXPECT_EQ(remapped.Get(0, column), original.Get(0, column));
    }
}

TEST(GfxDeviceBase, InvalidateStateForgetsFogAndCullCaches)
{
    TestGfxDevice device;
    // The values set here differ from the ones expected after InvalidateState, so the checks
    // cannot pass merely because nothing was touched.
    device.SetForcedCullMode(kCullFront);
    device.SetFrontFaceFlip(true);
    device.ImmediateColor(0, 0, 0, 0);
    device.ImmediateNormal(1, 2, 3);
    device.InvalidateState();
    EXPECT_EQ(device.GetForcedCullMode(), -1);
    EXPECT_FALSE(device.GetFrontFaceFlip());
    EXPECT_EQ(device.GetFogCache().mode, -1);
    EXPECT_EQ(device.GetFogCache().density, -1.0f);
    EXPECT_EQ(device.GetFogCache().color, Vector4f(-1, -1, -1, -1));
    EXPECT_EQ(device.GetImmediateMode()->current.normal, Vector3f());
    EXPECT_EQ(device.GetImmediateMode()->current.color, Vector4f(1, 1, 1, 1));
    device.ClearCallLog();
    device.BeginPluginRendering();
    device.EndPluginRendering();
    // One invalidation comes from BeginPluginRendering and one from EndPluginRendering, so cached
    // state is not relied on across the plugin's own rendering.
    EXPECT_EQ(device.CountCalls("InvalidateState"), 2);
}

TEST(GfxDeviceBase, CustomIndexBufferGrowsToPowersOfTwoAndIsReused)
{
    TestGfxDevice device;
    const std::vector<uint16_t> indices(600, 7);
    ShaderChannelBindings bindings;
    device.DrawCustomIndexed(indices.data(), 3, nullptr, 0, 0, 3, nullptr, bindings);
    IndexBuffer* buffer = device.GetCustomIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    // 3 indices * 2 bytes = 6, rounded up to 8. The 600 indices below need 1200 bytes, which gives
    // 2048.
    EXPECT_EQ(buffer->GetBufferSize(), 8u);
    EXPECT_EQ(device.GetFrameStats().m_Draw.drawCalls, 1);
    device.DrawCustomIndexed(indices.data(), 600, nullptr, 0, 0, 8, nullptr, bindings);
    // The buffer pointer fetched before the larger draw is still the one in use: the buffer is
    // resized, not replaced.
    EXPECT_EQ(buffer->GetBufferSize(), 2048u);
    // Index 599 starts at byte 1198, so this is the low byte of the last index on a little-endian
    // machine and shows that the whole list was copied.
    EXPECT_EQ(static_cast<TestIndexBuffer*>(buffer)->bytes[1198], 7);
    device.ClearCallLog();
    device.DrawCustomIndexed(indices.data(), 3, nullptr, 0, 2, 5, nullptr, bindings);
    // 6 bytes fit in the 2048 already there, so the buffer is neither resized nor created again.
    EXPECT_EQ(device.CountCalls("UpdateIndexBuffer"), 0);
    EXPECT_EQ(device.CountCalls("CreateIndexBuffer"), 0);
    const std::vector<std::string> log = device.GetCallLog();
    ASSERT_FALSE(log.empty());
    // No streams, topology 0, first index byte 0, 3 indices, base vertex 0, first vertex 2, 5
    // vertices. The last two are passed through from the call.
    EXPECT_EQ(log.back(), "DrawBuffers 0 0 0 3 0 2 5");
}

TEST(GfxDeviceBase, CustomIndexBufferFailuresDrawNothing)
{
    const uint16_t indices[3] = {0, 1, 2};
    ShaderChannelBindings bindings;
    {
        TestGfxDevice device;
        // The buffer object can be created but does not reach the requested size. The draw must
        // then be dropped, and the message names the rounded size 8, not the 6 bytes needed.
        device.SetBuffersGrow(false);
        ScopedReportCapture capture;
        device.DrawCustomIndexed(indices, 3, nullptr, 0, 0, 3, nullptr, bindings);
        EXPECT_TRUE(capture.HasReport("Could not create custom index buffer of size 8", kReportError));
        EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
    }
    {
        // No buffer at all: nothing drawn and nothing said.
        TestGfxDevice device;
        device.SetCanCreateBuffers(false);
        ScopedReportCapture capture;
        device.DrawCustomIndexed(indices, 3, nullptr, 0, 0, 3, nullptr, bindings);
        EXPECT_TRUE(capture.GetReports().empty());
        EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
    }
}

TEST(GfxDeviceBase, DefaultVertexStreamsHoldTheirFillPattern)
{
    TestGfxDevice device;
    // The second argument is the highest vertex index, not a count: 3 needs 4 entries of 8 bytes.
    const VertexStreamSource normals = device.GetDefaultVertexStream(1, 3);
    ASSERT_NE(normals.buffer, nullptr);
    EXPECT_EQ(normals.stride, 8u);
    const std::vector<uint8_t> expected = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};
    const std::vector<uint8_t>& bytes = BytesOf(normals.buffer);
    ASSERT_EQ(bytes.size(), 4u * 8u);
    for (int entry = 0; entry < 4; ++entry)
    {
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + entry * 8)) << entry;
    }
    // Highest index 0 still needs one entry. The other first argument selects a different fill
    // pattern and a separate buffer.
    const VertexStreamSource other = device.GetDefaultVertexStream(0, 0);
    const std::vector<uint8_t>& otherBytes = BytesOf(other.buffer);
    ASSERT_EQ(otherBytes.size(), 8u);
    EXPECT_EQ(otherBytes, (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Big enough already: no upload.
    device.ClearCallLog();
    // Highest index 2 needs 3 entries and the buffer holds 4, so the same buffer comes back.
    EXPECT_EQ(device.GetDefaultVertexStream(1, 2).buffer, normals.buffer);
    EXPECT_EQ(device.CountCalls("UpdateVertexBuffer"), 0);
    // One buffer for each of the two patterns, however often a stream was requested.
    // ReleaseDeviceBuffers frees both along with the immediate mode data, so the byte references
    // above must not be used after it.
    EXPECT_EQ(device.GetLiveVertexBufferCount(), 2);
    device.ReleaseDeviceBuffers();
    EXPECT_EQ(device.GetLiveVertexBufferCount(), 0);
    EXPECT_EQ(device.GetImmediateMode(), nullptr);
}

TEST(GfxDeviceBase, AsyncVertexWritesFillThroughJobsAndFinishOnce)
{
    // The queue is shared by the process. It is created here if there is none, and then destroyed
    // at the end, but a queue that someone else made is left running.
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
    {
        CreateJobQueue(2);
    }
    {
        // The device lives in an inner scope so that it is gone before the job queue is destroyed.
        TestGfxDevice device;
        VertexBuffer* buffer = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(buffer, 0, 0, 64, nullptr, 0);
        const uint32_t first = device.GetVertexWriteHandles().Allocate();
        const uint32_t second = device.GetVertexWriteHandles().Allocate();
        // The requests point at these slots and the jobs read them, so they must stay alive until
        // the writes have been ended.
        void* slots[2] = {};
        VertexWriteRequest requests[2];
        requests[0] = VertexWriteRequest{first, &slots[0], buffer, 0, 16};
        requests[1] = VertexWriteRequest{second, &slots[1], buffer, 100, 16}; // out of range: no mapping
        device.ClearCallLog();
        // The job is handed the address of its slot, not the mapped memory, so it dereferences
        // once and must allow for null when the mapping failed. The second request does fail: 100
        // + 16 lies beyond the 64-byte buffer.
        device.BeginAsyncVertexWrites(
            [](void* data)
            {
                void* mapped = *static_cast<void**>(data);
                if (mapped != nullptr)
                {
                    std::memset(mapped, 0xAB, 16);
                }
            },
            requests, 2);
        EXPECT_EQ(slots[1], nullptr);
        // Ending the write waits for its job and then unmaps, so the bytes may be read from here
        // on. Byte 15 is the last one filled; byte 16 lies outside the request.
        device.EndAsyncVertexWrite(first);
        EXPECT_EQ(BytesOf(buffer)[15], 0xAB);
        EXPECT_EQ(BytesOf(buffer)[16], 0);
        EXPECT_EQ(device.CountCalls("EndWriteVertices"), 1);
        // Already finished: nothing more happens.
        device.EndAsyncVertexWrite(first);
        EXPECT_EQ(device.CountCalls("EndWriteVertices"), 1);
        // The unmapped write has nothing to unmap.
        device.EndAllAsyncVertexWrites();
        EXPECT_EQ(device.CountCalls("EndWriteVertices"), 1);
        // The handle is given back even though its write had no mapping, so failed requests do not
        // use up handles.
        EXPECT_FALSE(device.GetVertexWriteHandles().IsValid(second));
        device.DeleteVertexBuffer(buffer);
    }
    if (ownQueue)
    {
        DestroyJobQueue();
    }
}

TEST(GfxDeviceBase, ScreenAndBatchStatistics)
{
    struct ScreenCase
    {
        int32_t params[6];
        int32_t expected;
    };

    // 1024 * 768 pixels * (4 + 4 + 4) bytes = 9437184. With 4 samples a pixel takes 4 * (4 + 4) +
    // 4 = 36 bytes, as one surface is not multisampled. The last case would come to 16384 * 16384
    // * 68, about 18 billion, and is capped at the largest int32_t.
    const ScreenCase cases[] = {
        {{1024, 768, 4, 4, 4, 0}, 9437184},
        {{1024, 768, 4, 4, 4, 4}, 28311552},
        // 64-bit arithmetic saturates instead of wrapping.
        {{16384, 16384, 4, 4, 4, 8}, 2147483647},
    };
    for (const ScreenCase& c : cases)
    {
        GfxDeviceStats stats;
        EXPECT_EQ(stats.m_ScreenBytes, 49152);
        stats.SetScreenParams(c.params[0], c.params[1], c.params[2], c.params[3], c.params[4], c.params[5]);
        EXPECT_EQ(stats.m_ScreenBytes, c.expected) << c.params[0] << " " << c.params[5];
    }
    GfxDeviceStats stats;
    stats.SetScreenParams(100, 100, 2, 4, 4, 0);
    // A negative size means "keep the previous value", so the back buffer stays at 2 bytes a pixel
    // and the total uses 4 + 2 + 4.
    stats.SetScreenParams(100, 100, -1, 4, 4, 0);
    EXPECT_EQ(stats.m_BackBufferBPP, 2);
    EXPECT_EQ(stats.m_ScreenBytes, 100 * 100 * (4 + 2 + 4));

    TestGfxDevice device;
    // The third argument counts objects: two calls with 2 make 4 objects but just 2 batches.
    device.AddStaticBatchStats(10, 20, 2);
    device.AddStaticBatchStats(10, 20, 2);
    const GfxDeviceStats::BatchStats& batched = device.GetFrameStats().m_Static;
    EXPECT_EQ(batched.batches, 2);
    EXPECT_EQ(batched.objects, 4);
    EXPECT_EQ(batched.primitives, 20);
    EXPECT_EQ(batched.vertices, 40);
    device.AddDynamicBatchStats(3, 4, 1);
    device.IncrementSetPassCount();
    device.GetFrameStats().AddRenderTextureBytes(4096);
    // Returns the saved copy itself, which is why it can be checked before the frame statistics
    // are reset.
    GfxDeviceStats& saved = device.SaveStats();
    EXPECT_EQ(saved.m_Static.batches, 2);
    EXPECT_EQ(saved.m_RenderTextureBytes, 0); // render texture bytes are not copied
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().m_Static.batches, 0);
    EXPECT_EQ(device.GetFrameStats().m_Dynamic.objects, 0);
    EXPECT_EQ(device.GetFrameStats().m_SetPassCalls, 0);
    // Render texture bytes survive the reset, while the batch and pass counters go back to 0.
    EXPECT_EQ(device.GetFrameStats().m_RenderTextureBytes, 4096);
    device.RestoreStats();
    EXPECT_EQ(device.GetFrameStats().m_Dynamic.objects, 1);
    EXPECT_EQ(device.GetFrameStats().m_SetPassCalls, 1);

    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().m_FrameTimerRunning);
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().m_FrameTimerRunning);
    EXPECT_GE(device.GetFrameStats().m_FrameTime, 0.0f);
}

TEST(GfxDeviceBase, SurfacesLimitsAndReloadSteps)
{
    // Caps are global; this object confines the lowered limit to the test.
    ScopedGfxDeviceCaps caps;
    caps.Get().maxRenderBufferSize = 512;
    TestGfxDevice device;
    // The limit is inclusive: 512 is accepted and 513 is refused.
    EXPECT_TRUE(device.IsRenderTextureSizeSupported(512, 256, 0, 1));
    EXPECT_FALSE(device.IsRenderTextureSizeSupported(513, 16, 0, 1));
    RenderSurfaceBase color;
    device.SetBackBufferColorSurface(&color);
    EXPECT_EQ(device.GetBackBufferColorSurface(), &color);
    EXPECT_EQ(device.GetBackBufferDepthSurface(), nullptr);

    // Static, so that the lambdas below can reach it without a capture. It keeps its contents when
    // the test runs again in one process, hence the clear.
    static std::vector<int> s_Steps;
    s_Steps.clear();
    SetGraphicsReloadStep(2, [] { s_Steps.push_back(2); });
    SetGraphicsReloadStep(1, [] { s_Steps.push_back(1); });
    SetGraphicsReloadStep(0, [] { s_Steps.push_back(0); });
    // The argument is a bit mask. 7 selects steps 2, 1 and 0, and 2 selects step 1 alone, which
    // gives 2, 1, 0, 1.
    device.ReloadGraphicsResources(7);
    device.ReloadGraphicsResources(2);
    EXPECT_EQ(s_Steps, (std::vector<int>{2, 1, 0, 1}));
    // The steps stay registered after the test, so they are removed to keep later reloads from
    // calling them.
    for (int bit = 0; bit < 3; ++bit)
    {
        SetGraphicsReloadStep(bit, nullptr);
    }
}

TEST(GfxDeviceBase, PluginEventsReachTheRegisteredCallbacksOnTheRealDevice)
{
    static std::vector<int32_t> s_Events;
    s_Events.clear();
    ScopedCurrentTestDevice current;
    NativeRenderingCallback withEvent;
    withEvent.renderEvent = [](int32_t eventID)
    {
        s_Events.push_back(eventID);
    };
    RegisterNativeRenderingCallback(NativeRenderingCallback()); // no render-event callback: skipped
    RegisterNativeRenderingCallback(withEvent);
    current->ClearCallLog();
    current->IssuePluginEvent(42);
    // Registrations outlive the device. The plugin list test below expects to start from an empty
    // list.
    ClearNativeRenderingCallbacks();
    EXPECT_EQ(s_Events, std::vector<int32_t>{42});
    // The count matches one BeginPluginRendering and EndPluginRendering pair; the registration
    // without a callback adds nothing.
    EXPECT_EQ(current->CountCalls("InvalidateState"), 2);
}

TEST(GfxDeviceBase, NativePluginListIsEmptyAndAnswersItsQueries)
{
    EXPECT_EQ(GetNativePluginCount(), 0);
    // The pointer holds its own address as a marker, so a query that writes a result when it
    // should not is noticed.
    void* untouched = &untouched;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &untouched), 0);
    EXPECT_EQ(untouched, &untouched);
    DispatchPluginDeviceEvent(7); // calls nothing, and needs no device

    static int s_Effects = 0;
    NativeRenderingCallback effects;
    // Hands out the definitions through the pointer and returns their count. The address of
    // s_Effects serves as a recognisable value.
    effects.audioEffects = [](void** definitions)
    {
        *definitions = &s_Effects;
        return int32_t(3);
    };
    RegisterNativeRenderingCallback(NativeRenderingCallback());
    RegisterNativeRenderingCallback(effects);
    void* found = nullptr;
    // A registration without callbacks still takes up an index. Index 0 therefore answers 0 and
    // the real definitions are found at index 1.
    EXPECT_EQ(GetNativePluginCount(), 2);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &found), 0);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(1, &found), 3);
    EXPECT_EQ(found, &s_Effects);
    // Index 2 is one past the end and -1 lies before the start; both give 0 instead of reading
    // outside the list.
    EXPECT_EQ(GetPluginAudioEffectDefinitions(2, &untouched), 0);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(-1, &untouched), 0);
    ClearNativeRenderingCallbacks();
}

TEST(GfxDeviceBase, RecordingOperationsAreRefusedAndChangeNothing)
{
    TestGfxDevice device;
    const float red[4] = {1, 0, 0, 1};
    // Sets red first, so that the refused green would be visible if recording changed the current
    // colour.
    device.SetColor(red);
    ShaderVectorParam color;
    color.value = Vector4f(0, 1, 0, 1);
    ShaderFloatParam shininess;
    ScopedReportCapture capture;
    device.RecordSetColor(color, nullptr, nullptr);
    device.RecordSetMaterial(color, color, color, color, shininess, nullptr, nullptr);
    device.RecordEnableFog(ShaderFogParams(), nullptr, nullptr);
    device.RecordSetBlendState(device.CreateBlendState(BlendStateDesc()), shininess, nullptr, nullptr);
    // Four calls must give four reports. The assertion also keeps the loop from passing on an
    // empty list.
    ASSERT_EQ(capture.GetReports().size(), 4u);
    for (const ScopedReportCapture::Report& report : capture.GetReports())
    {
        EXPECT_EQ(report.text, "GfxDevice does not support recording");
        EXPECT_EQ(report.mode, kReportError);
    }
    EXPECT_EQ(device.GetColor(), Vector4f(1, 0, 0, 1));
}
