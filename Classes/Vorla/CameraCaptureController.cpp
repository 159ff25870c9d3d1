/*
 * Runs a camera from device to texture. initCapture joins device, output and session; once
 * started, the output hands each sample to captureOutput, which makes the texture, notes its size
 * and calls the frame callback with the user data. pause only halts the session, while stop takes
 * everything apart, so capturing again then needs a new initCapture.
 */
#include "Classes/Vorla/CameraCaptureController.h"

#include "Classes/Vorla/VideoSampling.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/VideoTexture.h"

#include <algorithm>
#include <cmath>

using namespace VorlaKit;

namespace
{
constexpr int kAuthorizationDenied = 2;
constexpr int kAuthorizationRestricted = 1;
constexpr int kAuthorizationAuthorized = 3;

// Shared by all controllers; the user data tells the receiver which one a frame belongs to.
CameraCaptureController::FrameCallback g_FrameCallback = &WebCamTexture::OnCaptureFrame;
} // namespace

int VorlaCameraAuthorizationStatus()
{
    return kAuthorizationAuthorized;
}

void CameraCaptureController::SetFrameCallback(FrameCallback callback)
{
    g_FrameCallback = callback != nullptr ? callback : &WebCamTexture::OnCaptureFrame;
}

CameraCaptureController::~CameraCaptureController()
{
    stop();
}

bool CameraCaptureController::initCapture(std::shared_ptr<CaptureDevice> device, int32_t width, int32_t height,
                                          float fps)
{
    const int status = VorlaCameraAuthorizationStatus();
    if (status == kAuthorizationDenied || status == kAuthorizationRestricted)
    {
        return false;
    }
    _captureDevice = std::move(device);
    // The device serves as its own input, so both fields hold the same object.
    _captureInput = _captureDevice;
    _captureOutput = std::make_shared<CaptureVideoDataOutput>();
    if (_captureInput == nullptr || _captureOutput == nullptr)
    {
        return false;
    }
    _captureOutput->SetAlwaysDiscardsLateVideoFrames(true);

    // Durations are set only under the configuration lock. If the lock is refused, setup goes on
    // with the device's present rate.
    if (_captureDevice->LockForConfiguration())
    {
        if (const std::optional<FrameRateRange> range = pickFrameRateRange(fps))
        {
            _captureDevice->SetActiveVideoMinFrameDuration(range->minFrameDuration);
            _captureDevice->SetActiveVideoMaxFrameDuration(range->maxFrameDuration);
        }
        else
        {
            // Without a range the output limits the rate: 24 gives a minimum of 1/24 second. The
            // cast drops fractions, so fps must be at least 1.
            _captureOutput->SetMinFrameDuration(MakeMediaTime(1, int32_t(fps)));
        }
        _captureDevice->UnlockForConfiguration();
    }

    // The lambda holds a bare this, so the controller has to stay in place until stop removes the
    // output.
    _captureOutput->SetSampleBufferDelegate([this](const SampleBuffer& sample) { captureOutput(sample); });

    _captureSession = CaptureSession::Create();
    _captureSession->AddInput(_captureInput);
    _captureSession->AddOutput(_captureOutput);
    // Set after the session exists and has its input, because pickPresetFromWidth then asks the
    // session, not the device, what it accepts.
    _captureSession->SetSessionPreset(pickPresetFromWidth(width, height));

    InitVideoSampling(&_cmVideoSampling);
    _samplingReady = true;
    _width = _height = 0;
    return true;
}

void CameraCaptureController::captureOutput(const SampleBuffer& sampleBuffer)
{
    int width = 0;
    int height = 0;
    const uintptr_t texture = SampleBufferToTexture(&_cmVideoSampling, sampleBuffer, &width, &height);
    // Stored before the callback runs, so the receiver can already read this frame's size.
    _width = uint64_t(width);
    _height = uint64_t(height);
    g_FrameCallback(texture, _userData);
}

void CameraCaptureController::start()
{
    if (_captureSession != nullptr)
    {
        _captureSession->StartRunning();
    }
}

void CameraCaptureController::pause()
{
    if (_captureSession != nullptr)
    {
        _captureSession->StopRunning();
    }
}

// Can be called again: the fields are null and the flag is false by then, so the destructor's call
// after an explicit stop does nothing. The session halts before the sampling its frames use is
// released.
void CameraCaptureController::stop()
{
    if (_captureSession != nullptr)
    {
        _captureSession->StopRunning();
        _captureSession->RemoveInput();
        _captureSession->RemoveOutput();
    }
    _captureDevice = nullptr;
    _captureInput = nullptr;
    _captureOutput = nullptr;
    _captureSession = nullptr;
    if (_samplingReady)
    {
        ReleaseVideoSampling(&_cmVideoSampling);
        _samplingReady = false;
    }
}

int32_t CameraCaptureController::videoRotationDeg(int32_t orientation) const
{
    return CameraVideoRotationForOrientation(orientation, _captureDevice != nullptr && _captureDevice->IsFrontFacing());
}

// Picks the accepted preset nearest in width; the height is ignored. With widths 352, 640, 1280
// and 1920, asking for 800 gives 640 (distance 160 against 480). A tie such as 960 keeps the
// earlier, smaller one, and High is the answer if none is accepted.
CapturePreset CameraCaptureController::pickPresetFromWidth(int32_t width, int32_t) const
{
    static constexpr CapturePreset kPresets[] = {CapturePreset::Preset352x288, CapturePreset::Preset640x480,
                                                 CapturePreset::Preset1280x720, CapturePreset::Preset1920x1080};
    int64_t bestWidth = -10000;
    std::optional<CapturePreset> best;
    for (CapturePreset preset : kPresets)
    {
        const int64_t presetWidth = CapturePresetWidth(preset);
        const bool nearer = std::llabs(int64_t(width) - presetWidth) < std::llabs(int64_t(width) - bestWidth);
        const bool accepted = _captureSession != nullptr
                                  ? _captureSession->CanSetSessionPreset(preset)
                                  : (_captureDevice != nullptr && _captureDevice->AcceptsPreset(preset));
        if (nearer && accepted)
        {
            bestWidth = presetWidth;
            best = preset;
        }
    }
    return best.value_or(CapturePreset::High);
}

// The distance is 0 inside a range, else the gap to its nearer end: for 60, a range up to 30
// scores 30 and one up to 50 scores 10 and wins. Ties keep the first range; an empty list gives no
// value.
std::optional<FrameRateRange> CameraCaptureController::pickFrameRateRange(float fps) const
{
    if (_captureDevice == nullptr || !_captureDevice->GetActiveFormat().has_value())
    {
        return std::nullopt;
    }
    std::optional<FrameRateRange> best;
    double bestDistance = 0;
    for (const FrameRateRange& range : _captureDevice->GetActiveFormat()->videoSupportedFrameRateRanges)
    {
        const double clamped = std::clamp(double(fps), range.minFrameRate, range.maxFrameRate);
        const double distance = std::fabs(double(fps) - clamped);
        if (!best.has_value() || distance < bestDistance)
        {
            best = range;
            bestDistance = distance;
        }
    }
    return best;
}
