/*
 * Makes camera frames from a generated pattern or a replayed clip and passes them from a source
 * thread to the main queue through a one-frame slot, m_Newest. StartRunning fixes the frame size
 * and interval, starts ProduceFrames on the thread and posts the first delivery; each delivery
 * empties the slot, calls the output's callback and posts the next one. Input and output must be
 * added before the start. m_Mutex guards the slot, and a global count of filled slots lets
 * WaitForAnyFrame watch all sessions. Where both locks are needed, m_Mutex is taken before
 * g_PendingMutex.
 */
#include "Platform/Media/CaptureSource.h"

#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Media/VideoClipReader.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace VorlaKit
{
namespace
{
constexpr double kDefaultFrameInterval = 1.0 / 30.0;

// Frames made and not yet taken by the main queue, over all sessions, for WaitForAnyFrame.
std::mutex g_PendingMutex;
std::condition_variable g_PendingMade;
// Counts filled m_Newest slots, so a session adds at most one. Filling an empty slot raises it; a
// delivery or a stop that empties the slot lowers it.
int64_t g_PendingFrames = 0;

// The frame rates our devices offer, with the durations of the bounds.
FrameRateRange MakeRange(int32_t minRate, int32_t maxRate)
{
    // Rate and duration bounds swap ends: rates 2 to 30 give a shortest duration of 1/30 s and a
    // longest of 1/2 s.
    return FrameRateRange{double(minRate), double(maxRate), MakeMediaTime(1, maxRate), MakeMediaTime(1, minRate)};
}
} // namespace

// High has no size of its own and shares 1280 with Preset1280x720. CapturePresetHeight groups the
// cases the same way, so a change here needs its pair there.
int32_t CapturePresetWidth(CapturePreset preset)
{
    switch (preset)
    {
        case CapturePreset::Preset352x288:
            return 352;
        case CapturePreset::Preset640x480:
            return 640;
        case CapturePreset::Preset1920x1080:
            return 1920;
        case CapturePreset::Preset1280x720:
        case CapturePreset::High:
            break;
    }
    return 1280;
}

int32_t CapturePresetHeight(CapturePreset preset)
{
    switch (preset)
    {
        case CapturePreset::Preset352x288:
            return 288;
        case CapturePreset::Preset640x480:
            return 480;
        case CapturePreset::Preset1920x1080:
            return 1080;
        case CapturePreset::Preset1280x720:
        case CapturePreset::High:
            break;
    }
    return 720;
}

CaptureDevice::CaptureDevice(std::string name, bool frontFacing)
    : m_Name(std::move(name))
    , m_FrontFacing(frontFacing)
    , m_ActiveFormat(CaptureFormat{{MakeRange(2, 30), MakeRange(2, 60)}})
    , m_Presets{CapturePreset::Preset352x288, CapturePreset::Preset640x480, CapturePreset::Preset1280x720,
                CapturePreset::Preset1920x1080, CapturePreset::High}
{
}

bool CaptureDevice::AcceptsPreset(CapturePreset preset) const
{
    for (CapturePreset accepted : m_Presets)
    {
        if (accepted == preset)
        {
            return true;
        }
    }
    return false;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevicesWithMediaTypeVideo()
{
    std::string source;
    if (!InfoString("VorlaPlatform.CameraSource", source))
    {
        return {};
    }
    if (source == "pattern")
    {
        return {std::make_shared<CaptureDevice>("Back Camera", false),
                std::make_shared<CaptureDevice>("Front Camera", true)};
    }
    std::string error;
    std::shared_ptr<VideoClipReader> clip = VideoClipReader::OpenFile(source, &error);
    // An empty clip is refused here because ProduceFrames takes the frame number modulo the frame
    // count, which would divide by zero.
    if (clip == nullptr || clip->GetFrameCount() == 0)
    {
        PlatformLog("The camera source clip %s cannot be replayed: %s", source.c_str(),
                    clip == nullptr ? error.c_str() : "it has no frames");
        return {};
    }
    auto device = std::make_shared<CaptureDevice>("Back Camera", false);
    device->SetClip(std::move(clip));
    return {device};
}

// Blue follows x plus the frame number and green follows y, both wrapping at 256. For the back
// camera, frame 3, x 254, y 10: blue is 257 & 0xFF = 1 and green is 10, giving 0xFF400A01.
uint32_t CapturePatternPixel(bool frontFacing, int64_t frame, int32_t x, int32_t y)
{
    const uint32_t b = uint32_t(int64_t(x) + frame) & 0xFF;
    const uint32_t g = uint32_t(y) & 0xFF;
    const uint32_t r = frontFacing ? 0xC0 : 0x40;
    return b | (g << 8) | (r << 16) | (0xFFu << 24);
}

std::shared_ptr<CaptureSession> CaptureSession::Create()
{
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::~CaptureSession()
{
    StopRunning();
}

bool CaptureSession::CanSetSessionPreset(CapturePreset preset) const
{
    return m_Device != nullptr && m_Device->AcceptsPreset(preset);
}

// The device's minimum duration wins over the output's, and 1/30 s applies when neither is set.
// Values of zero or less are passed over, since the source loop would then never sleep between
// frames.
double CaptureSession::FrameInterval() const
{
    if (m_Device != nullptr && IsValid(m_Device->GetActiveVideoMinFrameDuration()) &&
        m_Device->GetActiveVideoMinFrameDuration().value > 0)
    {
        return MediaTimeSeconds(m_Device->GetActiveVideoMinFrameDuration());
    }
    if (m_Output != nullptr && IsValid(m_Output->GetMinFrameDuration()) && m_Output->GetMinFrameDuration().value > 0)
    {
        return MediaTimeSeconds(m_Output->GetMinFrameDuration());
    }
    return kDefaultFrameInterval;
}

// A clip's own size overrides the preset, as its frames are replayed unscaled.
void CaptureSession::SizeForPreset(int32_t& width, int32_t& height) const
{
    if (m_Device != nullptr && m_Device->GetClip() != nullptr)
    {
        width = m_Device->GetClip()->GetWidth();
        height = m_Device->GetClip()->GetHeight();
        return;
    }
    width = CapturePresetWidth(m_Preset);
    height = CapturePresetHeight(m_Preset);
}

void CaptureSession::StartRunning()
{
    // A second start while running does nothing. A missing input or output also returns silently,
    // so callers learn the outcome from IsRunning.
    if (m_Thread != nullptr || m_Device == nullptr || m_Output == nullptr)
    {
        return;
    }
    // Size and interval are settled before the thread exists, because it reads both without a
    // lock. Later preset or duration changes take effect at the next start.
    SizeForPreset(m_FrameWidth, m_FrameHeight);
    m_Interval = FrameInterval();
    m_Thread = std::make_unique<Thread>();
    m_Thread->SetName("VorlaCapture");
    if (!m_Thread->Run(&CaptureSession::SourceThread, this))
    {
        // Clearing the pointer makes IsRunning report false and lets a later start try again.
        m_Thread = nullptr;
        return;
    }
    // Raised before scheduling, because ScheduleDelivery captures the new value.
    ++m_Generation;
    ScheduleDelivery();
}

void CaptureSession::StopRunning()
{
    if (m_Thread == nullptr)
    {
        return;
    }
    // The thread must have ended before m_Thread is cleared: ProduceFrames reads that pointer on
    // every turn, and it works on a raw session pointer that the destructor is about to
    // invalidate.
    m_Thread->WaitForExit(true);
    m_Thread = nullptr;
    // A frame not taken before the stop is dropped.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Newest.imageBuffer != nullptr)
    {
        ReleaseSampleBuffer(m_Newest);
        std::lock_guard<std::mutex> pending(g_PendingMutex);
        --g_PendingFrames;
    }
}

void* CaptureSession::SourceThread(void* session)
{
    static_cast<CaptureSession*>(session)->ProduceFrames();
    return nullptr;
}

void CaptureSession::ProduceFrames()
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_Interval));
    auto next = Clock::now();
    while (!m_Thread->IsQuitSignaled())
    {
        PixelBuffer* buffer = nullptr;
        const std::shared_ptr<VideoClipReader>& clip = m_Device->GetClip();
        if (clip != nullptr)
        {
            // The clip loops: with 10 frames, m_FramesMade 23 replays frame 3. The counter is not
            // reset by a start, so a restarted session carries on where it left off.
            buffer = clip->CopyFrame(uint32_t(m_FramesMade % clip->GetFrameCount()), nullptr);
        }
        else
        {
            buffer = PixelBuffer::Create(m_FrameWidth, m_FrameHeight);
            for (int32_t y = 0; y < m_FrameHeight && buffer != nullptr; ++y)
            {
                uint32_t* row =
                    reinterpret_cast<uint32_t*>(buffer->GetBaseAddress() + size_t(y) * buffer->GetBytesPerRow());
                for (int32_t x = 0; x < m_FrameWidth; ++x)
                {
                    row[x] = CapturePatternPixel(m_Device->IsFrontFacing(), m_FramesMade, x, y);
                }
            }
        }
        if (buffer != nullptr)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Newest.imageBuffer != nullptr)
            {
                // Replacing an untaken frame leaves g_PendingFrames alone, as the slot was already
                // counted.
                ++m_Dropped;
                ReleaseSampleBuffer(m_Newest);
            }
            else
            {
                std::lock_guard<std::mutex> pending(g_PendingMutex);
                ++g_PendingFrames;
            }
            m_Newest = SampleBuffer{buffer, m_FramesMade, 1000};
            m_FrameMade.notify_all();
            g_PendingMade.notify_all();
        }
        ++m_FramesMade;
        // Advancing from the planned time, not from now, keeps sleep errors from adding up. After
        // a slow frame the loop runs without sleeping until it has caught up.
        next += interval;
        // Sleep in short pieces so that a stop does not wait a whole frame.
        while (!m_Thread->IsQuitSignaled() && Clock::now() < next)
        {
            std::this_thread::sleep_for(std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(5)));
        }
    }
}

// Returns true at once if a frame is already waiting, and false on timeout. The frame stays in the
// slot for the next delivery.
bool CaptureSession::WaitForFrame(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_FrameMade.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                [this] { return m_Newest.imageBuffer != nullptr; });
}

bool CaptureSession::WaitForAnyFrame(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(g_PendingMutex);
    return g_PendingMade.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [] { return g_PendingFrames > 0; });
}

void CaptureSession::DeliverNewestFrame()
{
    SampleBuffer frame;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The frame is moved out under the lock, and the callback runs after it is released. The
        // source thread can go on meanwhile, and a callback may call StopRunning, which takes
        // m_Mutex itself.
        frame = m_Newest;
        m_Newest = SampleBuffer{};
        if (frame.imageBuffer != nullptr)
        {
            std::lock_guard<std::mutex> pending(g_PendingMutex);
            --g_PendingFrames;
        }
    }
    if (frame.imageBuffer == nullptr)
    {
        return;
    }
    if (m_Output != nullptr && m_Output->GetSampleBufferDelegate())
    {
        // The copy keeps the function alive if the callback replaces the delegate or removes the
        // output while it runs.
        CaptureVideoDataOutput::SampleCallback callback = m_Output->GetSampleBufferDelegate();
        callback(frame);
    }
    ReleaseSampleBuffer(frame);
}

void CaptureSession::ScheduleDelivery()
{
    // A weak pointer keeps a queued block from prolonging the session's life. It relies on the
    // session being owned by a shared_ptr, which Create ensures.
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    // IsRunning alone cannot tell runs apart: if a block queued in run 1 executes after a stop and
    // a new start, the session is running, but 1 no longer matches 2.
    const int64_t generation = m_Generation;
    MainQueue::Main().PostDelayed(
        [weak, generation]
        {
            std::shared_ptr<CaptureSession> session = weak.lock();
            // A chain of an earlier run ends once the session has stopped or started again.
            if (session == nullptr || !session->IsRunning() || session->m_Generation != generation)
            {
                return;
            }
            session->DeliverNewestFrame();
            session->ScheduleDelivery();
        },
        0);
}
} // namespace VorlaKit
