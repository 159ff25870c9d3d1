// One frame of 512 attached channel instances of a looping 3D sound (32 of them real voices, the
// project default) whose owner sets volume, pitch and 3D attributes on each, then the sound
// manager's update, against the same three calls made straight on the 512 kit channels. Both run
// on the pull kit in one process, alternately, timed in thread processor time. Counters: the two
// times per frame and their ratio. Aim: the instances within 2x of the kit channels. Figures worth
// keeping come from the release preset.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Size of each of the two channel sets, so 1024 channels are alive during the timed loop.
constexpr int kChannels = 512;

// Processor time of the calling thread in seconds. Time spent preempted or on other threads, such
// as a mixer's, does not count.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A one-second 16-bit mono tone at 44100 Hz.
std::string WriteTone()
{
    const uint32_t frames = 44100;
    // 44 header bytes and two bytes per frame: 44 + 88,200 = 88,244 bytes.
    std::vector<uint8_t> bytes(44 + frames * 2);
    // Copies the value in the host's byte order, which matches the little-endian WAV format on a
    // little-endian machine.
    auto put32 = [&](size_t at, uint32_t v)
    {
        std::memcpy(bytes.data() + at, &v, 4);
    };
    auto put16 = [&](size_t at, uint16_t v)
    {
        std::memcpy(bytes.data() + at, &v, 2);
    };
    std::memcpy(bytes.data(), "RIFF", 4);
    // The RIFF size leaves out its own tag and size field, hence the 8 taken off: 88,236.
    put32(4, uint32_t(bytes.size() - 8));
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    // Bytes per second, rate times the two-byte frame; it has to agree with the block size and bit
    // depth written after it.
    put32(28, 44100 * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(bytes.data() + 36, "data", 4);
    put32(40, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
    {
        // A step of 0.06 radians per frame at 44100 Hz is a tone of about 421 Hz. The peak of 8000
        // stays well inside the 16-bit range, and the cast to unsigned keeps the bits of negative
        // samples.
        put16(44 + size_t(i) * 2, uint16_t(int16_t(8000.0 * std::sin(i * 0.06))));
    }
    const std::string path = "/tmp/vorla-sound-channel-bench.wav";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// Starts the engine and the audio system once per process. The benchmark library may call the
// benchmark function several times while it settles on an iteration count, and those calls all get
// the same manager.
SoundManager& StartAudio()
{
    static SoundManager* sounds = []
    {
        GetMemoryManager().InitializeCurrentThread(0);
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
        auto* manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kAudioManagerSlot, manager);
        // Both sets of 512 channels play at once; 32 real voices, the project default.
        manager->EditRequestedSettings().virtualVoiceCount = 2 * kChannels;
        // The voice count is edited above, before this call, so the audio system starts with room
        // for 2 * 512 = 1024 virtual voices. The sound manager is fetched only afterwards.
        manager->AfterLoad(0);
        return GetSoundManager();
    }();
    return *sounds;
}

// Produces the values for one frame from the channel number and the frame index. Both halves of an
// iteration read it at the same index, so they set identical values.
struct Frame
{
    int index = 0;

    // Cycles through 0.5, 0.75 and 1.0, so a channel's volume differs from the frame before and an
    // unchanged-value shortcut cannot skip the work.
    float Volume(int channel) const { return 0.5f + 0.25f * float((channel + index) % 3); }

    // Runs from 0.9 to 1.09 in twenty steps.
    float Pitch(int channel) const { return 0.9f + 0.01f * float((channel + index) % 20); }

    // Lays the channels out 32 to a row in 16 rows and drifts them along z by 0.01 per frame.
    // Channel 33 starts at x = -15, z = 1.
    VORLAMIX_VECTOR Position(int channel) const
    {
        return {float(channel % 32) - 16.0f, 0.0f, float(channel / 32) + 0.01f * float(index)};
    }
};

// Each iteration times the instance half and then the kit half, adding to separate totals, so slow
// changes in machine speed fall on both alike.
void BM_SoundChannelFrame(benchmark::State& state)
{
    SoundManager& sounds = StartAudio();
    StreamedResource resource;
    resource.m_Source = WriteTone().c_str();
    SoundHandle handle =
        sounds.GetHandle(resource, -1, VORLAMIX_CREATESAMPLE | VORLAMIX_3D | VORLAMIX_LOOP_NORMAL, 0, 0, false);
    std::vector<SoundChannel> instances;
    for (int i = 0; i < kChannels; ++i)
    {
        instances.push_back(handle.CreateChannel(false));
    }
    std::vector<VorlaMix::Channel*> direct;
    for (int i = 0; i < kChannels; ++i)
    {
        VorlaMix::Channel* channel = nullptr;
        // Plays the very sound the handle holds, so both sets share one sample and its mode.
        sounds.GetSystem()->playSound(VORLAMIX_CHANNEL_FREE, handle.GetInstance()->GetSound(), false, &channel);
        direct.push_back(channel);
    }
    // Matches the drift in Frame::Position: 0.01 per frame at 60 frames a second is 0.6 per
    // second.
    const VORLAMIX_VECTOR velocity{0.0f, 0.0f, 0.6f};
    const float baseFrequency = instances[0]->GetBaseFrequency();
    double instanceTime = 0.0;
    double directTime = 0.0;
    int64_t frames = 0;
    Frame frame;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        for (int i = 0; i < kChannels; ++i)
        {
            SoundChannelInstance* instance = instances[size_t(i)].Get();
            instance->m_Volume = frame.Volume(i);
            instance->UpdateVolume();
            instance->m_Pitch = frame.Pitch(i);
            instance->UpdatePitch();
            const VORLAMIX_VECTOR position = frame.Position(i);
            instance->set3DAttributes(&position, &velocity);
        }
        sounds.Update();
        // One clock reading ends the instance half, manager update included, and starts the kit
        // half.
        const double middle = ThreadSeconds();
        for (int i = 0; i < kChannels; ++i)
        {
            VorlaMix::Channel* channel = direct[size_t(i)];
            channel->setVolume(frame.Volume(i));
            // The kit takes a frequency rather than a pitch factor, so the pitch is multiplied by
            // the base frequency; with a base of 44100, a pitch of 0.9 gives 39,690.
            channel->setFrequency(frame.Pitch(i) * baseFrequency);
            const VORLAMIX_VECTOR position = frame.Position(i);
            channel->set3DAttributes(&position, &velocity);
        }
        const double end = ThreadSeconds();
        instanceTime += middle - start;
        directTime += end - middle;
        ++frames;
        // Advances after both halves, so they never see different frames.
        ++frame.index;
    }
    state.counters["instances_us"] = instanceTime / double(frames) * 1e6;
    state.counters["kit_us"] = directTime / double(frames) * 1e6;
    state.counters["ratio"] = instanceTime / directTime;
    for (SoundChannel& instance : instances)
    {
        // Both sets are stopped because the audio system outlives this call, and a further run
        // starts 1024 channels again.
        instance->Stop();
    }
    for (VorlaMix::Channel* channel : direct)
    {
        channel->stop();
    }
}

// The benchmark's own time column covers both halves together; the comparison is in the counters.
BENCHMARK(BM_SoundChannelFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

BENCHMARK_MAIN();
