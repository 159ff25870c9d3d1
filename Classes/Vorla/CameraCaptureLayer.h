#pragma once

#include "Runtime/Textures/CameraCapture.h"

// The shell's camera capture layer, the platform side of the interface the camera texture declares,
// over the capture sources the platform setting "VorlaPlatform.CameraSource" configures. Without the
// setting the layer lists no device and opens no controller, so the camera texture reports that no
// webcam is available. The flipped test is the texture caches' own.
class ShellCameraCaptureLayer final : public CameraCaptureLayer
{
public:
    std::vector<CameraDeviceDescription> EnumerateDevices() override;
    CameraCaptureController* InitCapture(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps,
                                         void* userData) override;
    void Start(CameraCaptureController* controller) override;
    void Pause(CameraCaptureController* controller) override;
    void Stop(CameraCaptureController* controller) override;
    void GetCaptureSize(CameraCaptureController* controller, int32_t& width, int32_t& height) override;
    void ReadToMemory(CameraCaptureController* controller, void* destination, int32_t width, int32_t height) override;
    int32_t GetVideoRotationDeg(CameraCaptureController* controller) override;
    bool IsVerticallyFlipped(CameraCaptureController* controller, uint64_t nativeTexture) override;
};

// Makes the shell's layer the one the camera texture uses; the player calls it before the engine
// starts.
void InstallShellCameraCaptureLayer();
