// The kit's outputs; the only audio source that includes SDL.
#include "Platform/Audio/MixOutput.h"

#include "Platform/Audio/MixSystem.h"
#include "Runtime/Core/Utilities/SystemLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

namespace VorlaMix
{
namespace
{
// SDL's audio entry points, loaded when an SDL output is first asked for: linking SDL would load it
// and every library behind it into every process.
struct SdlAudio
{
    // decltype takes each signature from the SDL header without calling the function, so nothing
    // here has to be linked.
    decltype(&::SDL_InitSubSystem) initSubSystem;
    decltype(&::SDL_QuitSubSystem) quitSubSystem;
    decltype(&::SDL_GetNumAudioDevices) getNumAudioDevices;
    decltype(&::SDL_GetAudioDeviceName) getAudioDeviceName;
    decltype(&::SDL_OpenAudioDevice) openAudioDevice;
    decltype(&::SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&::SDL_PauseAudioDevice) pauseAudioDevice;
};

SdlAudio g_Sdl{};
// Stays null until every entry point has resolved, so a non-null pointer means the whole of g_Sdl
// can be called.
const SdlAudio* g_LoadedSdl = nullptr;
std::once_flag g_SdlOnce;

// Tries the library once per process; call_once makes other threads wait for the first try. A
// failed try is not repeated, and every later call returns null again.
const SdlAudio* LoadSdl()
{
    std::call_once(g_SdlOnce,
                   []
                   {
                       SystemLibrary library;
                       std::string reason;
                       if (!library.Open("libSDL2-2.0.so.0", reason))
                       {
                           return;
                       }
                       library.Resolve("SDL_InitSubSystem", g_Sdl.initSubSystem);
                       library.Resolve("SDL_QuitSubSystem", g_Sdl.quitSubSystem);
                       library.Resolve("SDL_GetNumAudioDevices", g_Sdl.getNumAudioDevices);
                       library.Resolve("SDL_GetAudioDeviceName", g_Sdl.getAudioDeviceName);
                       library.Resolve("SDL_OpenAudioDevice", g_Sdl.openAudioDevice);
                       library.Resolve("SDL_CloseAudioDevice", g_Sdl.closeAudioDevice);
                       library.Resolve("SDL_PauseAudioDevice", g_Sdl.pauseAudioDevice);
                       if (library.Missing().empty())
                       {
                           g_LoadedSdl = &g_Sdl;
                       }
                   });
    return g_LoadedSdl;
}

// The monotonic clock does not jump when the system time is set, so differences between two calls
// can pace the mixer.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Blocks mixed by the kit's mixer thread. The no-sound output paces itself by the monotonic clock;
// the SDL output fills the ring whenever it has room for a block.
class ThreadedOutput : public Output
{
public:
    // Holds the system by reference, so the system has to outlive the output and its thread.
    explicit ThreadedOutput(SystemImpl& system)
        : m_System(system)
    {
    }

    VORLAMIX_RESULT Start() override
    {
        const size_t blockSamples = size_t(m_System.m_BlockLength) * m_System.OutputChannels();
        // The block is sized before the thread starts, since the thread renders into it at once.
        m_Block.assign(blockSamples, 0.0f);
        m_Thread.SetName("VorlaMix Mixer");
        if (!m_Thread.Run(&ThreadMain, this))
        {
            return VORLAMIX_ERR_MEMORY;
        }
        return VORLAMIX_OK;
    }

    void Stop() override
    {
        if (m_Thread.IsRunning())
        {
            // The flag is set before the signal, so a thread woken from its wait finds it on the
            // next loop test. WaitForExit then ensures that nothing renders after Stop returns; a
            // call with no running thread does nothing.
            m_Quit.store(true);
            m_Wake.Signal();
            m_Thread.WaitForExit();
        }
    }

protected:
    static void* ThreadMain(void* self)
    {
        static_cast<ThreadedOutput*>(self)->Run();
        return nullptr;
    }

    virtual void Run() = 0;

    SystemImpl& m_System;
    Thread m_Thread;
    std::atomic<bool> m_Quit{false};
    PlatformSemaphore m_Wake;
    KitVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Block;
};

class NoSoundOutput final : public ThreadedOutput
{
public:
    using ThreadedOutput::ThreadedOutput;

    // The thread is stopped here rather than in the base, because Run belongs to this class and
    // must not outlive it.
    ~NoSoundOutput() override { Stop(); }

private:
    void Run() override
    {
        const double blockSeconds = double(m_System.m_BlockLength) / m_System.m_SampleRate;
        double next = MonotonicSeconds();
        while (!m_Quit.load())
        {
            m_System.RenderBlocks(m_Block.data(), 1);
            // The deadline moves by exactly one block instead of being taken from the current
            // time, so mixing time does not add up as drift. With 1024 frames at 48000 Hz a block
            // lasts 21.3 ms; if mixing took 5 ms, the wait is 16.3 ms. A delay under a second is
            // made up by rendering without waits.
            next += blockSeconds;
            const double wait = next - MonotonicSeconds();
            if (wait > 0)
            {
                m_Wake.TimedWaitForSignal(wait);
            }
            else if (wait < -1.0)
            {
                // After a long stall the clock starts over rather than racing to catch up.
                next = MonotonicSeconds();
            }
        }
    }
};

// Two threads share the ring: the mixer thread in Run writes and SDL's thread in DeviceCallback
// reads. Each moves only its own counter, so no lock is needed. The counters run on without
// wrapping, their difference is the number of frames waiting, and only the slot is taken modulo
// the ring's size.
class SdlOutput final : public ThreadedOutput
{
public:
    SdlOutput(SystemImpl& system, int driver)
        : ThreadedOutput(system)
        , m_Driver(driver)
    {
    }

    // The order keeps the ring alive for its users: first the mixer thread ends, then closing the
    // device ends the callbacks, and the members go last. The two tests let a Start that failed
    // halfway be undone just as far as it came.
    ~SdlOutput() override
    {
        Stop();
        if (m_Device != 0)
        {
            g_Sdl.closeAudioDevice(m_Device);
        }
        if (m_AudioStarted)
        {
            g_Sdl.quitSubSystem(SDL_INIT_AUDIO);
        }
    }

    VORLAMIX_RESULT Start() override
    {
        if (LoadSdl() == nullptr || g_Sdl.initSubSystem(SDL_INIT_AUDIO) != 0)
        {
            return VORLAMIX_ERR_OUTPUT_INIT;
        }
        // Set as soon as SDL's audio has started, so the destructor gives it back even if a later
        // step fails.
        m_AudioStarted = true;
        std::string name;
        const bool named = SdlPlaybackDeviceName(m_Driver, name);
        const int channels = m_System.OutputChannels();
        // At least two blocks, so one can be filled while the other is played; a block of 1024
        // with a count of 4 gives 4096 frames.
        m_RingFrames = m_System.m_BlockLength * uint32_t(std::max(2, m_System.m_BlockCount));
        m_Ring.assign(size_t(m_RingFrames) * channels, 0.0f);
        SDL_AudioSpec want{};
        want.freq = m_System.m_SampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = Uint8(channels);
        // SDL keeps this count in 16 bits, so it is capped at 32768, the largest power of two that
        // fits.
        want.samples = Uint16(std::min<uint32_t>(m_System.m_BlockLength, 32768));
        want.callback = &DeviceCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // A null name asks SDL for the default device. The final 0 allows no changes to the
        // format, so SDL converts where needed and the callback can rely on floats at the wanted
        // rate and channel count.
        m_Device = g_Sdl.openAudioDevice(named ? name.c_str() : nullptr, 0, &want, &have, 0);
        if (m_Device == 0)
        {
            return VORLAMIX_ERR_OUTPUT_INIT;
        }
        // SDL opens a device paused, so the mixer thread can start filling the ring before the
        // callbacks begin. If the thread fails, the open device is left to the destructor.
        const VORLAMIX_RESULT started = ThreadedOutput::Start();
        if (started != VORLAMIX_OK)
        {
            return started;
        }
        g_Sdl.pauseAudioDevice(m_Device, 0);
        return VORLAMIX_OK;
    }

    void Stop() override
    {
        if (m_Device != 0)
        {
            // The device is paused first, so it does not go on asking for frames while the mixer
            // thread winds down.
            g_Sdl.pauseAudioDevice(m_Device, 1);
        }
        ThreadedOutput::Stop();
    }

    // Whole blocks only: 2500 frames taken at a block length of 1024 count as 2. Silence filled in
    // by the callback is not included.
    uint64_t BlocksTaken() const override { return m_FramesTaken.load() / m_System.m_BlockLength; }

private:
    void Run() override
    {
        const uint32_t block = m_System.m_BlockLength;
        const int channels = m_System.OutputChannels();
        const double blockSeconds = double(block) / m_System.m_SampleRate;
        while (!m_Quit.load())
        {
            const uint64_t written = m_Written.load(std::memory_order_relaxed);
            // The acquire pairs with the callback's release: a slot counts as free only after its
            // frames have been copied out.
            const uint64_t read = m_Read.load(std::memory_order_acquire);
            // Waits unless a whole block fits. With 2048 ring frames and 1572 waiting, another
            // 1024 would overwrite unread ones. The callback never signals, so the thread looks
            // again every quarter of a block; only Stop wakes it sooner.
            if (written - read + block > m_RingFrames)
            {
                m_Wake.TimedWaitForSignal(blockSeconds / 4);
                continue;
            }
            m_System.RenderBlocks(m_Block.data(), 1);
            for (uint32_t i = 0; i < block; ++i)
            {
                const size_t slot = size_t((written + i) % m_RingFrames) * channels;
                std::memcpy(&m_Ring[slot], &m_Block[size_t(i) * channels], sizeof(float) * channels);
            }
            // Published after the copy, so a reader that sees the new count also sees the frames
            // behind it.
            m_Written.store(written + block, std::memory_order_release);
        }
    }

    // SDL's thread: copies finished frames out of the ring and nothing else.
    static void DeviceCallback(void* self, Uint8* stream, int length)
    {
        auto* output = static_cast<SdlOutput*>(self);
        const int channels = output->m_System.OutputChannels();
        auto* out = reinterpret_cast<float*>(stream);
        // Bytes to frames: 4096 bytes of stereo floats are 512 frames.
        const uint32_t wanted = uint32_t(length) / (sizeof(float) * channels);
        const uint64_t read = output->m_Read.load(std::memory_order_relaxed);
        const uint64_t written = output->m_Written.load(std::memory_order_acquire);
        const uint32_t available = uint32_t(std::min<uint64_t>(written - read, wanted));
        for (uint32_t i = 0; i < available; ++i)
        {
            const size_t slot = size_t((read + i) % output->m_RingFrames) * channels;
            std::memcpy(out + size_t(i) * channels, &output->m_Ring[slot], sizeof(float) * channels);
        }
        // When the ring runs short the rest of the stream is filled with silence. The read counter
        // moves by the frames really copied, so late ones are delayed and not lost.
        std::memset(out + size_t(available) * channels, 0, (wanted - available) * sizeof(float) * channels);
        output->m_Read.store(read + available, std::memory_order_release);
        output->m_FramesTaken.fetch_add(available);
    }

    int m_Driver;
    bool m_AudioStarted = false;
    SDL_AudioDeviceID m_Device = 0;
    KitVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Ring;
    uint32_t m_RingFrames = 0;
    std::atomic<uint64_t> m_Written{0};
    std::atomic<uint64_t> m_Read{0};
    std::atomic<uint64_t> m_FramesTaken{0};
};

// Has no thread and asks for no blocks itself, so Start has nothing that can fail and Stop nothing
// to wait for.
class PullOutput final : public Output
{
public:
    VORLAMIX_RESULT Start() override { return VORLAMIX_OK; }

    void Stop() override {}
};
} // namespace

// The output comes back not yet started, and null for a type outside the three.
std::unique_ptr<Output> MakeOutput(VORLAMIX_OUTPUTTYPE type, SystemImpl& system, int driver)
{
    switch (type)
    {
        case VORLAMIX_OUTPUTTYPE_NOSOUND:
            return std::make_unique<NoSoundOutput>(system);
        case VORLAMIX_OUTPUTTYPE_SDL:
            return std::make_unique<SdlOutput>(system, driver);
        case VORLAMIX_OUTPUTTYPE_PULL:
            return std::make_unique<PullOutput>();
        default:
            return nullptr;
    }
}

int SdlPlaybackDeviceCount()
{
    const SdlAudio* sdl = LoadSdl();
    if (sdl == nullptr || sdl->initSubSystem(SDL_INIT_AUDIO) != 0)
    {
        return 0;
    }
    const int count = sdl->getNumAudioDevices(0);
    // SDL counts its starts: this one is given back at once, an open device keeps its own.
    sdl->quitSubSystem(SDL_INIT_AUDIO);
    // SDL answers -1 when it cannot tell the number of devices, which is reported as none.
    return std::max(count, 0);
}

bool SdlPlaybackDeviceName(int index, std::string& name)
{
    const SdlAudio* sdl = LoadSdl();
    if (sdl == nullptr || sdl->initSubSystem(SDL_INIT_AUDIO) != 0)
    {
        return false;
    }
    const char* found = sdl->getAudioDeviceName(index, 0);
    if (found != nullptr)
    {
        // Copied before the subsystem is given back, since the string belongs to SDL. Without a
        // device at that index `name` stays as it was and the answer is false.
        name = found;
    }
    sdl->quitSubSystem(SDL_INIT_AUDIO);
    return found != nullptr;
}
} // namespace VorlaMix
