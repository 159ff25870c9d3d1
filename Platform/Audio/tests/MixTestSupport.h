#pragma once

// Fixtures of the kit's tests: generated tones and files, sounds over memory through the user file
// callbacks, and a system on the pull output.
#include "Platform/Audio/MemoryFileCallbacks.h"
#include "Runtime/Audio/Kit/VorlaMix.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace MixTest
{
std::vector<float> Tone(double frequency, int rate, double seconds, int channels = 1, float amplitude = 0.5f);
// Constant level; a sound whose every sample is known.
std::vector<float> Level(float value, int frames, int channels = 1);

// A RIFF WAVE file of the frames: `bits` 8, 16, 24 or 32 for PCM, or float when `isFloat`.
std::vector<uint8_t> WavBytes(const std::vector<float>& frames, int channels, int rate, int bits = 16,
                              bool isFloat = false);
std::vector<uint8_t> Mp3Bytes(const std::vector<float>& mono, int rate);

using VorlaMix::MemoryFile;

inline VORLAMIX_CREATESOUNDEXINFO MemoryInfo(VORLAMIX_SOUND_TYPE suggested = VORLAMIX_SOUND_TYPE_UNKNOWN)
{
    return VorlaMix::MemoryFileInfo(suggested);
}

inline const char* NameOf(const MemoryFile& file)
{
    return VorlaMix::MemoryFileName(file);
}

// A system on the pull output at 48000 Hz, stereo, 1024-frame blocks.
class PullSystem
{
public:
    explicit PullSystem(int maxChannels = 32, int realVoices = 32, int rate = 48000);
    ~PullSystem();

    VorlaMix::System* operator->() const { return m_System; }

    VorlaMix::System* Get() const { return m_System; }

    VORLAMIX_RESULT Create(MemoryFile& file, VORLAMIX_MODE mode, VorlaMix::Sound** sound,
                           VORLAMIX_SOUND_TYPE suggested = VORLAMIX_SOUND_TYPE_UNKNOWN);
    VorlaMix::Channel* Play(VorlaMix::Sound* sound, bool paused = false);
    // Interleaved stereo.
    std::vector<float> Render(uint32_t frames);

private:
    VorlaMix::System* m_System = nullptr;
};

// The left channel of interleaved stereo.
std::vector<float> Left(const std::vector<float>& stereo);
std::vector<float> Right(const std::vector<float>& stereo);
// Sign changes from negative to non-negative.
int RisingZeroCrossings(const std::vector<float>& samples, size_t begin, size_t end);
float Peak(const std::vector<float>& samples, size_t begin, size_t end);
// Index one past the last sample above `threshold` in magnitude.
size_t SoundingEnd(const std::vector<float>& samples, float threshold = 1e-3f);

// Polls until `done` answers true or `seconds` pass; for the threads the kit runs itself.
bool WaitUntil(const std::function<bool()>& done, double seconds = 10.0);
} // namespace MixTest
