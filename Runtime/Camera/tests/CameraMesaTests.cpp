// A camera on the OpenGL ES 3 device over Mesa's headless context, whose window origin is at the
// bottom: the engine's pixel rects reach the device unflipped.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// In a 64 by 32 window the normalized rect (0, 0.75, 0.5, 0.25) is x 0, y 24, width 32, height 8.
// A flip would turn y into 32 - 24 - 8 = 0, so the 24 at each stage shows that none took place.
TEST(CameraOnMesa, TheBackBufferIsTheTargetAndViewportsAreNotFlipped)
{
    GlesTestContext context(64, 32);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
    // GL calls act on the current context, so it is made current before the device is built.
    ASSERT_TRUE(MakeGLESContextCurrent());
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 64.0f, 32.0f));

    Vorla::GameObject& object = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    EXPECT_EQ(camera.GetTargetColorBuffer(0), gles->GetBackBufferColorSurface());
    EXPECT_EQ(camera.GetTargetDepthBuffer(), gles->GetBackBufferDepthSurface());
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.75f, 0.5f, 0.25f));
    EXPECT_EQ(camera.GetPixelRect(true), Rectf(0.0f, 24.0f, 32.0f, 8.0f));
    // 32 pixels wide by 8 high gives 4.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 4.0f);

    int32_t rect[4] = {0, 24, 32, 8};
    FlipViewportRectY(*gles, rect);
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 24, 32, 8}));
    SetViewportFromRect(camera.GetPixelRect(false));
    int32_t viewport[4] = {};
    gles->GetViewport(viewport);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{0, 24, 32, 8}));

    DestroyGameObject(object);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    // The earlier device goes back in before this one is freed, so the global pointer is not left
    // on a destroyed device.
    SetGfxDevice(previous);
    gles.reset();
}

// A camera's solid clear of mid grey writes the colour as it is in gamma space, and its linear value
// (0.214, so 55 of 255) when the colour space is linear: the target holds linear values then.
TEST(CameraOnMesa, ASolidClearWritesTheColourOfTheActiveSpace)
{
    constexpr int kSize = 16;
    GlesTestContext context(kSize, kSize);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
    ASSERT_TRUE(MakeGLESContextCurrent());
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    gles->InvalidateState();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));

    Vorla::GameObject& object = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));

    // 0.5 of 255 is 127.5, which rounds to 128; the linear value 0.214 of 255 is 54.6, which
    // rounds to 55.
    const struct
    {
        ColorSpace space;
        int expected;
    } cases[] = {{kGammaColorSpace, 128}, {kLinearColorSpace, 55}};

    for (const auto& c : cases)
    {
        // The background colour is set once, before the loop; the space active at the time of the
        // clear decides which value is written.
        SetActiveColorSpaceSettings(c.space, true);
        camera.Clear(false);
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kSize;
        image.height = kSize;
        image.rowBytes = kSize * 4;
        ASSERT_TRUE(gles->ReadbackImage(0, 0, kSize, kSize, image));
        // The pixel at (8, 8) starts at byte (8 * 16 + 8) * 4 = 544, well inside the target, away
        // from its edges.
        const uint8_t* pixel = &pixels[(size_t(8) * kSize + 8) * 4];
        for (int channel = 0; channel < 3; ++channel)
        {
            // A difference of 1 is allowed because 127.5 may be rounded either way. Alpha is not
            // compared.
            EXPECT_LE(std::abs(int(pixel[channel]) - c.expected), 1)
                << "space " << int(c.space) << " channel " << channel << ": " << int(pixel[channel]);
        }
    }
    // The colour space is global state and would otherwise carry over into later tests.
    ClearActiveColorSpaceSettings();

    DestroyGameObject(object);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    SetGfxDevice(previous);
    gles.reset();
}
