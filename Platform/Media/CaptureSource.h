#pragma once

#include "Platform/Media/MediaTime.h"
#include "Platform/Media/PixelBuffer.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Thread;

// Our media kit's video capture: the devices of the configured source (the platform setting
// "VorlaPlatform.CameraSource"), their formats, and capture sessions whose frames are made on an
// engine thread and handed to the output's callback on the main queue. The source thread keeps only
// the newest frame, so frames the main thread has not taken in time are dropped.
namespace VorlaKit
{
class VideoClipReader;

struct FrameRateRange
{
    double minFrameRate = 0;
    double maxFrameRate = 0;
    MediaTime minFrameDuration;
    MediaTime maxFrameDuration;
};

struct CaptureFormat
{
    std::vector<FrameRateRange> videoSupportedFrameRateRanges;
};

// The session presets, by the width they stand for.
enum class CapturePreset
{
    Preset352x288,
    Preset640x480,
    Preset1280x720,
    Preset1920x1080,
    High
};

int32_t CapturePresetWidth(CapturePreset preset);
int32_t CapturePresetHeight(CapturePreset preset);

class CaptureDevice
{
public:
    CaptureDevice(std::string name, bool frontFacing);

    const std::string& GetLocalizedName() const { return m_Name; }

    bool IsFrontFacing() const { return m_FrontFacing; }

    // None when the device reports no active format.
    const std::optional<CaptureFormat>& GetActiveFormat() const { return m_ActiveFormat; }

    void SetActiveFormat(std::optional<CaptureFormat> format) { m_ActiveFormat = std::move(format); }

    bool AcceptsPreset(CapturePreset preset) const;

    void SetAcceptedPresets(std::vector<CapturePreset> presets) { m_Presets = std::move(presets); }

    bool LockForConfiguration() { return true; }

    void UnlockForConfiguration() {}

    void SetActiveVideoMinFrameDuration(const MediaTime& duration) { m_MinFrameDuration = duration; }

    void SetActiveVideoMaxFrameDuration(const MediaTime& duration) { m_MaxFrameDuration = duration; }

    const MediaTime& GetActiveVideoMinFrameDuration() const { return m_MinFrameDuration; }

    const MediaTime& GetActiveVideoMaxFrameDuration() const { return m_MaxFrameDuration; }

    // A clip replayed instead of the test pattern.
    void SetClip(std::shared_ptr<VideoClipReader> clip) { m_Clip = std::move(clip); }

    const std::shared_ptr<VideoClipReader>& GetClip() const { return m_Clip; }

private:
    std::string m_Name;
    bool m_FrontFacing;
    std::optional<CaptureFormat> m_ActiveFormat;
    std::vector<CapturePreset> m_Presets;
    MediaTime m_MinFrameDuration;
    MediaTime m_MaxFrameDuration;
    std::shared_ptr<VideoClipReader> m_Clip;
};

// The configured source's devices, back first; none when the setting is missing or its clip does not
// open (which is reported).
std::vector<std::shared_ptr<CaptureDevice>> CaptureDevicesWithMediaTypeVideo();

// The test pattern's pixel (BGRA in memory order) of a frame: it moves one pixel a frame, and the
// two cameras differ in their red.
uint32_t CapturePatternPixel(bool frontFacing, int64_t frame, int32_t x, int32_t y);

class CaptureVideoDataOutput
{
public:
    using SampleCallback = std::function<void(const SampleBuffer&)>;

    void SetAlwaysDiscardsLateVideoFrames(bool discards) { m_DiscardsLate = discards; }

    bool GetAlwaysDiscardsLateVideoFrames() const { return m_DiscardsLate; }

    void SetMinFrameDuration(const MediaTime& duration) { m_MinFrameDuration = duration; }

    const MediaTime& GetMinFrameDuration() const { return m_MinFrameDuration; }

    // Called on the main queue with each frame.
    void SetSampleBufferDelegate(SampleCallback callback) { m_Callback = std::move(callback); }

    const SampleCallback& GetSampleBufferDelegate() const { return m_Callback; }

private:
    bool m_DiscardsLate = false;
    MediaTime m_MinFrameDuration;
    SampleCallback m_Callback;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession>
{
public:
    static std::shared_ptr<CaptureSession> Create();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    bool CanSetSessionPreset(CapturePreset preset) const;

    void SetSessionPreset(CapturePreset preset) { m_Preset = preset; }

    CapturePreset GetSessionPreset() const { return m_Preset; }

    void AddInput(std::shared_ptr<CaptureDevice> device) { m_Device = std::move(device); }

    void RemoveInput() { m_Device = nullptr; }

    void AddOutput(std::shared_ptr<CaptureVideoDataOutput> output) { m_Output = std::move(output); }

    void RemoveOutput() { m_Output = nullptr; }

    void StartRunning();
    void StopRunning();

    bool IsRunning() const { return m_Thread != nullptr; }

    // Blocks until the source thread has made a frame the main queue has not taken, or the timeout
    // passes; for tests, which then drain the main queue.
    bool WaitForFrame(double timeoutSeconds);
    // The same for the frame of any session, made since the last frame the main queue took.
    static bool WaitForAnyFrame(double timeoutSeconds);

private:
    CaptureSession() = default;
    static void* SourceThread(void* session);
    void ProduceFrames();
    void DeliverNewestFrame();
    void ScheduleDelivery();
    double FrameInterval() const;
    void SizeForPreset(int32_t& width, int32_t& height) const;

    std::shared_ptr<CaptureDevice> m_Device;
    std::shared_ptr<CaptureVideoDataOutput> m_Output;
    CapturePreset m_Preset = CapturePreset::High;
    std::unique_ptr<Thread> m_Thread;
    int32_t m_FrameWidth = 0;
    int32_t m_FrameHeight = 0;
    double m_Interval = 0;
    int64_t m_FramesMade = 0;
    int64_t m_Generation = 0;

    std::mutex m_Mutex;
    std::condition_variable m_FrameMade;
    SampleBuffer m_Newest; // under m_Mutex
    int64_t m_Dropped = 0; // under m_Mutex
};
} // namespace VorlaKit
