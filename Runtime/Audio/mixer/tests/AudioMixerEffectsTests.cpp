// The mixer's own units: their definitions, the fader's ramp, metering and hold-off, the side-chain
// compressor's curve and detector, and Send and Receive run through the plug-in effect adapter,
// called directly and rendered by the kit in its pull mode.
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Audio/VorlaMixTestSetup.h"
#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "Runtime/Audio/mixer/tests/PullKitFixture.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager,
                 VorlaMix::PullKitSetup);

namespace
{
// Zeroing the whole struct first means that each field a test doesn't name reaches a callback as 0
// or null instead of stack garbage. The default rate of 48000 matters to the compressor tests,
// where attack and release times are turned into frames.
AudioPluginEffectState StateFor(void* effectData, float* sideChain = nullptr, uint32_t sampleRate = 48000)
{
    AudioPluginEffectState state;
    std::memset(&state, 0, sizeof(state));
    state.sampleRate = sampleRate;
    state.effectData = effectData;
    state.sideChainBuffer = sideChain;
    return state;
}

// Calls FaderProcess directly, with the caller's FaderState as effect data, so the ramp and
// counters it leaves behind carry over into the next call on the same fader. The input is
// interleaved and its size must be a multiple of `channels`: eight values on two channels make
// four frames.
std::vector<float> RunFader(FaderState& fader, std::vector<float> input, int channels)
{
    AudioPluginEffectState state = StateFor(&fader);
    // None of the outputs compared below contains -1, so a sample the fader fails to write can't
    // pass for a correct one.
    std::vector<float> output(input.size(), -1.0f);
    FaderProcess(&state, input.data(), output.data(), unsigned(input.size() / size_t(channels)), channels, channels);
    return output;
}

// A "Duck Volume" state with the given parameters and the rest at their defaults.
struct Duck
{
    Duck()
    {
        // DuckVolumeCreate puts its own allocation into effectData, which is why the state starts
        // with null there, unlike the fader states, which the test owns.
        state = StateFor(nullptr);
        DuckVolumeCreate(&state);
        AudioPluginEffectDefinition definition;
        FillDuckVolumeDefinition(definition);
        for (int i = 0; i < kDuckVolumeParameterCount; ++i)
        {
            // Defaults go in through the public setter rather than by writing the fields, so a
            // test starts from the values the definition advertises, after the same clamping as
            // any later change.
            DuckVolumeSetParameter(&state, i, definition.parameterDefinitions[i].defaultValue);
        }
    }

    ~Duck() { DuckVolumeRelease(&state); }

    // The destructor releases the allocation behind effectData; a copied Duck would release it a
    // second time.
    Duck(const Duck&) = delete;
    Duck& operator=(const Duck&) = delete;

    DuckVolumeState& Get() { return *static_cast<DuckVolumeState*>(state.effectData); }

    // The gain applied to the last of `frames` mono samples of `level`, keyed by `key`.
    float GainAfter(float level, float key, unsigned frames)
    {
        std::vector<float> in(frames, level);
        std::vector<float> side(frames, key);
        std::vector<float> out(frames);
        // The key buffer lives for this call alone, so each call points the state at its own
        // buffer before processing.
        state.sideChainBuffer = side.data();
        DuckVolumeProcess(&state, in.data(), out.data(), frames, 1, 1);
        // `level` must not be 0 and `frames` must be at least 1. The input is constant, so the
        // last output divided by the level is the gain reached at the end of the block. The
        // detector's envelope stays in the state, so a second call continues from where the first
        // one ended.
        return out.back() / level;
    }

    AudioPluginEffectState state;
};
} // namespace

// Fills each definition over a garbage-filled struct and compares what a host would read from it.
// A callback that is meant to be absent has to be written as null explicitly, or this test sees
// the garbage.
TEST(MixerEffectDefinitions, NamesFlagsParametersAndCallbacks)
{
    struct Case
    {
        void (*fill)(AudioPluginEffectDefinition&);
        const char* name;
        uint64_t flags;
        uint32_t parameters;
        AudioPluginProcessCallback process;
    };

    // Both fader definitions share FaderProcess and differ in their name. The Send is handed a
    // side-chain buffer in the tests below, yet its flags are 0; flag 1 is set for Duck Volume and
    // Receive, which take signal from that buffer.
    const Case cases[] = {
        {&FillDuckVolumeDefinition, "Duck Volume", 1, 7, &DuckVolumeProcess},
        {&FillReceiveDefinition, "Receive", 1, 0, &ReceiveProcess},
        {&FillSendDefinition, "Send", 0, 0, &SendProcess},
        {&FillEmbeddedFaderDefinition, "EmbeddedFader", 0, 0, &FaderProcess},
        {&FillVUFaderDefinition, "VUFader", 0, 0, &FaderProcess},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioPluginEffectDefinition d;
        // A non-zero pattern makes a field that the fill function forgets fail both the zero
        // checks and the null checks. With a zeroed struct such a field would pass unnoticed.
        std::memset(&d, 0xAB, sizeof(d));
        c.fill(d);
        // Literal sizes instead of sizeof: a layout change that carries through to these two
        // fields fails here.
        EXPECT_EQ(d.structSize, 136u);
        EXPECT_EQ(d.paramStructSize, 64u);
        EXPECT_STREQ(d.name, c.name);
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_EQ(d.numParameters, c.parameters);
        EXPECT_EQ(d.process, c.process);
        // The OR is zero just when all three fields are zero, so one check covers them.
        EXPECT_EQ(d.apiVersion | d.pluginVersion | d.channels, 0u);
        EXPECT_EQ(d.reset, nullptr);
        EXPECT_EQ(d.setPosition, nullptr);
        EXPECT_EQ(d.getFloatParameter, nullptr);
        // Duck Volume is the one unit with parameters, and also the one that allocates its own
        // state. The others work on data passed in from outside, so they need no create, release,
        // setter, meter or parameter table.
        const bool duck = c.parameters != 0;
        EXPECT_EQ(d.create != nullptr, duck);
        EXPECT_EQ(d.release != nullptr, duck);
        EXPECT_EQ(d.setFloatParameter != nullptr, duck);
        EXPECT_EQ(d.getFloatBuffer != nullptr, duck) << "the meter sits in the last callback field";
        EXPECT_EQ(d.parameterDefinitions != nullptr, duck);
    }
}

TEST(MixerEffectDefinitions, DuckVolumeParametersAsTabled)
{
    struct Row
    {
        const char* name;
        const char* unit;
        const char* description;
        // The limits are the ones the setter clamps to: the clamping test below sends Ratio 0 and
        // gets 0.2, and sends Knee 80 and gets 50. The scale affects display, so a Sidechain Mix
        // of 1 is shown as 100 %.
        float min, max, defaultValue, scale, exponent;
    };

    const Row rows[] = {
        {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80, 0, -10, 1, 1},
        {"Ratio", "%", "Ducking ratio", 0.2f, 10, 2, 1, 1},
        {"Attack Time", "s", "Attack time for sidechain level detector", 0, 10, 0.1f, 1, 3},
        {"Release Time", "s", "Release time for sidechain level detector", 0, 10, 0.3f, 1, 3},
        {"Make-up Gain", "dB", "Make-up gain", -80, 40, 0, 1, 1},
        {"Knee", "dB", "Sharpness of compression curve knee", 0, 50, 10, 1, 1},
        {"Sidechain Mix", "%",
         "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0, 1, 1,
         100, 1},
    };
    AudioPluginEffectDefinition d;
    FillDuckVolumeDefinition(d);
    // Rows stand in parameter index order, the same order in which the setter and a mixer's
    // parameter list address them. Inserting a parameter in the middle shifts the meaning of every
    // later index.
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        const AudioPluginParameterDefinition& p = d.parameterDefinitions[i];
        EXPECT_STREQ(p.name, rows[i].name);
        EXPECT_STREQ(p.unit, rows[i].unit);
        EXPECT_STREQ(p.description, rows[i].description);
        EXPECT_EQ(p.min, rows[i].min);
        EXPECT_EQ(p.max, rows[i].max);
        EXPECT_EQ(p.defaultValue, rows[i].defaultValue);
        EXPECT_EQ(p.displayScale, rows[i].scale);
        EXPECT_EQ(p.displayExponent, rows[i].exponent);
    }
}

TEST(MixerFader, RampsOverTheBlockAndKeepsItsGainWhenAtUnity)
{
    FaderState fader;
    fader.flags = kFaderApplyGain;
    fader.targetGain = 0.5f;
    fader.currentGain = 1.0f;
    // Four stereo frames from 1.0 to 0.5 give a step of (0.5 - 1.0) / 4 = -0.125, so the frames
    // get 1, 0.875, 0.75 and 0.625. Both channels of a frame share one gain: 2 * 0.875 = 1.75. The
    // target itself is not heard in this block; it becomes the starting gain of the next. All
    // factors are exact in binary, so the comparison can be exact.
    const std::vector<float> ramp = RunFader(fader, {1, 2, 1, 2, 1, 2, 1, 2}, 2);
    EXPECT_EQ(ramp, (std::vector<float>{1, 2, 0.875f, 1.75f, 0.75f, 1.5f, 0.625f, 1.25f}));
    EXPECT_FLOAT_EQ(fader.currentGain, 0.5f);

    // A target this close to 1 takes the copying path. That path doesn't store the target, so
    // currentGain still holds 0.5 from the ramp before.
    fader.targetGain = 1.0005f;
    EXPECT_EQ(RunFader(fader, {1, 2, 3, 4}, 2), (std::vector<float>{1, 2, 3, 4})) << "copied untouched";
    EXPECT_FLOAT_EQ(fader.currentGain, 0.5f) << "the older gain is kept";
    // Two mono frames from the kept 0.5 down to 0 step by -0.25, giving 0.5 and 0.25. Had the
    // unity block moved currentGain to 1, the result would be 1 and 0.5.
    fader.targetGain = 0.0f;
    EXPECT_EQ(RunFader(fader, {1, 1}, 1), (std::vector<float>{0.5f, 0.25f})) << "a later ramp starts from it";

    // The second sample tells the two cases apart: with gain applied, a ramp from 1 to 0.25 over
    // two frames would make it 0.625.
    FaderState off;
    off.targetGain = 0.25f;
    off.currentGain = 1.0f;
    EXPECT_EQ(RunFader(off, {1, 1}, 1), (std::vector<float>{1, 1})) << "without flag 1 no gain is applied";
}

TEST(MixerFader, MeasuresTheSuspensionLevelAndCountsDownTheHoldOff)
{
    FaderState fader;
    fader.flags = kFaderMeasureSuspension;
    fader.smoothingCoefficient = 0.5f;
    // The first frame's peak is 1 and comes from the -1.0 in the second channel, so the meter
    // takes the absolute value and the loudest channel. With coefficient 0.5 each frame moves the
    // level halfway towards its peak.
    RunFader(fader, {0.5f, -1.0f, 0.0f, 0.0f}, 2);
    // Peaks 1 then 0: 0 -> 0.5 -> 0.25 (plus 1e-16 per frame).
    EXPECT_NEAR(fader.suspensionLevel, 0.25f, 1e-7f);

    struct Case
    {
        int32_t before;
        int32_t after;
    };

    // The hold-off is counted in frames, not samples: 1024 stereo samples take off 512, so 1000
    // becomes 488. It stops at 0 rather than going negative, because -1 has its own meaning, a
    // hold-off that isn't armed, and must pass through unchanged.
    const Case cases[] = {{100, 0}, {1000, 488}, {0, 0}, {-1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        FaderState counting;
        counting.holdOff = c.before;
        RunFader(counting, std::vector<float>(512 * 2, 0.0f), 2);
        EXPECT_EQ(counting.holdOff.load(), c.after);
    }
    const float coefficient = EmbeddedFaderSmoothingCoefficient(48000.0f);
    // After n frames of silence a level keeps (1 - coefficient)^n of its value. 0.3 s at 48000 Hz
    // is 14400 frames, and 0.01 is left, which puts the coefficient near 0.00032. The power is
    // taken in double because so many multiplications would magnify rounding.
    EXPECT_NEAR(std::pow(1.0 - coefficient, 0.3 * 48000.0), 0.01, 1e-4) << "99 % of a step in 0.3 s";
}

TEST(MixerDuckVolume, KneeZeroSwitchesToTheRatioCurveAtTheThreshold)
{
    Duck duck;
    // The default knee of 10 dB would round the curve off on both sides of the threshold and hide
    // the switch that this test looks for.
    DuckVolumeSetParameter(&duck.state, kDuckVolumeKnee, 0.0f);
    DuckVolumeSetParameter(&duck.state, kDuckVolumeThreshold, -20.0f);
    DuckVolumeSetParameter(&duck.state, kDuckVolumeMakeupGain, 6.0f);
    // Zero times let the envelope follow the key at once, so four frames are enough and the second
    // reading doesn't depend on the first.
    DuckVolumeSetParameter(&duck.state, kDuckVolumeAttackTime, 0.0f);
    DuckVolumeSetParameter(&duck.state, kDuckVolumeReleaseTime, 0.0f);
    // 6 dB as an amplitude factor: 10^(6 / 20) = 10^0.3, about 1.995. It applies below the
    // threshold too.
    const float makeUp = std::pow(10.0f, 0.3f);
    // With instant detection the envelope is the key's power; the threshold is a power of 0.01.
    EXPECT_NEAR(duck.GainAfter(1.0f, 0.099f, 4), makeUp, 1e-4f) << "just below the threshold";
    // A key of 0.2 has power 0.04, four times the threshold's 0.01. With the default ratio of 2
    // the exponent is (1/2 - 1) * 0.5 = -0.25, where the 0.5 turns a power ratio into an
    // amplitude. That gives 4^-0.25 = 0.707, times the make-up gain about 1.41. The 0.099 above
    // has power 0.0098 and stays just under.
    const float above = duck.GainAfter(1.0f, 0.2f, 4);
    const float r = 0.04f / 0.01f;
    EXPECT_NEAR(above, makeUp * std::pow(r, (1.0f / 2.0f - 1.0f) * 0.5f), 1e-3f);
}

// Each mix value is tried with a loud input and silent key, then with a quiet input and loud key.
// Fresh Duck objects keep the envelope of one case from leaking into the other.
TEST(MixerDuckVolume, TheSidechainMixChoosesWhatTheDetectorHears)
{
    for (float mix : {0.0f, 1.0f})
    {
        SCOPED_TRACE(mix);
        Duck loudInput;
        DuckVolumeSetParameter(&loudInput.state, kDuckVolumeThreshold, -40.0f);
        DuckVolumeSetParameter(&loudInput.state, kDuckVolumeSidechainMix, mix);
        // 4800 frames are 0.1 s, the default attack time. The envelope needn't settle: at -40 dB
        // and ratio 2 a gain of 0.5 already needs just 16 times the threshold power, while a
        // full-scale signal has 10000 times.
        const float byInput = loudInput.GainAfter(1.0f, 0.0f, 4800);
        Duck loudKey;
        DuckVolumeSetParameter(&loudKey.state, kDuckVolumeThreshold, -40.0f);
        DuckVolumeSetParameter(&loudKey.state, kDuckVolumeSidechainMix, mix);
        // An input of 0.001 is at -60 dB, 20 dB under the threshold and outside the 10 dB knee, so
        // it can't duck itself even when the mix is 0.
        const float byKey = loudKey.GainAfter(0.001f, 1.0f, 4800);
        if (mix == 0.0f)
        {
            EXPECT_LT(byInput, 0.5f) << "its own loud input ducks it";
            EXPECT_NEAR(byKey, 1.0f, 1e-3f) << "the key is not heard";
        }
        else
        {
            EXPECT_NEAR(byInput, 1.0f, 1e-3f) << "its own input is not heard";
            EXPECT_LT(byKey, 0.5f) << "the loud key ducks it";
        }
    }
}

TEST(MixerDuckVolume, ParametersAreClampedAndTheMeterReportsDecibels)
{
    Duck duck;
    DuckVolumeSetParameter(&duck.state, kDuckVolumeRatio, 0.0f);
    EXPECT_EQ(duck.Get().ratio, 0.2f);
    // NaN compares false with both limits, so a plain clamp may let it through; the setter has to
    // keep the old value instead.
    DuckVolumeSetParameter(&duck.state, kDuckVolumeRatio, std::nanf(""));
    EXPECT_EQ(duck.Get().ratio, 0.2f) << "NaN is ignored";
    DuckVolumeSetParameter(&duck.state, kDuckVolumeKnee, 80.0f);
    EXPECT_EQ(duck.Get().knee, 50.0f);
    // Index 7 is one past the last parameter. The result isn't checked; the state just has to
    // remain usable for the steps that follow.
    DuckVolumeSetParameter(&duck.state, 7, 1.0f);
    EXPECT_EQ(DuckVolumeSetParameter(nullptr, 0, 1.0f), 0);

    // Ratio is still 0.2 here, which turns the exponent of the ratio curve positive: (1 / 0.2 - 1)
    // * 0.5 = 2. Above the threshold the unit then raises the level instead of lowering it, so a
    // full second at full scale is checked for staying finite rather than for ducking.
    const float gain = duck.GainAfter(1.0f, 1.0f, 48000);
    EXPECT_TRUE(std::isfinite(gain));
    // Overwrites what processing left, to give the meter known inputs. The envelope is a power, so
    // it reads 10 * log10(0.01) = -20 dB; the gain is an amplitude, so it reads 20 * log10(0.5),
    // about -6 dB.
    duck.Get().envelope = 0.01f;
    duck.Get().lastGain = 0.5f;
    float meter[2] = {};
    AudioPluginEffectDefinition d;
    FillDuckVolumeDefinition(d);
    // Going through the definition's field checks the pointer a host would call. The cast restores
    // the function's real signature before the call.
    auto getMeter = reinterpret_cast<decltype(&DuckVolumeGetMeter)>(d.getFloatBuffer);
    getMeter(&duck.state, "Meter", meter, 2);
    EXPECT_NEAR(meter[0], -20.0f, 1e-4f);
    EXPECT_NEAR(meter[1], 20.0f * std::log10(0.5f), 1e-4f);

    AudioPluginEffectState zeroed = StateFor(nullptr);
    DuckVolumeCreate(&zeroed);
    std::vector<float> block(64, 0.5f);
    std::vector<float> side(64, 1.0f);
    zeroed.sideChainBuffer = side.data();
    // Input and output are the same buffer, so this also runs the unit in place.
    DuckVolumeProcess(&zeroed, block.data(), block.data(), 64, 1, 1);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float v) { return std::isfinite(v); }))
        << "a state before its first parameters stays finite";
    DuckVolumeRelease(&zeroed);
    // Release clears the pointer, which keeps a stale state from being reached through it.
    EXPECT_EQ(zeroed.effectData, nullptr);
}

namespace
{
// Units made through the adapter on a kit system, their read callback run as the kit's mixing
// thread runs it, with the DSP clock advanced by one block each time.
class AdapterUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(VorlaMix::MixKitEntries().System_Create(&system), VORLAMIX_OK);
        ASSERT_EQ(system->init(32, 0, nullptr), VORLAMIX_OK);
        // The clock record is shared by the whole process. It is saved here and put back in
        // TearDown so that later tests don't see a clock that jumped to 0.
        savedTick = GetAudioClockRecord().dspTick.load();
        GetAudioClockRecord().dspTick.store(0);
    }

    void TearDown() override
    {
        // Units belong to the kit system and have to be released before it.
        for (VorlaMix::DSP* unit : units)
        {
            unit->release();
        }
        system->release();
        GetAudioClockRecord().dspTick.store(savedTick);
    }

    // Units are appended in the order they are made, and Read addresses them by that position.
    // Passing the same `sideChain` to a Send and a Receive is what connects the two.
    VorlaMix::DSP* Make(void (*fill)(AudioPluginEffectDefinition&), void* data, float* sideChain)
    {
        AudioPluginEffectDefinition definition;
        fill(definition);
        AudioPluginEffect wrapper(definition, false);
        VorlaMix::DSP* unit = wrapper.CreateInstance(system, data, sideChain);
        units.push_back(unit);
        descriptions.push_back(&wrapper.GetDescription().kitDescription);
        // The unit keeps the description alive after the wrapper goes.
        return unit;
    }

    std::vector<float> Read(size_t index, std::vector<float> input)
    {
        VORLAMIX_DSP_STATE kitState{reinterpret_cast<VORLAMIX_DSP*>(units[index]), nullptr};
        std::vector<float> output(input.size());
        VORLAMIX_DSP_DESCRIPTION description;
        void* userData = nullptr;
        units[index]->getUserData(&userData);
        // The adapter keeps its effect state in the unit's user data, and that state leads to the
        // description with the read callback. The input is taken as interleaved stereo, so the
        // frame count is half the sample count.
        const auto* state = static_cast<AudioPluginEffectState*>(userData);
        EXPECT_EQ(state->description->kitDescription.read(&kitState, input.data(), output.data(),
                                                          unsigned(input.size() / 2), 2, 2),
                  VORLAMIX_OK);
        (void)description;
        return output;
    }

    // The DSP tick is how units tell one block from the next. Tests move it by the number of
    // frames they are about to read, here 4 for eight stereo samples.
    void NextBlock(uint64_t frames) { GetAudioClockRecord().dspTick.fetch_add(frames); }

    VorlaMix::System* system = nullptr;
    std::vector<VorlaMix::DSP*> units;
    std::vector<const VORLAMIX_DSP_DESCRIPTION*> descriptions;
    uint64_t savedTick = 0;
};
} // namespace

TEST_F(AdapterUnits, ReceiveHearsEachSentBlockOnceScaledByTheWetLevel)
{
    struct Case
    {
        float wet;
        float heard;
    };

    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wet);
        // New units start their block count at tick 0.
        GetAudioClockRecord().dspTick.store(0);
        std::vector<float> slice(8, 0.0f);
        MixerEffectInstance send;
        send.wetLevel = c.wet;
        MixerEffectInstance receive;
        // Units from earlier cases stay in the list until TearDown, so this case's pair starts at
        // the current size: the Send here, the Receive one later.
        const size_t sendUnit = units.size();
        Make(&FillSendDefinition, &send, slice.data());
        Make(&FillReceiveDefinition, &receive, slice.data());
        const std::vector<float> tone = {0.5f, 0.5f, -0.5f, -0.5f, 0.25f, 0.25f, 1.0f, 1.0f};

        NextBlock(4);
        // This read also fills the shared slice with the wet share of the tone, so it has to come
        // before the Receive is read in the same block.
        EXPECT_EQ(Read(sendUnit, tone), tone) << "a Send passes its input";
        const std::vector<float> first = Read(sendUnit + 1, std::vector<float>(8, 0.1f));
        for (size_t i = 0; i < 8; ++i)
        {
            // For example, wet 0.5 and a tone sample of 1.0 give 0.1 + 0.5 = 0.6: the Receive adds
            // to its own input rather than replacing it.
            EXPECT_FLOAT_EQ(first[i], 0.1f + c.heard * tone[i]) << i;
        }
        NextBlock(4);
        // No Send ran in this block, so the Receive has to leave the samples sent in the previous
        // one alone.
        EXPECT_EQ(Read(sendUnit + 1, std::vector<float>(8, 0.1f)), std::vector<float>(8, 0.1f))
            << "the block is heard once";
    }
}

namespace
{
class PullRendered : public MixerTest::PullKitFixture
{
protected:
    // Tones stop first, then units and groups go while the fixture's system still exists; the base
    // class comes last.
    void TearDown() override
    {
        StopTones();
        for (VorlaMix::DSP* unit : units)
        {
            unit->release();
        }
        for (VorlaMix::ChannelGroup* group : groups)
        {
            group->release();
        }
        PullKitFixture::TearDown();
    }

    VorlaMix::ChannelGroup* Group(const char* name)
    {
        VorlaMix::ChannelGroup* group = nullptr;
        VorlaMix::ChannelGroup* master = nullptr;
        EXPECT_EQ(system->createChannelGroup(name, &group), VORLAMIX_OK);
        EXPECT_EQ(system->getMasterChannelGroup(&master), VORLAMIX_OK);
        // Hanging the group under the master makes it part of what Render measures.
        EXPECT_EQ(master->addGroup(group), VORLAMIX_OK);
        groups.push_back(group);
        return group;
    }

    void Add(VorlaMix::ChannelGroup* group, void (*fill)(AudioPluginEffectDefinition&), void* data, float* sideChain)
    {
        AudioPluginEffectDefinition definition;
        fill(definition);
        AudioPluginEffect wrapper(definition, false);
        VorlaMix::DSP* unit = wrapper.CreateInstance(system, data, sideChain);
        // An ASSERT macro returns from the function it is in without a value, so Add has to return
        // void.
        ASSERT_NE(unit, nullptr);
        units.push_back(unit);
        VorlaMix::DSPConnection* connection = nullptr;
        EXPECT_EQ(group->addDSP(unit, &connection), VORLAMIX_OK);
    }

    float RenderedLevel() { return Render(4096); }

    std::vector<VorlaMix::ChannelGroup*> groups;
    std::vector<VorlaMix::DSP*> units;
};
} // namespace

TEST_F(PullRendered, ASendIntoAReceiveAddsItsWetShareToTheMix)
{
    unsigned int bufferLength = 0;
    int buffers = 0;
    ASSERT_EQ(system->getDSPBufferSize(&bufferLength, &buffers), VORLAMIX_OK);
    // One whole kit block in stereo. The units write and read a full block at a time, so a shorter
    // slice would be overrun.
    std::vector<float> slice(size_t(bufferLength) * 2, 0.0f);
    MixerEffectInstance send;
    MixerEffectInstance receive;
    VorlaMix::ChannelGroup* sending = Group("Sending");
    VorlaMix::ChannelGroup* receiving = Group("Receiving");
    Add(sending, &FillSendDefinition, &send, slice.data());
    Add(receiving, &FillReceiveDefinition, &receive, slice.data());
    PlayTone(sending);

    const float alone = RenderedLevel();
    EXPECT_GT(alone, 0.0f);
    // Changing the level on the live instance is enough; the next rendered block uses it, with no
    // unit rebuilt.
    send.wetLevel = 0.5f;
    // The tone counts once through its own group and half through the Receive's group. Both end in
    // the master, so the level is 1 + 0.5 times the first.
    EXPECT_NEAR(RenderedLevel(), alone * 1.5f, 1e-5f) << "half the sent signal comes back through the Receive";
    send.wetLevel = 0.0f;
    EXPECT_NEAR(RenderedLevel(), alone, 1e-5f);
}
