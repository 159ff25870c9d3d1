#include "Classes/Vorla/CameraCaptureLayer.h"

#include "Classes/Vorla/CVTextureCache.h"

std::vector<CameraDeviceDescription> ShellCameraCaptureLayer::EnumerateDevices()
{
    return {};
}

CameraCaptureController* ShellCameraCaptureLayer::InitCapture(int32_t, int32_t, int32_t, int32_t, void*)
{
    return nullptr;
}

void ShellCameraCaptureLayer::Start(CameraCaptureController*) {}

void ShellCameraCaptureLayer::Pause(CameraCaptureController*) {}

void ShellCameraCaptureLayer::Stop(CameraCaptureController*) {}

void ShellCameraCaptureLayer::GetCaptureSize(CameraCaptureController*, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

void ShellCameraCaptureLayer::ReadToMemory(CameraCaptureController*, void*, int32_t, int32_t) {}

// No controller is ever opened here, so there is no picture to turn.
int32_t ShellCameraCaptureLayer::GetVideoRotationDeg(CameraCaptureController*)
{
    return 0;
}

bool ShellCameraCaptureLayer::IsVerticallyFlipped(CameraCaptureController* controller, uint64_t)
{
    return VorlaCameraCaptureTextureFlipped(controller);
}

void InstallShellCameraCaptureLayer()
{
    static ShellCameraCaptureLayer layer;
    SetCameraCaptureLayer(&layer);
}
