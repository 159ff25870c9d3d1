// The audio kit's mix: 32 voices of 44.1 kHz mono sounds at different positions and pitches,
// resampled to 48 kHz stereo in 1024-frame blocks for 60 s of audio (2,812 blocks), in pull mode.
// The reference sums the same 32 voices already resampled into 48 kHz stereo buffers, block by
// block. A third run sends each voice through its own low-pass and echo unit in its own channel
// group. Real time is 60 s: the items-per-second figure is seconds of audio mixed per second.
#include "Platform/Audio/MemoryFileCallbacks.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Measures how many seconds of audio are mixed per second, with the kit's voices set against a
// plain sum of ready-made buffers. KitMix writes tones as WAV images in memory, loads them as
// looping sounds, then pulls blocks from the system on the calling thread; a flag adds the effect
// units. The reference clears a block and adds 32 stereo buffers into it. All three runs render
// the same number of blocks and count 60 items per iteration, so their rates compare directly.
constexpr int kVoices = 32;
constexpr int kSourceRate = 44100;
constexpr int kOutputRate = 48000;
constexpr uint32_t kBlock = 1024;
// Integer division drops the last half block: 2,880,000 / 1024 gives 2812, just under 60 s.
constexpr uint32_t kBlocks = kOutputRate * 60 / kBlock;

std::vector<uint8_t> ToneWav(double frequency, int frames)
{
    std::vector<uint8_t> out(44 + size_t(frames) * 4);
    auto put32 = [&](size_t at, uint32_t v)
    {
        std::memcpy(out.data() + at, &v, 4);
    };
    auto put16 = [&](size_t at, uint16_t v)
    {
        std::memcpy(out.data() + at, &v, 2);
    };
    std::memcpy(out.data(), "RIFF", 4);
    put32(4, uint32_t(out.size() - 8));
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    // Format tag 3 marks IEEE float samples, which is why the sample width at offset 34 is 32
    // bits.
    put16(20, 3);
    put16(22, 1);
    put32(24, kSourceRate);
    put32(28, kSourceRate * 4);
    put16(32, 4);
    put16(34, 32);
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, uint32_t(frames) * 4);
    for (int i = 0; i < frames; ++i)
    {
        // At this amplitude 32 voices in step peak at 0.64, inside the float range of -1 to 1.
        const float value = 0.02f * float(std::sin(2.0 * M_PI * frequency * i / kSourceRate));
        std::memcpy(out.data() + 44 + size_t(i) * 4, &value, 4);
    }
    return out;
}

// Sets up a system of its own and releases it at the end, so every call starts from a fresh kit
// state. BENCHMARK_MAIN runs no engine start-up, hence the memory manager call here.
void KitMix(benchmark::State& state, bool effects)
{
    GetMemoryManager().InitializeCurrentThread(0);
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    VorlaMix::System* system = nullptr;
    VorlaMix::GetKit()->System_Create(&system);
    system->setSoftwareFormat(kOutputRate, VORLAMIX_SOUND_FORMAT_PCMFLOAT, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR);
    system->setSoftwareChannels(kVoices);
    system->init(64, VORLAMIX_INIT_NORMAL, nullptr);
    // Sized up front so that no file moves after its name has been passed to createSound. The
    // files are destroyed on return, after the system's release.
    std::vector<VorlaMix::MemoryFile> files(kVoices);
    std::vector<VorlaMix::Sound*> sounds(kVoices);
    for (int v = 0; v < kVoices; ++v)
    {
        // Every frequency makes a whole number of cycles in 5 s (voice 1: 237 Hz, 1,185 cycles),
        // so the loop point has no jump.
        files[v].bytes = ToneWav(200.0 + 37.0 * v, kSourceRate * 5);
        VORLAMIX_CREATESOUNDEXINFO info = VorlaMix::MemoryFileInfo(VORLAMIX_SOUND_TYPE_WAV);
        system->createSound(VorlaMix::MemoryFileName(files[v]), VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_NORMAL, &info,
                            &sounds[v]);
    }
    // Entries stay null without effects, and the play loop then leaves the channel's group alone.
    std::vector<VorlaMix::ChannelGroup*> groups(kVoices, nullptr);
    if (effects)
    {
        for (int v = 0; v < kVoices; ++v)
        {
            system->createChannelGroup("voice", &groups[v]);
            VorlaMix::DSP* lowpass = nullptr;
            VorlaMix::DSP* echo = nullptr;
            system->createDSPByType(VORLAMIX_DSP_TYPE_LOWPASS, &lowpass);
            system->createDSPByType(VORLAMIX_DSP_TYPE_ECHO, &echo);
            lowpass->setParameter(VORLAMIX_DSP_LOWPASS_CUTOFF, 2000.0f + 100.0f * float(v));
            echo->setParameter(VORLAMIX_DSP_ECHO_DELAY, 100.0f + 10.0f * float(v));
            groups[v]->addDSP(lowpass, nullptr);
            groups[v]->addDSP(echo, nullptr);
        }
    }
    std::vector<float> block(kBlock * 2);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<VorlaMix::Channel*> channels(kVoices);
        for (int v = 0; v < kVoices; ++v)
        {
            // Started paused, so that group, position, pitch and pan are all in place before the
            // voice is first mixed.
            system->playSound(VORLAMIX_CHANNEL_FREE, sounds[v], true, &channels[v]);
            if (groups[v] != nullptr)
            {
                channels[v]->setChannelGroup(groups[v]);
            }
            channels[v]->setPosition(unsigned(v * 1000), VORLAMIX_TIMEUNIT_PCM);
            // From 35,280 Hz for voice 0 to 62,622 Hz for voice 31; only voice 10 plays at the
            // source rate.
            channels[v]->setFrequency(float(kSourceRate) * (0.8f + 0.02f * float(v)));
            channels[v]->setPan(float(v % 5) * 0.4f - 0.8f);
            channels[v]->setPaused(false);
        }
        state.ResumeTiming();
        for (uint32_t b = 0; b < kBlocks; ++b)
        {
            VorlaMix::PullRender(system, block.data(), kBlock);
            benchmark::DoNotOptimize(block.data());
        }
        state.PauseTiming();
        // Each iteration starts 32 new channels, so the old ones are stopped here, outside the
        // timing, to keep them from adding up.
        for (VorlaMix::Channel* channel : channels)
        {
            channel->stop();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
    system->release();
}

void BM_KitMix32Voices(benchmark::State& state)
{
    KitMix(state, false);
}

void BM_KitMix32VoicesLowPassAndEcho(benchmark::State& state)
{
    KitMix(state, true);
}

void BM_SumPreResampledBuffers(benchmark::State& state)
{
    // Each voice's 60 s already at 48 kHz stereo would be 23 MB; the sum reads them in a 5 s loop,
    // as the kit's voices loop their 5 s sounds.
    const size_t loopFrames = size_t(kOutputRate) * 5;
    std::vector<std::vector<float>> voices(kVoices, std::vector<float>(loopFrames * 2));
    for (int v = 0; v < kVoices; ++v)
    {
        for (size_t i = 0; i < loopFrames; ++i)
        {
            const float value = 0.02f * float(std::sin(2.0 * M_PI * (200.0 + 37.0 * v) * double(i) / kOutputRate));
            voices[v][2 * i] = value;
            voices[v][2 * i + 1] = value;
        }
    }
    std::vector<float> block(kBlock * 2);
    for (auto _ : state)
    {
        for (uint32_t b = 0; b < kBlocks; ++b)
        {
            std::memset(block.data(), 0, block.size() * sizeof(float));
            // The modulus is one block short of the buffer, so a read cannot run past the end:
            // block 233 starts at frame 238,592, and block 234 wraps to frame 640.
            const size_t start = (size_t(b) * kBlock) % (loopFrames - kBlock);
            for (int v = 0; v < kVoices; ++v)
            {
                const float* in = voices[v].data() + start * 2;
                // Counts floats, not frames: left and right samples are summed alike.
                for (uint32_t i = 0; i < kBlock * 2; ++i)
                {
                    block[i] += in[i];
                }
            }
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
}
} // namespace

BENCHMARK(BM_KitMix32Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitMix32VoicesLowPassAndEcho)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumPreResampledBuffers)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
