#include "Classes/Vorla/CameraCaptureLayer.h"
#include "Runtime/Textures/VideoTexture.h"

#include <gtest/gtest.h>

namespace
{
// The player's layer is the one the camera texture asks once installed, and on this machine it
// offers the texture no camera to open.
TEST(ShellCameraCaptureLayer, InstalledLayerOffersNoCamera)
{
    InstallShellCameraCaptureLayer();
    CameraCaptureLayer& layer = GetCameraCaptureLayer();
    EXPECT_NE(dynamic_cast<ShellCameraCaptureLayer*>(&layer), nullptr);
    EXPECT_TRUE(WebCamTexture::EnumerateDevices().empty());
    EXPECT_EQ(layer.InitCapture(0, 640, 480, 30, nullptr), nullptr);

    int32_t width = -1;
    int32_t height = -1;
    layer.GetCaptureSize(nullptr, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(VorlaCameraCaptureVideoRotationDeg(nullptr), 0);
    EXPECT_FALSE(layer.IsVerticallyFlipped(nullptr, 0));
    SetCameraCaptureLayer(nullptr);
}
} // namespace
