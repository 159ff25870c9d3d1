/*
 * Drives the display manager and its OpenGL ES surfaces without a real screen, by putting a fake
 * platform with headless layers beneath them. A test resizes a view or changes the rendering
 * parameters, has the connection rebuild its surface, and then checks buffer handles, framebuffer
 * status, pixels or the number of GL objects generated. Further tests follow a present to the
 * layer, the shell delegate and a pending screen capture. The fixture registers the device, the
 * surface backends and the platform globally and removes them in TearDown, so callbacks and hooks
 * that a test sets itself must be reset by that test.
 */
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/DrawableLayer.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/GLContext/GLContextKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES/GlesShellSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/DisplayServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Player/ShellRenderingInterface.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Screens, windows and views of a test: each view has a headless layer of its bounds times its scale.
class SurfaceTestPlatform final : public DisplayPlatform
{
public:
    // Width and height are in points; times the scale they give pixels. The address of the record
    // serves as the opaque screen handle.
    struct ScreenRecord
    {
        double width;
        double height;
        double scale;
    };

    // The scale is copied from the screen when the view is made and stays the same when the view
    // is resized.
    struct ViewRecord
    {
        void* screen;
        double width;
        double height;
        double scale;
        std::unique_ptr<HeadlessDrawableLayer> layer;
    };

    // Each record has its own allocation, so a handle stays valid while the vector grows and until
    // RemoveScreen frees it.
    void* AddScreen(double width, double height, double scale)
    {
        m_Screens.push_back(std::make_unique<ScreenRecord>(ScreenRecord{width, height, scale}));
        return m_Screens.back().get();
    }

    void RemoveScreen(void* screen)
    {
        std::erase_if(m_Screens, [&](const std::unique_ptr<ScreenRecord>& record) { return record.get() == screen; });
    }

    // A view takes the full size of its screen. A screen of 40 x 30 points at scale 2 gives a
    // drawable of 80 x 60 pixels.
    void* MakeView(void* screen)
    {
        const ScreenRecord* record = Screen(screen);
        auto view = std::make_unique<ViewRecord>();
        view->screen = screen;
        view->width = record->width;
        view->height = record->height;
        view->scale = record->scale;
        view->layer = std::make_unique<HeadlessDrawableLayer>(uint32_t(record->width * record->scale),
                                                              uint32_t(record->height * record->scale));
        // Taken before the move, which leaves the local pointer null. The map then owns the record
        // under its own address.
        void* handle = view.get();
        m_Views[handle] = std::move(view);
        return handle;
    }

    // Resizes the view's bounds (points) and its layer's drawable.
    void ResizeView(void* view, double width, double height)
    {
        // An unknown handle makes at() throw, so a wrong view fails the test instead of creating
        // an empty record.
        ViewRecord& record = *m_Views.at(view);
        record.width = width;
        record.height = height;
        record.layer->SetDrawableSize(uint32_t(width * record.scale), uint32_t(height * record.scale));
    }

    HeadlessDrawableLayer& Layer(void* view) { return *m_Views.at(view)->layer; }

    std::vector<void*> GetScreens() const override
    {
        std::vector<void*> screens;
        for (const auto& screen : m_Screens)
        {
            screens.push_back(screen.get());
        }
        return screens;
    }

    // The screen added first is the main one, so the fixture has to add it before a test adds
    // others.
    void* GetMainScreen() const override { return m_Screens.empty() ? nullptr : m_Screens.front().get(); }

    // Reports pixels, whereas GetLayerBoundsSize reports points; the two differ as soon as the
    // scale is not 1.
    void UsePreferredMode(void* screen, double& pixelWidth, double& pixelHeight) override
    {
        const ScreenRecord* record = Screen(screen);
        pixelWidth = record->width * record->scale;
        pixelHeight = record->height * record->scale;
    }

    double GetScreenScale(void* screen) const override { return Screen(screen)->scale; }

    // Window and view share one handle, since only the view has anything behind it. The counter
    // covers just the windows made through this interface. The fixture's main view comes from
    // MakeView directly and is not counted.
    void CreateWindowAndView(void* screen, bool /*rendering*/, double /*scale*/, void*& window, void*& view) override
    {
        view = MakeView(screen);
        window = view;
        ++m_WindowsMade;
    }

    // Erasing the record also destroys its layer, so a pointer from GetViewLayer must not be used
    // after this.
    void ReleaseWindowAndView(void* /*window*/, void* view) override { m_Views.erase(view); }

    void ShowWindow(void* /*window*/, void* /*view*/) override { ++m_WindowsShown; }

    void SetWindowScreen(void* /*window*/, void* /*screen*/) override {}

    DrawableLayer* GetViewLayer(void* view) const override { return m_Views.at(view)->layer.get(); }

    void GetLayerBoundsSize(void* view, double& width, double& height) const override
    {
        width = m_Views.at(view)->width;
        height = m_Views.at(view)->height;
    }

    double GetViewContentScale(void* view) const override { return m_Views.at(view)->scale; }

    int m_WindowsMade = 0;
    int m_WindowsShown = 0;

private:
    // Only a cast, with no lookup, so the handle must belong to a screen that has not been
    // removed.
    const ScreenRecord* Screen(void* screen) const { return static_cast<const ScreenRecord*>(screen); }

    std::vector<std::unique_ptr<ScreenRecord>> m_Screens;
    std::map<void*, std::unique_ptr<ViewRecord>> m_Views;
};

// A size of -1 asks for the screen's size, and so does 0, as the rebuild table shows. Fields
// without an argument here stay zero.
RenderingSurfaceParams SurfaceParams(int32_t samples = 0, int32_t width = -1, int32_t height = -1,
                                     int32_t disableDepth = 0)
{
    RenderingSurfaceParams params = {};
    params.sampleCount = samples;
    params.renderWidth = width;
    params.renderHeight = height;
    params.disableDepthAndStencil = disableDepth;
    return params;
}

// Leaves framebuffer 0 bound and not the one bound before, so code that draws afterwards has to
// bind its own.
GLenum FramebufferStatus(uint32_t framebuffer)
{
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum status = gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status;
}

std::vector<uint8_t> ReadFramebufferPixel(uint32_t framebuffer, int x, int y)
{
    // The filler differs from the colours the tests expect, so a read that GL refuses cannot pass
    // for a correct pixel.
    std::vector<uint8_t> pixel(4, 0xCD);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGles.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixel;
}

// An OpenGL ES 3 device on the suite's context, the selected interface OpenGL ES 3, and a display
// manager over the test's platform with one main screen of 64 x 48 points at scale 1.
class DisplaySurfaceTest : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        GetTextureIdMap().Initialize();
        // Reports raised while the device is built are caught here and dropped, because the tests
        // do not examine them.
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        SetSelectedRenderingAPI(apiOpenGLES3);
        // One backend serves both interfaces, which lets a test switch a surface to OpenGL ES 2
        // without registering anything more.
        SetShellSurfaceBackend(kVorlaApiGLES2, &GetGlesShellSurfaces());
        SetShellSurfaceBackend(kVorlaApiGLES3, &GetGlesShellSurfaces());
        InitRenderingGLES();
        m_MainScreen = m_Platform.AddScreen(64, 48, 1);
        // The main view is made by hand because the manager does not build one for the main
        // screen; asking it to raises an assertion, tested further down.
        m_MainView = m_Platform.MakeView(m_MainScreen);
        // The platform, with its main screen already added, is in place before the manager is
        // first used on the next line.
        SetDisplayPlatform(&m_Platform);
        DisplayManager::Instance().mainDisplay()->createWithWindowAndView(m_MainView, m_MainView);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so there may be no device
        // to take down.
        if (m_Device == nullptr)
        {
            return;
        }
        // Points the device back at its own buffers first, because the surfaces it may be drawing
        // into are destroyed with the manager on the next line.
        m_Device->SetRenderTargets(BackBufferPair());
        DisplayManager::Destroy();
        SetDisplayPlatform(nullptr);
        // Assigning a default value clears the services that the second-display test installs.
        GetDisplayServices() = DisplayServices();
        SetGLESPresentHook(nullptr);
        SetShellSurfaceBackend(kVorlaApiGLES2, nullptr);
        SetShellSurfaceBackend(kVorlaApiGLES3, nullptr);
        SetSelectedRenderingAPI(apiNone);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        // Comes last: the manager's surfaces and the global device pointers are gone by now, so
        // nothing is left pointing at the freed device.
        m_Device.reset();
    }

    // Builds a binding from the device's own surfaces, with one colour target and its depth.
    RenderTargetBinding BackBufferPair() const
    {
        RenderTargetBinding binding;
        binding.color[0] = m_Device->GetBackBufferColorSurface();
        binding.colorCount = 1;
        binding.depth = m_Device->GetBackBufferDepthSurface();
        return binding;
    }

    DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }

    // A rebuild changes the surface in place, so tests may keep this reference across several
    // recreateSurface calls.
    VorlaDisplaySurfaceGLES& MainSurface() { return *Main().surfaceGLES(); }

    // The fixture is the sole owner; the global device pointers set in SetUp only borrow it.
    std::unique_ptr<GfxDeviceGLES> m_Device;
    SurfaceTestPlatform m_Platform;
    void* m_MainScreen = nullptr;
    void* m_MainView = nullptr;
};

TEST_F(DisplaySurfaceTest, AScreenSizedTargetIsTheScreenFramebufferAndTheDeviceDrawsIntoIt)
{
    Main().recreateSurface(SurfaceParams());
    VorlaDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(surface.context, GetEngineGLESContext());
    EXPECT_EQ(surface.systemWidth, 64u);
    EXPECT_EQ(surface.systemHeight, 48u);
    EXPECT_EQ(surface.targetWidth, 64u);
    EXPECT_EQ(surface.targetHeight, 48u);
    // Size and sample count match the screen, so there is no separate target. The engine's colour
    // record stands for the screen buffer itself, which is why the system records below are null.
    EXPECT_EQ(surface.targetColorTexture, 0u);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.systemDepthBuffer, nullptr);
    ASSERT_NE(surface.targetColorBuffer, nullptr);
    ASSERT_NE(surface.targetDepthBuffer, nullptr);
    EXPECT_NE(surface.depthRenderbuffer, 0u);
    EXPECT_EQ(surface.colorFormat, 0x8058u);
    EXPECT_EQ(surface.depthFormat, 0x88F0u);
    EXPECT_TRUE(m_Platform.Layer(m_MainView).IsOpaque());
    EXPECT_FALSE(m_Platform.Layer(m_MainView).HasRetainedBacking());
    EXPECT_EQ(FramebufferStatus(surface.systemFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The pair becomes the back buffer: a frame's clear lands in the screen framebuffer.
    VorlaSetMainSurface(&surface);
    m_Device->BeginFrame();
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    m_Device->Clear(kClearColor | kClearDepth, color, 1.0f, 0);
    m_Device->EndFrame();
    // Each channel is the clear value times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    EXPECT_EQ(ReadFramebufferPixel(surface.systemFramebuffer, 10, 10), (std::vector<uint8_t>{51, 102, 153, 255}));

    // Presenting hands the screen framebuffer to the layer.
    Main().present();
    EXPECT_EQ(m_Platform.Layer(m_MainView).GetPresentCount(), 1);
}

TEST_F(DisplaySurfaceTest, WithoutDepthAndStencilTheEngineGetsADepthSurfaceWithoutStorage)
{
    Main().recreateSurface(SurfaceParams(0, -1, -1, 1));
    VorlaDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    // The engine still receives a depth record, so its colour and depth pair stays complete; the
    // flag tells that there is no storage behind it.
    ASSERT_NE(surface.targetDepthBuffer, nullptr);
    EXPECT_TRUE(static_cast<GlesSurfaceRecord*>(surface.targetDepthBuffer)->noStorage);
    EXPECT_EQ(FramebufferStatus(surface.systemFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // Switching depth back on builds it; switching it off again leaves none attached.
    Main().recreateSurface(SurfaceParams());
    EXPECT_NE(surface.depthRenderbuffer, 0u);
    EXPECT_FALSE(static_cast<GlesSurfaceRecord*>(surface.targetDepthBuffer)->noStorage);
    Main().recreateSurface(SurfaceParams(0, -1, -1, 1));
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    EXPECT_TRUE(static_cast<GlesSurfaceRecord*>(surface.targetDepthBuffer)->noStorage);
}

TEST_F(DisplaySurfaceTest, RebuildsOnlyWhatTheParametersAndTheScreenSizeChange)
{
    // Builds the surface once before counting starts, so that the first case can show that an
    // unchanged request generates nothing.
    Main().recreateSurface(SurfaceParams());
    const RenderSurfaceBase* colorRecord = MainSurface().targetColorBuffer;

    struct Case
    {
        const char* what;
        double viewWidth;
        double viewHeight;
        RenderingSurfaceParams params;
        int framebuffers; // generated by the rebuild
        int renderbuffers;
        int textures;
    };

    // The cases build on each other: each starts from the surface the previous one left, so
    // reordering them changes the expected counts. The repeated 40 x 20 request, for instance,
    // generates nothing only because the row before it already built that target.
    const Case cases[] = {
        {"unchanged", 64, 48, SurfaceParams(), 0, 0, 0},
        {"0 x 0 asks for the screen size", 64, 48, SurfaceParams(0, 0, 0), 0, 0, 0},
        // Screen colour and depth renderbuffers, the screen framebuffer.
        {"screen size changed", 80, 40, SurfaceParams(), 1, 2, 0},
        // A separate target: its texture and framebuffer, and the depth buffer at its size.
        {"another rendering size", 80, 40, SurfaceParams(0, 40, 20), 1, 1, 1},
        {"the same rendering size again", 80, 40, SurfaceParams(0, 40, 20), 0, 0, 0},
        // The multisample pair and multisampled depth.
        {"multisampled", 80, 40, SurfaceParams(4, 40, 20), 2, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Platform.ResizeView(m_MainView, c.viewWidth, c.viewHeight);
        // Made anew for each case after the resize, so its counts start at zero and cover the
        // rebuild alone.
        CountingGlesTable counting;
        Main().recreateSurface(c.params);
        // In the multisampled case the two framebuffers are the target's and the multisample one,
        // the two renderbuffers are multisampled colour and depth, and the texture is the
        // target's. The screen's own buffers are kept.
        EXPECT_EQ(counting.Calls(GlesEntry::glGenFramebuffers), c.framebuffers);
        EXPECT_EQ(counting.Calls(GlesEntry::glGenRenderbuffers), c.renderbuffers);
        EXPECT_EQ(counting.Calls(GlesEntry::glGenTextures), c.textures);
        // The engine's records are updated in place.
        EXPECT_EQ(MainSurface().targetColorBuffer, colorRecord);
    }

    VorlaDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(surface.systemWidth, 80u);
    EXPECT_EQ(surface.targetWidth, 40u);
    EXPECT_EQ(surface.sampleCount, 4);
    EXPECT_NE(surface.targetColorTexture, 0u);
    // The target is now apart from the screen, so the screen buffers have records of their own,
    // unlike in the screen-sized case where these are null.
    EXPECT_NE(surface.systemColorBuffer, nullptr);
    EXPECT_NE(surface.systemDepthBuffer, nullptr);
    EXPECT_EQ(FramebufferStatus(surface.msaaFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(FramebufferStatus(surface.targetFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(static_cast<RenderSurfaceBase*>(surface.targetColorBuffer)->samples, 4);
}

TEST_F(DisplaySurfaceTest, ASeparateTargetIsResolvedAndCopiedToTheScreenAtPresent)
{
    // Combines both reasons for extra buffers: four samples, and a target of half the screen's
    // width and height.
    Main().recreateSurface(SurfaceParams(4, 32, 24));
    VorlaDisplaySurfaceGLES& surface = MainSurface();
    VorlaSetMainSurface(&surface);
    m_Device->BeginFrame();
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Device->Clear(kClearColor | kClearDepth, color, 1.0f, 0);
    m_Device->EndFrame();
    // Present first resolves the samples into the 32 x 24 target and then stretches that over the
    // 64 x 48 screen buffer, so both reads have to follow it.
    Main().present();
    EXPECT_EQ(ReadFramebufferPixel(surface.targetFramebuffer, 5, 5), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The target, scaled up, covers the whole screen buffer.
    EXPECT_EQ(ReadFramebufferPixel(surface.systemFramebuffer, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The last pixel of the 64 x 48 buffer. Together with the first one it shows that the copy
    // fills the screen and not just a 32 x 24 corner.
    EXPECT_EQ(ReadFramebufferPixel(surface.systemFramebuffer, 63, 47), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(DisplaySurfaceTest, ATextureCacheTargetFallsBackToATextureOfOurOwn)
{
    // The texture-cache flag asks for a separate target even at the screen's size; this platform's
    // caches make no readable targets, so the creation reports and an ordinary texture is made.
    RenderingSurfaceParams params = SurfaceParams();
    params.useCVTextureCache = 1;
    // The failure is printed to standard output, so capturing has to begin before the surface is
    // built.
    testing::internal::CaptureStdout();
    Main().recreateSurface(params);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CVOpenGLESTextureCacheCreate"), std::string::npos);
    VorlaDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(surface.cvTextureCache, nullptr);
    EXPECT_NE(surface.targetColorTexture, 0u);
    EXPECT_EQ(FramebufferStatus(surface.targetFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // A separate record for the screen although the sizes are equal, which proves that the flag
    // alone splits the target from the screen.
    EXPECT_NE(surface.systemColorBuffer, nullptr);
}

TEST_F(DisplaySurfaceTest, OpenGLES2MultisamplesWithoutTheDiscardExtension)
{
    // A device with multisampling but without "GL_EXT_discard_framebuffer" still gets its
    // multisample storage, so its framebuffer is complete and draws.
    ScopedGlesValue<bool> multisample(hasMultisample, true);
    // These overrides last until the end of the test, and the capabilities they replace then come
    // back for the tests that follow.
    ScopedGlesValue<bool> discard(hasDiscardFramebuffer, false);
    ScopedGlesValue<bool> packed(hasPackedDepthStencil, false);
    Main().initRendering();
    // The selected interface is still OpenGL ES 3. Writing the field before the rebuild makes this
    // one surface take the OpenGL ES 2 path.
    MainSurface().api = apiOpenGLES2;
    Main().recreateSurface(SurfaceParams(4));
    VorlaDisplaySurfaceGLES& surface = MainSurface();
    ASSERT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(FramebufferStatus(surface.msaaFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Without packed depth-stencil the depth buffer is 24-bit depth alone.
    EXPECT_EQ(surface.depthFormat, 0x81A6u);
    // Starts at a value the query does not return, so a query that fails and writes nothing cannot
    // look like an absent stencil attachment.
    GLint stencil = -1;
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, surface.msaaFramebuffer);
    gGles.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencil);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(stencil, GL_NONE);
}

// A count the driver lacks gets the nearest one at or above it (the driver's choice); one above the
// device's highest gets the highest instead of storage GL refuses.
TEST_F(DisplaySurfaceTest, MultisampleCountsTheDeviceLacksGetTheNearestItHas)
{
    ScopedGlesValue<bool> multisample(hasMultisample, true);
    GLint deviceMax = 0;
    gGles.glGetIntegerv(GL_MAX_SAMPLES, &deviceMax);
    // The loop asks for 2 samples as a count within the device's limit, so a lower limit would
    // make that case meaningless.
    ASSERT_GE(deviceMax, 2);
    // Gives the engine the limit the driver just reported, so that its clamping and the driver's
    // real storage limit agree.
    ScopedGlesValue<int32_t> probedMax(GetGraphicsCaps().gles.maxSamples, deviceMax);
    Main().initRendering();
    // With a limit of 4 the requests are 2, 4 and 8. The last gets storage for 4 samples, while
    // sampleCount still reads 8.
    for (const int32_t asked : {2, deviceMax, deviceMax * 2})
    {
        SCOPED_TRACE(asked);
        Main().recreateSurface(SurfaceParams(asked, 40, 20));
        VorlaDisplaySurfaceGLES& surface = MainSurface();
        ASSERT_NE(surface.msaaFramebuffer, 0u);
        // Storage GL refused would leave the framebuffer incomplete.
        EXPECT_EQ(FramebufferStatus(surface.msaaFramebuffer), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // The setting itself is kept, so an unchanged request does not rebuild the surface.
        EXPECT_EQ(surface.sampleCount, asked);
    }
}

TEST_F(DisplaySurfaceTest, ASecondDisplayAppliesAResolutionRequestAfterItsNextPresent)
{
    // Routes the engine's display queries, such as the count and the rendering size, to the
    // display manager; TearDown clears them again.
    InstallDisplayManagerServices();
    void* second = m_Platform.AddScreen(40, 30, 2);
    // Adding the screen to the platform is not enough; the manager takes it up through this
    // notification.
    VorlaKit::NotificationCenter::Default().Post(kDisplayScreenDidConnectNotification, second);
    EXPECT_EQ(GetDisplayCount(), 2);

    // Asking for its size builds its view and surface first, in a context of its own.
    int width = 0;
    int height = 0;
    // The size is in pixels: 40 x 30 points at scale 2 give 80 x 60.
    GetDisplayRenderingSize(1, &width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    EXPECT_EQ(m_Platform.m_WindowsMade, 1);
    EXPECT_EQ(m_Platform.m_WindowsShown, 1);
    // The cameras see the same size.
    int32_t cameraWidth = 0;
    int32_t cameraHeight = 0;
    // The unsigned index selects the overload used for cameras, which reports success as a bool
    // and fills references instead of pointers.
    EXPECT_TRUE(GetDisplayRenderingSize(1u, cameraWidth, cameraHeight));
    EXPECT_EQ(cameraWidth, 80);
    EXPECT_EQ(cameraHeight, 60);
    DisplayConnection& connection = *DisplayManager::Instance().display(second);
    VorlaDisplaySurfaceGLES& surface = *connection.surfaceGLES();
    EXPECT_NE(surface.context, nullptr);
    EXPECT_NE(surface.context, GetEngineGLESContext());
    // The engine's context is current again.
    EXPECT_EQ(GLKitCurrentContext(), GetEngineGLESContext());

    // Only records the request and raises the flag. The surface keeps its 80 x 60 target until the
    // present below, which then rebuilds it at 20 x 10.
    DisplayManagerSetRenderingResolution(second, 20, 10);
    EXPECT_TRUE(connection.needRecreateSurface());
    EXPECT_EQ(surface.targetWidth, 80u);
    connection.present();
    EXPECT_FALSE(connection.needRecreateSurface());
    EXPECT_EQ(surface.targetWidth, 20u);
    EXPECT_EQ(surface.targetHeight, 10u);
    double requestedWidth = 0;
    double requestedHeight = 0;
    connection.requestedRenderingSize(requestedWidth, requestedHeight);
    EXPECT_EQ(requestedWidth, 20);
    EXPECT_EQ(requestedHeight, 10);
    EXPECT_EQ(GLKitCurrentContext(), GetEngineGLESContext());

    // Its buffers go when its screen does.
    VorlaKit::NotificationCenter::Default().Post(kDisplayScreenDidDisconnectNotification, second);
    // The record is freed only after the notification, so its handlers still see a live handle.
    // The connection and surface references are not used past this point.
    m_Platform.RemoveScreen(second);
    EXPECT_EQ(GetDisplayCount(), 1);
    // Both variables still hold 80 x 60 from the earlier call, so reading 0 shows that an absent
    // display has its size cleared.
    GetDisplayRenderingSize(1, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(GetDisplayRenderingSize(1u, cameraWidth, cameraHeight));
    EXPECT_TRUE(IsDisplayActive(0));
    EXPECT_FALSE(IsDisplayActive(1));
}

// The delegate's present callback is a plain function pointer without a user argument, so its
// results have to go into globals.
int g_SurfaceTestPresents = 0;
int32_t g_SurfaceTestDrawCalls = -1;

void SurfaceTestPresent(const VorlaFrameStats& stats)
{
    ++g_SurfaceTestPresents;
    g_SurfaceTestDrawCalls = stats.drawCalls;
}

TEST_F(DisplaySurfaceTest, TheDevicesPresentReachesTheDelegateWithTheFramesStatistics)
{
    ShellDelegateCallbacks callbacks;
    callbacks.present = &SurfaceTestPresent;
    SetShellDelegateCallbacks(callbacks);
    g_SurfaceTestPresents = 0;
    // The count is set by hand and no frame is drawn, so the 7 below can only have come through
    // the device's statistics.
    m_Device->GetFrameStats().m_Draw.drawCalls = 7;
    m_Device->PresentFrame();
    EXPECT_EQ(g_SurfaceTestPresents, 1);
    EXPECT_EQ(g_SurfaceTestDrawCalls, 7);
    // The callbacks outlive the fixture, so they are cleared here, and the same step sets up the
    // check without a delegate.
    SetShellDelegateCallbacks(ShellDelegateCallbacks());
    // Without a delegate the present goes nowhere, and nothing breaks.
    m_Device->PresentFrame();
    EXPECT_EQ(g_SurfaceTestPresents, 1);
}

int g_SurfaceTestResolvedFrames = 0;

// Stands in for the shell's screen rectangle and must match the fixture's main screen of 64 x 48.
bool SurfaceTestScreenRect(float& x, float& y, float& width, float& height)
{
    x = 0;
    y = 0;
    width = 64;
    height = 48;
    return true;
}

TEST_F(DisplaySurfaceTest, APresentServesAPendingCaptureAndTellsOfTheResolvedFrame)
{
    Main().recreateSurface(SurfaceParams());
    VorlaDisplaySurfaceGLES& surface = MainSurface();
    VorlaSetMainSurface(&surface);
    SetFrameResolvedCallback([] { ++g_SurfaceTestResolvedFrames; });
    GetScreenCaptureHooks().getScreenRect = &SurfaceTestScreenRect;
    const std::string path = (std::filesystem::temp_directory_path() / "vorla-display-capture.png").string();
    // Removes a file left by an earlier run, so the size check below can only succeed on a newly
    // written one.
    std::filesystem::remove(path);

    // Until graphics are initialised the surface serves no capture.
    RequestScreenCapture(path.c_str(), 1);
    g_SurfaceTestResolvedFrames = 0;
    // The request survives this present, because the surface does not allow captures yet. The
    // resolved-frame callback runs all the same, so the two do not depend on each other.
    Main().present();
    EXPECT_TRUE(IsScreenCapturePending());
    EXPECT_EQ(g_SurfaceTestResolvedFrames, 1);

    // The request made before is still pending, so setting the flag is enough for the next present
    // to serve it.
    surface.screenCaptureAllowed = 1;
    Main().present();
    EXPECT_FALSE(IsScreenCapturePending());
    EXPECT_EQ(g_SurfaceTestResolvedFrames, 2);
    // The file is written apart from the present, so the test must wait before it reads the size
    // or deletes the file.
    WaitForScreenCaptureWriter();
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
    // The hook and the resolved-frame callback are global and TearDown leaves them alone, so the
    // test resets them itself.
    GetScreenCaptureHooks() = ScreenCaptureHooks();
    SetFrameResolvedCallback(nullptr);
}

int g_SurfaceTestFramerate = 0;

TEST(ShellDelegateRoutes, AScriptsNewTargetFrameRateReachesTheDelegate)
{
    ShellDelegateCallbacks callbacks;
    callbacks.framerateChange = [](int fps)
    {
        g_SurfaceTestFramerate = fps;
    };
    SetShellDelegateCallbacks(callbacks);
    // The target frame rate belongs to the whole process, so the old value is kept and put back at
    // the end.
    const int before = GetApplicationTargetFrameRate();
    SetApplicationTargetFrameRate(45);
    ASSERT_NE(GetApplicationPlatformHooks().targetFrameRateChanged, nullptr);
    // The hook takes no argument, so the 45 that reaches the delegate is read from the
    // application's current setting.
    GetApplicationPlatformHooks().targetFrameRateChanged();
    EXPECT_EQ(g_SurfaceTestFramerate, 45);
    SetShellDelegateCallbacks(ShellDelegateCallbacks());
    // The hook exists only while a delegate wants the change, so restoring the old rate on the
    // next line is not forwarded.
    EXPECT_EQ(GetApplicationPlatformHooks().targetFrameRateChanged, nullptr);
    SetApplicationTargetFrameRate(before);
}

TEST_F(DisplaySurfaceTest, ProgrammingErrorsRaiseTheirAssertions)
{
    // Its address serves as a key that is certain not to be a screen handle.
    int other = 0;
    const std::string subscript = CaptureReports([&] { DisplayManager::Instance().objectForKeyedSubscript(&other); });
    EXPECT_NE(subscript.find("DisplayManager allows only UIScreen as subscript"), std::string::npos);
    const std::string mainView = CaptureReports([&] { Main().createView(true); });
    EXPECT_NE(mainView.find("DisplayConnection for mainScreen should be created with createWithWindow:andView:"),
              std::string::npos);
    // SetUp has already created the manager, so initialising it at this point is too late and must
    // be reported.
    const std::string twice = CaptureReports([] { DisplayManager::Initialize(); });
    EXPECT_NE(twice.find("[DisplayManager Initialize] called after creating handler"), std::string::npos);
}

TEST_F(DisplaySurfaceTest, GLErrorsArePrintedWithTheirPlace)
{
    // The first argument is no framebuffer target, so GL records an invalid-enum error, 0x0500,
    // and keeps it until the check reads it.
    gGles.glBindFramebuffer(0x1234, 0);
    testing::internal::CaptureStdout();
    CheckGLESErrorAt("GlesHelper.cpp", 42);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "OpenGLES error 0x0500 in GlesHelper.cpp:42\n");
}

TEST_F(DisplaySurfaceTest, AContextScopePutsThePreviousContextBack)
{
    void* engine = GetEngineGLESContext();
    void* shared = CreateSharedContext(engine);
    ASSERT_NE(shared, nullptr);
    {
        ContextScope scope(shared);
        EXPECT_EQ(GLKitCurrentContext(), shared);
        {
            // A scope for the context that is already current must change nothing on leaving: the
            // shared one stays current until the outer scope ends.
            ContextScope same(shared);
            EXPECT_EQ(GLKitCurrentContext(), shared);
        }
        EXPECT_EQ(GLKitCurrentContext(), shared);
    }
    EXPECT_EQ(GLKitCurrentContext(), engine);
    // Released only after both scopes have ended and the engine's context is current again, so the
    // context being dropped is not in use.
    GLKitReleaseContext(shared);
}
} // namespace
