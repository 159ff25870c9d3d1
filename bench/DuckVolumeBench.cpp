// "Duck Volume" over 60 s of stereo 48 kHz audio in 512-frame blocks, called through the plug-in
// effect adapter's kit read callback as the kit's mixing thread calls it, against the same formula
// written as one plain loop over the same buffer (one envelope step and one power per sample, no
// state record, no adapter). Counters: real-time factor of the adapter path and the ratio of the
// two times. Aims: within 1.5x of the plain loop and at least 100x real time on one core. Figures
// worth keeping come from the release preset.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr unsigned kBlock = 512;
constexpr int kChannels = 2;
constexpr unsigned kRate = 48000;
constexpr unsigned kBlocks = 60 * kRate / kBlock;

// A signal and a key with some movement, so the detector crosses the threshold and the knee.
void MakeSignals(std::vector<float>& input, std::vector<float>& key)
{
    const size_t samples = size_t(kBlock) * kChannels;
    input.resize(samples);
    key.resize(samples);
    for (size_t i = 0; i < samples; ++i)
    {
        input[i] = 0.5f * std::sin(float(i) * 0.01f);
        key[i] = (i / 256) % 2 == 0 ? 0.8f : 0.01f;
    }
}

void BM_DuckVolumeThroughAdapter(benchmark::State& benchmarkState)
{
    RunInitCallbacks();
    VorlaMix::System* system = nullptr;
    VorlaMix::MixKitEntries().System_Create(&system);
    system->init(32, 0, nullptr);
    AudioPluginEffectDefinition definition;
    FillDuckVolumeDefinition(definition);
    std::vector<float> input;
    std::vector<float> key;
    MakeSignals(input, key);
    std::vector<float> slice(key.size());
    std::vector<float> output(input.size());
    MixerEffectInstance instance;
    AudioPluginEffect wrapper(definition, false);
    VorlaMix::DSP* unit = wrapper.CreateInstance(system, &instance, slice.data());
    const float parameters[] = {-20.0f, 4.0f, 0.01f, 0.2f, 0.0f, 6.0f, 0.5f};
    for (int i = 0; i < kDuckVolumeParameterCount; ++i)
    {
        unit->setParameter(i, parameters[i]);
    }
    const VORLAMIX_DSP_DESCRIPTION& kit = wrapper.GetDescription().kitDescription;
    VORLAMIX_DSP_STATE kitState{reinterpret_cast<VORLAMIX_DSP*>(unit), nullptr};
    AudioClockRecord& clock = GetAudioClockRecord();
    clock.sampleRate.store(kRate);
    for (auto _ : benchmarkState)
    {
        for (unsigned b = 0; b < kBlocks; ++b)
        {
            // The sender refills the slice each block; the adapter empties it after the read.
            std::copy(key.begin(), key.end(), slice.begin());
            clock.dspTick.fetch_add(kBlock, std::memory_order_relaxed);
            kit.read(&kitState, input.data(), output.data(), kBlock, kChannels, kChannels);
        }
        benchmark::DoNotOptimize(output.data());
    }
    benchmarkState.counters["realtime_x"] =
        benchmark::Counter(60.0 * double(benchmarkState.iterations()), benchmark::Counter::kIsRate);
    unit->release();
    system->release();
}

void BM_DuckVolumePlainLoop(benchmark::State& benchmarkState)
{
    std::vector<float> input;
    std::vector<float> key;
    MakeSignals(input, key);
    std::vector<float> output(input.size());
    const float threshold = -20.0f, ratio = 4.0f, attackTime = 0.01f, releaseTime = 0.2f, makeUpGain = 0.0f,
                knee = 6.0f, mix = 0.5f;
    float envelope = 0.0f;
    for (auto _ : benchmarkState)
    {
        for (unsigned b = 0; b < kBlocks; ++b)
        {
            const float perSecond = float(kChannels) * float(kRate);
            const float attack = 1.0f - std::pow(0.00999999f, 1.0f / (perSecond * attackTime));
            const float release = 1.0f - std::pow(0.00999999f, 1.0f / (perSecond * releaseTime));
            const float makeUp = std::pow(10.0f, 0.05f * makeUpGain);
            const float inverseThreshold = std::pow(10.0f, -0.1f * threshold);
            const float kneeLow = std::pow(10.0f, -0.1f * knee);
            const float kneeHigh = 1.0f / kneeLow;
            const float e = (1.0f / ratio - 1.0f) * 0.5f;
            for (size_t i = 0; i < input.size(); ++i)
            {
                const float x = input[i];
                const float d = x + (key[i] - x) * mix;
                const float p = d * d + 1e-11f;
                envelope += (p - envelope) * (p > envelope ? attack : release) + 1e-16f;
                const float r = inverseThreshold * envelope;
                float gain = makeUp;
                if (r >= kneeHigh)
                {
                    gain = makeUp * std::pow(r, e);
                }
                else if (r >= kneeLow)
                {
                    const float w = 10.0f * std::log10(r) + knee;
                    gain = makeUp * std::pow(10.0f, w * w * e * 0.025f / knee);
                }
                output[i] = x * gain;
            }
        }
        benchmark::DoNotOptimize(output.data());
    }
    benchmarkState.counters["realtime_x"] =
        benchmark::Counter(60.0 * double(benchmarkState.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_DuckVolumeThroughAdapter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DuckVolumePlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
