// A camera on the OpenGL ES 3 device over Mesa's headless context, whose window origin is at the
// bottom: the engine's pixel rects reach the device unflipped.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CameraOnMesa, TheBackBufferIsTheTargetAndViewportsAreNotFlipped)
{
    GlesTestContext context(64, 32);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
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
    SetGfxDevice(previous);
    gles.reset();
}
