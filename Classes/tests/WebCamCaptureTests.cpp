#include "Classes/Vorla/CameraCaptureController.h"
#include "Classes/Vorla/CameraCaptureLayer.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Classes/VorlaAppControllerViewHandling.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/VideoTexture.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The camera texture over the shell's layer with the test-pattern source: frames are made on the
// source's thread, sampled into Mesa textures on the main queue and read back through the texture.
class WebCamCaptureTest : public TextureDeviceTest
{
protected:
    static void SetUpTestSuite() { s_Gles = std::make_unique<GlesTestContext>(); }

    static void TearDownTestSuite() { s_Gles.reset(); }

    void SetUp() override
    {
        ASSERT_NE(s_Gles->Get(), nullptr) << "no headless GL context";
        ASSERT_TRUE(MakeGLESContextCurrent());
        m_SavedAPI = VorlaSelectedRenderingAPI();
        SetSelectedRenderingAPI(apiOpenGLES3);
        VorlaKit::GetMainInfoDictionary().cameraSource = "pattern";
        InstallShellCameraCaptureLayer();
    }

    void TearDown() override
    {
        SetCameraCaptureLayer(nullptr);
        VorlaKit::ResetMainInfoDictionary();
        SetSelectedRenderingAPI(m_SavedAPI);
    }

    static std::unique_ptr<GlesTestContext> s_Gles;
    int m_SavedAPI = 0;
};

std::unique_ptr<GlesTestContext> WebCamCaptureTest::s_Gles;

TEST_F(WebCamCaptureTest, PatternFramesReachTheTexturePixels)
{
    auto* texture = static_cast<WebCamTexture*>(CreateObjectByClassID(WebCamTexture::kClassID, 0, kMemWebCam));
    texture->SetDevice("Front Camera");
    texture->SetRequestedSize(352, 288, 30.0f);
    texture->Play();
    ASSERT_TRUE(texture->IsCapturing());

    int updated = 0;
    for (int step = 0; step < 10; ++step)
    {
        // Each frame step finds the source's newest frame.
        ASSERT_TRUE(VorlaKit::CaptureSession::WaitForAnyFrame(5.0));
        VorlaKit::MainQueue::Main().Drain();
        BaseVideoTexture::UpdateVideoTextures();
        updated += texture->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_GT(updated, 0);
    ASSERT_EQ(texture->GetDataWidth(), 352);
    ASSERT_EQ(texture->GetDataHeight(), 288);
    const uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    // The buffer is bottom row first; green follows the row and red marks the front camera, while
    // blue moves with the frame.
    EXPECT_EQ(pixels[0] >> 8, VorlaKit::CapturePatternPixel(true, 0, 0, 287) >> 8);
    EXPECT_EQ(pixels[size_t(287) * 352 + 5] >> 8, VorlaKit::CapturePatternPixel(true, 0, 5, 0) >> 8);
    EXPECT_EQ(updated, 10);
    EXPECT_EQ(texture->GetVideoRotationAngle(), CameraVideoRotationForOrientation(VorlaCurrentOrientation(), true));
    texture->Stop();
    DeleteObjectNow(texture);
}
} // namespace
