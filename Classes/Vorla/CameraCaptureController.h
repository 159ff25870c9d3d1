#pragma once

#include "Classes/Vorla/CVTextureCache.h"
#include "Platform/Media/CaptureSource.h"

#include <cstdint>
#include <memory>
#include <optional>

// One capture session per camera over our media kit's capture sources: it picks a preset and a
// frame-rate range near what the camera texture asks for, turns each frame into a texture through
// the video sampling and hands it to the texture's frame callback. Main thread.
class CameraCaptureController
{
public:
    using FrameCallback = void (*)(uint64_t nativeTexture, void* userData);

    CameraCaptureController() = default;
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    bool initCapture(std::shared_ptr<VorlaKit::CaptureDevice> device, int32_t width, int32_t height, float fps);
    void captureOutput(const VorlaKit::SampleBuffer& sampleBuffer);
    void start();
    void pause();
    void stop();

    // Degrees the picture is turned in an interface orientation (1 to 4), by the camera's facing.
    int32_t videoRotationDeg(int32_t orientation) const;

    VorlaKit::CapturePreset pickPresetFromWidth(int32_t width, int32_t height) const;
    std::optional<VorlaKit::FrameRateRange> pickFrameRateRange(float fps) const;

    const std::shared_ptr<VorlaKit::CaptureDevice>& captureDevice() const { return _captureDevice; }

    void setCaptureDevice(std::shared_ptr<VorlaKit::CaptureDevice> device) { _captureDevice = std::move(device); }

    const std::shared_ptr<VorlaKit::CaptureSession>& captureSession() const { return _captureSession; }

    void setCaptureSession(std::shared_ptr<VorlaKit::CaptureSession> session) { _captureSession = std::move(session); }

    const std::shared_ptr<VorlaKit::CaptureDevice>& captureInput() const { return _captureInput; }

    void setCaptureInput(std::shared_ptr<VorlaKit::CaptureDevice> input) { _captureInput = std::move(input); }

    const std::shared_ptr<VorlaKit::CaptureVideoDataOutput>& captureOutput() const { return _captureOutput; }

    void setCaptureOutput(std::shared_ptr<VorlaKit::CaptureVideoDataOutput> output)
    {
        _captureOutput = std::move(output);
    }

    void setUserData(void* userData) { _userData = userData; }

    uint64_t width() const { return _width; }

    uint64_t height() const { return _height; }

    const CMVideoSampling& videoSampling() const { return _cmVideoSampling; }

    // The camera texture's frame callback; tests give their own.
    static void SetFrameCallback(FrameCallback callback);

private:
    std::shared_ptr<VorlaKit::CaptureDevice> _captureDevice;
    std::shared_ptr<VorlaKit::CaptureSession> _captureSession;
    std::shared_ptr<VorlaKit::CaptureDevice> _captureInput;
    std::shared_ptr<VorlaKit::CaptureVideoDataOutput> _captureOutput;
    CMVideoSampling _cmVideoSampling;
    bool _samplingReady = false;
    void* _userData = nullptr;
    uint64_t _width = 0;
    uint64_t _height = 0;
};

// The shell's answer to the camera permission: 3 (authorized) on this platform.
int VorlaCameraAuthorizationStatus();
