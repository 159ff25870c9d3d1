/*
 * Builds test audio in memory, plays it through a system that renders on request, and measures
 * what comes out. Generated float samples are encoded as WAV or MP3 bytes, a MemoryFile carries
 * them into PullSystem::Create, and Render returns interleaved stereo for the measuring helpers.
 * PullSystem owns its system from construction to destruction, and the files given to it must
 * outlive it.
 */
#include "Platform/Audio/tests/MixTestSupport.h"

#include "Platform/Audio/VorlaMixKit.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace MixTest
{
// The sine starts at phase zero and goes equally to each channel. The frame count is cut to a
// whole number: 0.2 s at 48000 Hz gives 9600 frames.
std::vector<float> Tone(double frequency, int rate, double seconds, int channels, float amplitude)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<float> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        const float value = amplitude * float(std::sin(2.0 * M_PI * frequency * double(i) / rate));
        for (int c = 0; c < channels; ++c)
        {
            out[i * size_t(channels) + size_t(c)] = value;
        }
    }
    return out;
}

std::vector<float> Level(float value, int frames, int channels)
{
    return std::vector<float>(size_t(frames) * size_t(channels), value);
}

// `frames` holds interleaved samples, so its size already includes the channels. 100 mono samples
// at 16 bits make 200 data bytes and a file of 244 bytes.
std::vector<uint8_t> WavBytes(const std::vector<float>& frames, int channels, int rate, int bits, bool isFloat)
{
    const int bytesPerSample = bits / 8;
    const uint32_t dataBytes = uint32_t(frames.size() * size_t(bytesPerSample));
    std::vector<uint8_t> out(44 + dataBytes);
    // Writes the lowest byte first by shifting, as RIFF requires, whatever the byte order of the
    // host.
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
        }
    };
    auto put16 = [&](size_t at, uint32_t v)
    {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the data.
    put32(4, 36 + dataBytes);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    // Format tag 3 is IEEE float and 1 is integer PCM.
    put16(20, isFloat ? 3 : 1);
    put16(22, uint32_t(channels));
    put32(24, uint32_t(rate));
    put32(28, uint32_t(rate * channels * bytesPerSample));
    put16(32, uint32_t(channels * bytesPerSample));
    put16(34, uint32_t(bits));
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, dataBytes);
    uint8_t* p = out.data() + 44;
    for (float sample : frames)
    {
        // Clipped before scaling; a sample above 1.0 would otherwise overflow the integer range
        // and wrap to the opposite sign.
        const double clipped = std::clamp(double(sample), -1.0, 1.0);
        if (isFloat)
        {
            // Float samples need `bits` at 32: four bytes are written here, while the step to the
            // next sample is `bits` / 8.
            const float value = float(clipped);
            std::memcpy(p, &value, 4);
        }
        else if (bits == 8)
        {
            // 8-bit WAV is unsigned around 128, so -1, 0 and 1 become 1, 128 and 255.
            p[0] = uint8_t(std::lrint(clipped * 127.0 + 128.0));
        }
        else
        {
            // 64-bit arithmetic keeps the shift by 31 valid for 32-bit samples. At 16 bits the
            // scale is 32767, so -1.0 becomes -32767, stored as the bytes 01 80.
            const int64_t scale = (int64_t(1) << (bits - 1)) - 1;
            const int64_t value = std::llrint(clipped * double(scale));
            for (int i = 0; i < bytesPerSample; ++i)
            {
                p[i] = uint8_t(uint64_t(value) >> (8 * i));
            }
        }
        p += bytesPerSample;
    }
    return out;
}

std::vector<uint8_t> Mp3Bytes(const std::vector<float>& mono, int rate)
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    lame_init_params(lame);
    // LAME's documented worst case is 1.25 bytes per sample plus 7200; this stays above it for any
    // length.
    std::vector<uint8_t> out(mono.size() * 2 + 8192);
    std::vector<float> scaled(mono.size());
    // LAME's float input is scaled like 16-bit samples.
    for (size_t i = 0; i < mono.size(); ++i)
    {
        scaled[i] = mono[i] * 32767.0f;
    }
    // The input is mono, so both channel arguments point at the same samples.
    int written = lame_encode_buffer_ieee_float(lame, scaled.data(), scaled.data(), int(mono.size()), out.data(),
                                                int(out.size()));
    written += lame_encode_flush(lame, out.data() + written, int(out.size()) - written);
    // The LAME tag at the front tells the decoder the encoder's delay and padding.
    std::vector<uint8_t> tag(4096);
    // Fetched after the flush, when the totals are known, and before lame_close frees the encoder.
    // It overwrites the frame LAME reserved at the start, so the length stays the same.
    const size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= size_t(written))
    {
        std::memcpy(out.data(), tag.data(), tagBytes);
    }
    lame_close(lame);
    out.resize(size_t(std::max(written, 0)));
    return out;
}

// Output, format and voices are set before init, because the format can no longer be changed
// afterwards. The checks use EXPECT, since gtest's ASSERT macros return from the function and
// cannot be used in a constructor.
PullSystem::PullSystem(int maxChannels, int realVoices, int rate)
{
    const VorlaMix::KitEntries* kit = VorlaMix::GetKit();
    EXPECT_NE(kit, nullptr);
    EXPECT_EQ(kit->System_Create(&m_System), VORLAMIX_OK);
    EXPECT_EQ(m_System->setOutput(VORLAMIX_OUTPUTTYPE_PULL), VORLAMIX_OK);
    EXPECT_EQ(m_System->setSoftwareFormat(rate, VORLAMIX_SOUND_FORMAT_PCMFLOAT, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR),
              VORLAMIX_OK);
    EXPECT_EQ(m_System->setSoftwareChannels(realVoices), VORLAMIX_OK);
    EXPECT_EQ(m_System->init(maxChannels, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_OK);
}

PullSystem::~PullSystem()
{
    if (m_System != nullptr)
    {
        m_System->release();
    }
}

// Hands the result back unchecked, so a test can also expect a failure.
VORLAMIX_RESULT PullSystem::Create(MemoryFile& file, VORLAMIX_MODE mode, VorlaMix::Sound** sound,
                                   VORLAMIX_SOUND_TYPE suggested)
{
    VORLAMIX_CREATESOUNDEXINFO info = MemoryInfo(suggested);
    return m_System->createSound(NameOf(file), mode, &info, sound);
}

VorlaMix::Channel* PullSystem::Play(VorlaMix::Sound* sound, bool paused)
{
    VorlaMix::Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(VORLAMIX_CHANNEL_FREE, sound, paused, &channel), VORLAMIX_OK);
    return channel;
}

std::vector<float> PullSystem::Render(uint32_t frames)
{
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_EQ(VorlaMix::PullRender(m_System, out.data(), frames), VORLAMIX_OK);
    return out;
}

std::vector<float> Left(const std::vector<float>& stereo)
{
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
    {
        out[i] = stereo[2 * i];
    }
    return out;
}

std::vector<float> Right(const std::vector<float>& stereo)
{
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
    {
        out[i] = stereo[2 * i + 1];
    }
    return out;
}

// Compares neighbours inside the range only; a crossing into `begin` itself is not counted. For
// -0.5, 0, 0.5, -0.1, 0.2 the answer is 2, as leaving zero upwards does not count again.
int RisingZeroCrossings(const std::vector<float>& samples, size_t begin, size_t end)
{
    int count = 0;
    for (size_t i = begin + 1; i < end && i < samples.size(); ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            ++count;
        }
    }
    return count;
}

// An empty range gives 0, and an `end` past the samples is cut short.
float Peak(const std::vector<float>& samples, size_t begin, size_t end)
{
    float peak = 0.0f;
    for (size_t i = begin; i < end && i < samples.size(); ++i)
    {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

size_t SoundingEnd(const std::vector<float>& samples, float threshold)
{
    // Counts down with `i` one past the sample tested, so the unsigned index never drops below
    // zero. For 0, 0.5, 0 it returns 2; silence gives 0.
    for (size_t i = samples.size(); i > 0; --i)
    {
        if (std::fabs(samples[i - 1]) > threshold)
        {
            return i;
        }
    }
    return 0;
}

// `done` is asked before the clock, so a condition that already holds succeeds even with zero
// seconds. The deadline is checked only between calls, and a slow `done` can overrun it.
bool WaitUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}
} // namespace MixTest
