// A 60 s offline render (the kit's pull output, 48 kHz) of 32 tone voices routed through a mixer of
// four groups, each with an "EmbeddedFader", with a "Duck Volume" on one group keyed by a "Send"
// from another and a Send/Receive pair into the master, and one snapshot transition per second;
// against the same 32 voices mixed bare into the kit's master group in the same run. The mixer is
// evaluated once per 60 Hz frame. Counter: real-time factor. Aims: the mixer within 3x of the bare
// mix, and at least 50x real time on one core. Figures worth keeping come from the release preset.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/tests/MixerConstantBuilder.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kVoices = 32;
constexpr unsigned kFrameSamples = 800; // 48000 / 60
constexpr int kFrames = 60 * 60;

VORLAMIX_RESULT Tone(VORLAMIX_DSP_STATE*, float*, float* out, unsigned int length, int, int channels)
{
    static thread_local float phase = 0.0f;
    for (unsigned int i = 0; i < length; ++i)
    {
        const float v = 0.02f * std::sin(phase);
        // Kept within one turn: a phase left to grow costs the sine more with every second
        // rendered, and once past about 2^21 the step no longer moves it and the tone stops.
        phase += 0.05f;
        if (phase >= 6.2831855f)
        {
            phase -= 6.2831855f;
        }
        for (int c = 0; c < channels; ++c)
        {
            out[size_t(i) * size_t(channels) + size_t(c)] = v;
        }
    }
    return VORLAMIX_OK;
}

AudioManager& StartAudio()
{
    static AudioManager* manager = []
    {
        GetMemoryManager().InitializeCurrentThread(0);
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
        auto* created = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kAudioManagerSlot, created);
        created->EditRequestedSettings().realVoiceCount = 2 * kVoices;
        created->AfterLoad(0);
        return created;
    }();
    return *manager;
}

// Groups: 0 master, 1 music, 2 effects, 3 voice. Values: 0..3 the volumes, 4 pitch, 5 and 6 the
// Sends' wet levels, 7.. the Duck Volume's seven parameters.
MixerTest::MixerRecipe BenchRecipe()
{
    using MixerTest::Group;
    MixerTest::MixerRecipe recipe;
    recipe.groups = {Group(-1, 0, 4), Group(0, 1, 4), Group(0, 2, 4), Group(0, 3, 4)};
    recipe.effects = {
        {kMixerEffectEmbeddedFader, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}},
        {kMixerEffectReceive, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}},
        {kMixerEffectEmbeddedFader, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}},
        {kMixerEffectDuckVolume, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {7, 8, 9, 10, 11, 12, 13}},
        {kMixerEffectEmbeddedFader, 2, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}},
        {kMixerEffectSend, 2, 1, 5, kMixerNoIndex, false, {}},
        {kMixerEffectEmbeddedFader, 3, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}},
        {kMixerEffectSend, 3, 3, 6, kMixerNoIndex, false, {}},
    };
    recipe.numSideChainBuffers = 2;
    recipe.snapshots = {
        {"Day", {0, -3, -6, 0, 1, -10, 0, -30, 4, 0.01f, 0.2f, 0, 6, 1}, {}, {}},
        {"Night", {-2, -12, -3, 0, 1, -20, 0, -30, 4, 0.01f, 0.2f, 0, 6, 1}, {1}, {1}},
    };
    recipe.groupNames = std::string("Master\0Music\0Effects\0Voice\0", 27);
    return recipe;
}

struct Voices
{
    void Play(VorlaMix::System* system, VorlaMix::ChannelGroup* const* groups, int groupCount)
    {
        VORLAMIX_DSP_DESCRIPTION description{};
        std::strncpy(description.name, "Tone", sizeof(description.name));
        description.read = &Tone;
        for (int i = 0; i < kVoices; ++i)
        {
            VorlaMix::DSP* tone = nullptr;
            VorlaMix::Channel* channel = nullptr;
            system->createDSP(&description, &tone);
            system->playDSP(VORLAMIX_CHANNEL_FREE, tone, true, &channel);
            channel->setChannelGroup(groups[i % groupCount]);
            channel->setPaused(false);
            tones.push_back(tone);
            channels.push_back(channel);
        }
    }

    ~Voices()
    {
        for (VorlaMix::Channel* channel : channels)
        {
            channel->stop();
        }
        for (VorlaMix::DSP* tone : tones)
        {
            tone->release();
        }
    }

    std::vector<VorlaMix::DSP*> tones;
    std::vector<VorlaMix::Channel*> channels;
};

void BM_MixerRender(benchmark::State& state)
{
    AudioManager& manager = StartAudio();
    VorlaMix::System* system = manager.GetVorlaMixSystem();
    kinovo::memory::KinovoAllocator allocator(kMemAudio);
    AudioMixerConstant* constant = MixerTest::Build(BenchRecipe(), allocator);
    AudioMixerRuntime* runtime = CreateAudioMixerRuntime(*constant, system, allocator, 0, false);
    RouteMixerOutput(*constant, *runtime, manager.GetChannelGroup_FX_UseVolume());
    std::vector<float> out(size_t(kFrameSamples) * 2);
    {
        Voices voices;
        voices.Play(system, runtime->channelGroups, 4);
        for (auto _ : state)
        {
            for (int frame = 0; frame < kFrames; ++frame)
            {
                if (frame % 60 == 0)
                {
                    TransitionToSnapshot(*runtime, (frame / 60) % 2, 0.5f);
                }
                UpdateAudioMixerRuntime(*constant, *runtime, system, 1.0f / 60.0f, 0.0f);
                VorlaMix::PullRender(system, out.data(), kFrameSamples);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["realtime_x"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    DestroyAudioMixerRuntime(runtime, *constant, system, allocator);
    DestroyAudioMixerConstant(constant, allocator);
}

void BM_BareRender(benchmark::State& state)
{
    AudioManager& manager = StartAudio();
    VorlaMix::System* system = manager.GetVorlaMixSystem();
    VorlaMix::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    std::vector<float> out(size_t(kFrameSamples) * 2);
    Voices voices;
    voices.Play(system, &master, 1);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            VorlaMix::PullRender(system, out.data(), kFrameSamples);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_MixerRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
