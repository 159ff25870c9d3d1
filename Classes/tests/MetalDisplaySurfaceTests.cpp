/*
 * Runs the shell's Metal display surface against a recording layer and checks the textures, passes
 * and counters it leaves behind. Build makes a surface and publishes it in g_Displayed, where the
 * fixture's start-frame service finds it when the device begins a frame. A full frame goes through
 * prepare, begin, clear, device present, surface present, end and teardown. Its completion comes
 * back later through CountingMetalBackend, so completions are drained before their numbers are
 * compared or the surface is released.
 */
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/MetalHelper.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/Metal/RecordingMetalShell.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Player/ShellRenderingInterface.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The Metal back-end with the completion reports counted (they arrive on the layer's thread).
class CountingMetalBackend final : public ShellSurfaceBackend
{
public:
    RenderSurfaceBase* CreateColorSurface(RenderSurfaceBase* surface, bool backBuffer, const ShellColorObjects& objects,
                                          const VorlaSurfaceDesc& desc) override
    {
        return Inner().CreateColorSurface(surface, backBuffer, objects, desc);
    }

    RenderSurfaceBase* CreateDepthSurfaceOverTextures(RenderSurfaceBase* surface, bool backBuffer, void* depthTexture,
                                                      void* stencilTexture, const VorlaSurfaceDesc& desc) override
    {
        return Inner().CreateDepthSurfaceOverTextures(surface, backBuffer, depthTexture, stencilTexture, desc);
    }

    void DestroySurface(RenderSurfaceBase* surface) override { Inner().DestroySurface(surface); }

    void BindSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Inner().BindSurfaces(color, depth);
    }

    void BlitToScreen(const ShellColorObjects& source, int width, int height, int screenWidth,
                      int screenHeight) override
    {
        Inner().BlitToScreen(source, width, height, screenWidth, screenHeight);
    }

    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t frameNumber) override
    {
        Inner().StartFrame(color, depth, frameNumber);
    }

    void* TakeCommandBuffer() override { return Inner().TakeCommandBuffer(); }

    // The number is stored before the inner back-end hears of it, and the lock is dropped first so
    // that no foreign code runs under the mutex.
    void FrameCompleted(int32_t frameNumber) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Completed.push_back(frameNumber);
        }
        Inner().FrameCompleted(frameNumber);
    }

    // Returns a copy taken under the lock, because completions may still be arriving on the other
    // thread while a test compares.
    std::vector<int32_t> Completed()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Completed;
    }

private:
    // All calls go to the real Metal back-end, so the wrapper changes nothing about the surfaces;
    // it only keeps the list of numbers.
    static ShellSurfaceBackend& Inner() { return GetMetalShellSurfaces(); }

    std::mutex m_Mutex;
    std::vector<int32_t> m_Completed;
};

// The tests fill this by position, so the field order matters: {64, 32, 32, 16, 2, 0, 0} is a
// 32x16 target with two samples on a 64x32 screen. The defaults give a single-sampled target of
// the screen's size.
struct SurfaceShape
{
    uint32_t screenWidth = 64;
    uint32_t screenHeight = 32;
    uint32_t targetWidth = 64;
    uint32_t targetHeight = 32;
    int32_t samples = 1;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
};

// Global because the start-frame service is a lambda without captures and cannot reach the
// fixture. While it is null, a device frame starts without taking a drawable.
VorlaDisplaySurfaceMTL* g_Displayed = nullptr;
int g_Detaches = 0;

// The shell's Metal display surface over the recording layer, with the Metal device made on the
// test shell and the device's frame start taking this surface's drawable.
class MetalDisplaySurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copies the services already in place and replaces one entry, so the others set up by the
        // test shell stay as they are.
        MetalShellServices services = GetMetalShellServices();
        services.startFrameRenderingOnDisplays = []
        {
            if (g_Displayed != nullptr)
            {
                StartFrameRenderingMTL(g_Displayed);
            }
        };
        SetMetalShellServices(services);
        m_Device.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
        ASSERT_NE(m_Device, nullptr);
        // From here on, surface calls and completions for Metal go through the counting wrapper.
        SetShellSurfaceBackend(kVorlaApiMetal, &m_Backend);
        g_Detaches = 0;
        SetDetachSurfaceFromCamerasFunction([](const RenderSurfaceBase*, const RenderSurfaceBase*) { ++g_Detaches; });
        InitRenderingMTL();
    }

    void TearDown() override
    {
        // Completions arrive on another thread and end up in m_Backend, so they are waited for
        // before anything they might touch is released.
        m_Shell->GetDevice().DrainCompletions();
        // Null when a test has released and dropped its surface itself, as the shape table does.
        if (m_Surface != nullptr)
        {
            ReleaseSurfaceObjectsMTL(m_Surface.get());
        }
        // Cleared so that the next test's frames cannot start on a surface that no longer exists.
        g_Displayed = nullptr;
        SetMainDisplaySurfaceMTL(nullptr);
        SetDetachSurfaceFromCamerasFunction(nullptr);
        // The back-end is a member of the fixture and dies with it, so its registration has to go
        // first.
        SetShellSurfaceBackend(kVorlaApiMetal, nullptr);
        // The device was made on the test shell, so it goes before the shell does.
        m_Device.reset();
        m_Shell.reset();
    }

    // Builds the surface as its display connection does.
    VorlaDisplaySurfaceMTL& Build(const SurfaceShape& shape)
    {
        m_Surface = std::make_unique<VorlaDisplaySurfaceMTL>();
        VorlaDisplaySurfaceMTL& surface = *m_Surface;
        surface.api = kVorlaApiMetal;
        surface.layer = new MetalLayerKit::MetalLayer;
        surface.layer->SetDrawableSize(shape.screenWidth, shape.screenHeight);
        surface.device = &m_Shell->GetDevice();
        // The surface holds a reference of its own, apart from the shell's.
        surface.device->Retain();
        surface.systemWidth = shape.screenWidth;
        surface.systemHeight = shape.screenHeight;
        surface.targetWidth = shape.targetWidth;
        surface.targetHeight = shape.targetHeight;
        surface.sampleCount = shape.samples;
        surface.srgb = shape.srgb;
        surface.disableDepthAndStencil = shape.disableDepthAndStencil;
        CreateSystemRenderingSurfaceMTL(&surface);
        CreateRenderingSurfaceMTL(&surface);
        CreateSharedDepthbufferMTL(&surface);
        // The render buffers wrap the colour and depth textures, so they are made after the calls
        // that create those.
        CreateRenderBuffersMTL(&surface);
        // Published only once complete, because the next device frame will use whatever stands
        // here.
        g_Displayed = &surface;
        SetMainDisplaySurfaceMTL(&surface);
        return surface;
    }

    // Prepare, start (the device's frame start takes the drawable), clear, present, end, teardown.
    int32_t RunFrame(const float clear[4])
    {
        PrepareMainDisplayFrameMTL();
        // Read after the prepare step and before the frame begins; this is the number the
        // completion report is later matched against.
        const int32_t frame = m_Device->GetFrameIndex();
        m_Device->BeginFrame();
        m_Device->Clear(kClearColor, clear, 1.0f, 0);
        m_Device->EndFrame();
        m_Device->PresentFrame();
        // The device finishes its own drawing first. This step then gets the drawable's contents
        // ready, PresentMTL puts the present on the command buffer, and the end step lets go of
        // the drawable.
        PreparePresentMTL(m_Surface.get());
        PresentMTL(m_Surface.get());
        EndFrameRenderingMTL(m_Surface.get());
        TeardownFrameMTL();
        return frame;
    }

    // The cast holds because the textures read here come from the recording device.
    static void ReadTexel(MetalApi::Texture* texture, uint32_t x, uint32_t y, float out[4])
    {
        static_cast<RecordingMetal::RecordingTexture*>(texture)->ReadTexel(0, 0, x, y, 0, out);
    }

    // Null means either no surface or a surface without a texture at the moment; tests that care
    // check the surface pointer separately.
    static MetalApi::Texture* ColorTexture(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<MetalSurfaceRecord*>(surface)->primaryTexture : nullptr;
    }

    // The second texture depends on the kind of surface: for a colour buffer it is the resolve
    // target, for a depth buffer the stencil texture.
    static MetalApi::Texture* ResolveTexture(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<MetalSurfaceRecord*>(surface)->secondaryTexture : nullptr;
    }

    // Made with the fixture, so SetUp already finds the shell's services and device.
    std::unique_ptr<RecordingMetal::TestMetalShell> m_Shell = std::make_unique<RecordingMetal::TestMetalShell>(64, 32);
    std::unique_ptr<GfxDeviceMetal> m_Device;
    std::unique_ptr<VorlaDisplaySurfaceMTL> m_Surface;
    CountingMetalBackend m_Backend;
};

TEST_F(MetalDisplaySurfaceTest, BuildsTheTexturesItsShapeAsksFor)
{
    struct Case
    {
        const char* what;
        SurfaceShape shape;
        bool separateTarget;
    };

    // Only a size that differs from the screen's calls for a separate target. Four samples at
    // 64x32 add a multisampled texture but no separate target, while two samples at 32x16 give
    // both.
    const Case cases[] = {
        {"target of the screen size", {}, false},
        {"multisampled, no separate target", {64, 32, 64, 32, 4, 0, 0}, false},
        {"smaller target, sRGB", {64, 32, 32, 16, 1, 1, 0}, true},
        {"smaller multisampled target", {64, 32, 32, 16, 2, 0, 0}, true},
        {"depth and stencil switched off", {64, 32, 64, 32, 1, 0, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VorlaDisplaySurfaceMTL& surface = Build(c.shape);
        const uint32_t format = c.shape.srgb != 0 ? kMetalPixelFormatBGRA8UnormSRGB : kMetalPixelFormatBGRA8Unorm;
        EXPECT_EQ(surface.colorFormat, format);
        EXPECT_EQ(surface.depthFormat, 0u);

        const MetalLayerKit::MetalLayer& layer = *surface.layer;
        EXPECT_FALSE(layer.GetPresentsWithTransaction());
        EXPECT_TRUE(layer.GetDrawsAsynchronously());
        EXPECT_FALSE(layer.GetFramebufferOnly());
        EXPECT_EQ(layer.GetPixelFormat(), format);
        EXPECT_EQ(layer.GetDevice(), surface.device);
        EXPECT_EQ(layer.GetBackgroundColor()[3], 1.0f);

        // Fatal on mismatch, since the lines below dereference the texture.
        ASSERT_EQ(surface.targetColorTexture != nullptr, c.separateTarget);
        if (c.separateTarget)
        {
            EXPECT_EQ(surface.targetColorTexture->GetLabel(), "targetColorRT");
            EXPECT_EQ(surface.targetColorTexture->GetWidth(), c.shape.targetWidth);
            // The system buffers exist from the start but stay empty until a frame brings a
            // drawable.
            EXPECT_EQ(ColorTexture(surface.systemColorBuffer), nullptr);
            EXPECT_EQ(ColorTexture(surface.systemDepthBuffer), nullptr);
        }
        EXPECT_EQ(surface.systemColorBuffer != nullptr, c.separateTarget);
        EXPECT_EQ(surface.systemDepthBuffer != nullptr, c.separateTarget);

        ASSERT_EQ(surface.targetMsaaColorTexture != nullptr, c.shape.samples > 1);
        if (c.shape.samples > 1)
        {
            EXPECT_EQ(surface.targetMsaaColorTexture->GetLabel(), "targetAAColorRT");
            EXPECT_EQ(surface.targetMsaaColorTexture->GetSampleCount(), uint32_t(c.shape.samples));
            EXPECT_EQ(ColorTexture(surface.targetColorBuffer), surface.targetMsaaColorTexture);
            // With four samples at screen size both sides are null here: the resolve target is
            // then the drawable's texture, which exists only during a frame.
            EXPECT_EQ(ResolveTexture(surface.targetColorBuffer), surface.targetColorTexture);
        }

        // Not tied to the shape, so both textures are expected even in the row that sets
        // disableDepthAndStencil.
        ASSERT_NE(surface.depthTexture, nullptr);
        ASSERT_NE(surface.stencilTexture, nullptr);
        EXPECT_EQ(surface.depthTexture->GetPixelFormat(), MetalApi::kPixelFormatDepth32Float);
        EXPECT_EQ(surface.stencilTexture->GetPixelFormat(), MetalApi::kPixelFormatStencil8);
        // Depth must have the same sample count as the colour texture it is drawn with; a count
        // below 1 would be read as 1.
        EXPECT_EQ(surface.depthTexture->GetSampleCount(), uint32_t(std::max(c.shape.samples, 1)));
        EXPECT_EQ(surface.depthTexture->GetWidth(), c.shape.targetWidth);
        EXPECT_EQ(ColorTexture(surface.targetDepthBuffer), surface.depthTexture);
        EXPECT_EQ(ResolveTexture(surface.targetDepthBuffer), surface.stencilTexture);

        ReleaseSurfaceObjectsMTL(&surface);
        EXPECT_EQ(surface.targetColorBuffer, nullptr);
        EXPECT_EQ(surface.targetDepthBuffer, nullptr);
        EXPECT_EQ(surface.depthTexture, nullptr);
        // Dropped here so that the next Build starts afresh and TearDown does not release the last
        // surface again.
        m_Surface.reset();
    }
}

TEST_F(MetalDisplaySurfaceTest, ATargetOfTheScreenSizeRendersStraightIntoEachFramesDrawable)
{
    VorlaDisplaySurfaceMTL& surface = Build(SurfaceShape{});
    const float red[4] = {1, 0, 0, 1};
    // The steps are written out instead of calling RunFrame because the checks have to look at the
    // surface between them.
    PrepareMainDisplayFrameMTL();
    m_Device->BeginFrame();
    // Beginning the device's frame ran the start-frame service, which took the drawable.
    ASSERT_NE(surface.drawable, nullptr);
    ASSERT_NE(surface.systemColorTexture, nullptr);
    EXPECT_EQ(ColorTexture(surface.targetColorBuffer), surface.systemColorTexture);
    EXPECT_EQ(MetalActiveTargets().color[0], surface.targetColorBuffer);
    EXPECT_EQ(MetalActiveTargets().depth, surface.targetDepthBuffer);

    m_Device->Clear(kClearColor, red, 1.0f, 0);
    MetalApi::Texture* drawn = surface.systemColorTexture;
    // The end step drops the surface's hold on the drawable, so an extra reference keeps the
    // texture readable afterwards.
    drawn->Retain();
    m_Device->PresentFrame();
    PreparePresentMTL(&surface);
    PresentMTL(&surface);
    // Checked before the end step, while the command buffer carrying the present is still the
    // current one.
    EXPECT_EQ(static_cast<RecordingMetal::RecordingCommandBuffer*>(MetalCurrentCommandBuffer())->GetPresentCount(), 1);
    EndFrameRenderingMTL(&surface);
    EXPECT_EQ(surface.drawable, nullptr);
    EXPECT_EQ(surface.systemColorTexture, nullptr);
    TeardownFrameMTL();

    float texel[4];
    ReadTexel(drawn, 3, 3, texel);
    EXPECT_EQ(texel[0], 1.0f);
    EXPECT_EQ(texel[1], 0.0f);
    drawn->Release();
}

TEST_F(MetalDisplaySurfaceTest, MultisamplingWithoutASeparateTargetResolvesIntoTheFramesDrawable)
{
    VorlaDisplaySurfaceMTL& surface = Build(SurfaceShape{64, 32, 64, 32, 4, 0, 0});
    // Two frames are run because the resolve target has to follow the drawable: a buffer that kept
    // the first frame's texture would pass with a single frame.
    MetalApi::Texture* drawables[2] = {};
    for (MetalApi::Texture*& drawable : drawables)
    {
        PrepareMainDisplayFrameMTL();
        m_Device->BeginFrame();
        EXPECT_EQ(ColorTexture(surface.targetColorBuffer), surface.targetMsaaColorTexture);
        drawable = ResolveTexture(surface.targetColorBuffer);
        EXPECT_EQ(drawable, surface.systemColorTexture);
        // Held past both frames, so the two pointers cannot turn out equal merely because a freed
        // texture's address was used again.
        drawable->Retain();
        const float blue[4] = {0, 0, 1, 1};
        m_Device->Clear(kClearColor, blue, 1.0f, 0);
        // No surface present follows: the resolve belongs to the render pass itself, and that is
        // all this test looks at.
        m_Device->PresentFrame();
        EndFrameRenderingMTL(&surface);
        TeardownFrameMTL();
    }
    EXPECT_NE(drawables[0], drawables[1]);
    // The last recorded pass is the second frame's, so it must resolve into the second drawable.
    const RecordingMetal::RenderPassRecord& pass = m_Shell->GetDevice().GetRenderPasses().back();
    EXPECT_EQ(pass.descriptor.colorAttachments[0].storeAction, MetalApi::kStoreActionMultisampleResolve);
    EXPECT_EQ(pass.descriptor.colorAttachments[0].resolveTexture, drawables[1]);
    for (MetalApi::Texture* drawable : drawables)
    {
        drawable->Release();
    }
}

TEST_F(MetalDisplaySurfaceTest, ASeparateTargetIsCopiedIntoTheDrawableBeforeThePresent)
{
    VorlaDisplaySurfaceMTL& surface = Build(SurfaceShape{64, 32, 32, 16, 1, 0, 0});
    const float green[4] = {0, 1, 0, 1};
    PrepareMainDisplayFrameMTL();
    m_Device->BeginFrame();
    EXPECT_EQ(ColorTexture(surface.systemColorBuffer), surface.systemColorTexture);
    // Drawing goes to the separate target; the drawable is only attached to the system buffer
    // until the present.
    EXPECT_EQ(MetalActiveTargets().color[0], surface.targetColorBuffer);
    m_Device->Clear(kClearColor, green, 1.0f, 0);
    m_Device->PresentFrame();

    MetalApi::Texture* drawable = surface.systemColorTexture;
    drawable->Retain();
    PreparePresentMTL(&surface);
    // Preparing the present leaves the system buffer bound, so anything drawn after the copy lands
    // in the drawable.
    EXPECT_EQ(MetalActiveTargets().color[0], surface.systemColorBuffer);
    PresentMTL(&surface);
    EndFrameRenderingMTL(&surface);
    TeardownFrameMTL();

    float inside[4];
    float outside[4];
    // The 32x16 target is copied to the origin without scaling. Texel (31, 15) is the last one it
    // covers and turns green, while (40, 20) lies outside and keeps no green.
    ReadTexel(drawable, 31, 15, inside);
    ReadTexel(drawable, 40, 20, outside);
    EXPECT_EQ(inside[1], 1.0f);
    EXPECT_EQ(outside[1], 0.0f);
    drawable->Release();
}

// Counted by a callback without captures, hence global. It is set to zero just before the frames
// run.
int g_ResolvedFrames = 0;

// Reports the whole 64x32 screen as the area to capture.
bool CaptureRect(float& x, float& y, float& width, float& height)
{
    x = 0;
    y = 0;
    width = 64;
    height = 32;
    return true;
}

TEST_F(MetalDisplaySurfaceTest, APresentServesAPendingCaptureOnlyWhereAllowedAndTellsOfTheResolvedFrame)
{
    // The capture's writer writes through the engine's file system.
    TestSetup::FileSystem files;
    VorlaDisplaySurfaceMTL& surface = Build(SurfaceShape{});
    SetGfxDevice(m_Device.get());
    SetFrameResolvedCallback([] { ++g_ResolvedFrames; });
    GetScreenCaptureHooks().getScreenRect = &CaptureRect;
    const std::string path = (std::filesystem::temp_directory_path() / "vorla-metal-capture.png").string();
    // Removes what an earlier run may have left, so the size check below can only see this run's
    // file. A missing file is not an error here.
    std::filesystem::remove(path);
    RequestScreenCapture(path.c_str(), 1);
    g_ResolvedFrames = 0;

    const float red[4] = {1, 0, 0, 1};
    // One request spans both frames: the first may not serve it and must leave it pending, the
    // second serves it.
    for (int allowed : {0, 1})
    {
        surface.screenCaptureAllowed = allowed;
        RunFrame(red);
        EXPECT_EQ(IsScreenCapturePending(), allowed == 0);
    }
    // The callback fires for both frames, whether or not a capture was allowed.
    EXPECT_EQ(g_ResolvedFrames, 2);
    // The file is written apart from the frame, so its size is read only after the writer is done;
    // file_size throws when the file is missing.
    WaitForScreenCaptureWriter();
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);

    // The hooks, callback and device are process-wide and would otherwise reach into later tests;
    // the device in particular dies with the fixture.
    GetScreenCaptureHooks() = ScreenCaptureHooks();
    SetFrameResolvedCallback(nullptr);
    SetGfxDevice(nullptr);
}

TEST_F(MetalDisplaySurfaceTest, AFrameWithoutADrawableOrItsTextureDrawsIntoNothing)
{
    VorlaDisplaySurfaceMTL& surface = Build(SurfaceShape{});
    surface.layer->SetDrawablesAvailable(false);
    StartFrameRenderingMTL(&surface);
    EXPECT_EQ(surface.drawable, nullptr);
    // Without a drawable the cameras are left attached.
    EXPECT_EQ(g_Detaches, 0);

    surface.layer->SetDrawablesAvailable(true);
    surface.layer->SetDrawableTexturesMissing(true);
    StartFrameRenderingMTL(&surface);
    EXPECT_NE(surface.drawable, nullptr);
    EXPECT_EQ(surface.systemColorTexture, nullptr);
    // A drawable that has no texture is a different case: the cameras are detached once and the
    // target buffer is left without a texture.
    EXPECT_EQ(g_Detaches, 1);
    EXPECT_EQ(ColorTexture(surface.targetColorBuffer), nullptr);
    // Lets go of the drawable that the second start did take.
    EndFrameRenderingMTL(&surface);
}

TEST_F(MetalDisplaySurfaceTest, EachFrameIsReportedCompletedOnceWithItsNumber)
{
    Build(SurfaceShape{});
    const float black[4] = {0, 0, 0, 1};
    std::vector<int32_t> numbers;
    for (int i = 0; i < 4; ++i)
    {
        numbers.push_back(RunFrame(black));
    }
    // Reports come from another thread, so the list is complete only after this.
    m_Shell->GetDevice().DrainCompletions();
    for (size_t i = 1; i < numbers.size(); ++i)
    {
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    }
    EXPECT_EQ(numbers.back(), GetFrameCounterMTL());
    // Comparing the whole lists covers a missing, a repeated and an out-of-order report at once.
    EXPECT_EQ(m_Backend.Completed(), numbers);
    EXPECT_EQ(MetalCompletedFrameIndex(), numbers.back());
    EXPECT_EQ(MetalGetFrameSlotStats().inFlight, 0);
}

TEST_F(MetalDisplaySurfaceTest, NeverMoreFramesInFlightThanTheDeviceHasSlots)
{
    Build(SurfaceShape{});
    // With completions held, the frame after the last free slot waits inside its start until the
    // layer reports an earlier frame.
    RecordingMetal::RecordingDevice::HoldCompletions(true);

    // The thread entry takes a plain function and one pointer, so the capturing lambda travels
    // inside this struct. It lives on the test's stack and must outlast the thread.
    struct Run
    {
        std::function<void()> frames;
    } run{[this]
          {
              const float black[4] = {0, 0, 0, 1};
              // Two more frames than slots: with 3 slots, 5 frames would run and the fourth would
              // be the first to wait.
              for (int i = 0; i < kMetalFrameSlotCount + 2; ++i)
              {
                  RunFrame(black);
              }
          }};

    Thread renderer;
    renderer.Run(
        [](void* data) -> void*
        {
            static_cast<Run*>(data)->frames();
            return nullptr;
        },
        &run);
    // The second condition ends the loop if the renderer finishes without ever waiting, so the
    // checks fail instead of the test hanging.
    while (MetalGetFrameSlotStats().waits == 0 && renderer.IsRunning())
    {
        std::this_thread::yield();
    }
    // Exactly one wait, because the renderer is stuck inside that frame's start while completions
    // are held; all slots are taken by the frames before it.
    EXPECT_EQ(MetalGetFrameSlotStats().waits, 1);
    EXPECT_EQ(MetalGetFrameSlotStats().inFlight, kMetalFrameSlotCount);
    RecordingMetal::RecordingDevice::HoldCompletions(false);
    // The thread uses run and the fixture, so it has to end before either goes away.
    renderer.WaitForExit(false);
    m_Shell->GetDevice().DrainCompletions();

    const MetalFrameSlotStats stats = MetalGetFrameSlotStats();
    // The peak equals the slot count even though two more frames were rendered, and the last check
    // shows that those two completed as well.
    EXPECT_EQ(stats.mostInFlight, kMetalFrameSlotCount);
    EXPECT_EQ(stats.inFlight, 0);
    EXPECT_EQ(m_Backend.Completed().size(), size_t(kMetalFrameSlotCount + 2));
}
} // namespace
