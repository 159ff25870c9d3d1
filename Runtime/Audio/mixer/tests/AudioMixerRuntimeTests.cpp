// The mixer runtime on the kit's pull mode with the kit counting calls: what the first and later
// evaluations send, decibel gains and the bypass rule, transitions, exposed overrides, side-chain
// units and plug-ins, mute routing, suspension and the console form of failed kit calls.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/tests/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/tests/PullKitFixture.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using MixerTest::MixerRecipe;

// Values: 0 master volume, 1 master pitch, 2 music volume, 3 music pitch, 4 the kit unit's wet
// level, 5 the Duck Volume threshold, 6 the Send's wet level.
MixerRecipe RuntimeRecipe()
{
    MixerRecipe recipe;
    // Arguments are the parent group, the value index of the volume and that of the pitch; -1
    // marks the master group.
    recipe.groups = {MixerTest::Group(-1, 0, 1), MixerTest::Group(0, 2, 3)};
    // Each row gives the unit type, its group, the send target, the value index of the wet level,
    // the previous unit, a flag and the value indices of the parameters. The Send targets effect
    // 1, the Duck Volume, which owns the single side-chain buffer.
    recipe.effects = {
        {1, 1, kMixerNoIndex, 4, kMixerNoIndex, false, {}},
        {kMixerEffectDuckVolume, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {5}},
        {kMixerEffectSend, 1, 1, 6, kMixerNoIndex, false, {}},
    };
    recipe.numSideChainBuffers = 1;
    // After the values come transition types and then the value indices they apply to: "Quiet"
    // gives value 2 type 5, value 3 type 4 and value 5 type 9. The list of the snapshot being
    // entered is the one that counts, and values without an entry move linearly.
    recipe.snapshots = {
        {"Snapshot", {0, 1, 0, 1, 0, -10, -80}, {}, {}},
        {"Quiet", {-80, 1, -6.0206f, 0.5f, -80, -20, 0}, {5, 4, 9}, {2, 3, 5}},
    };
    // The explicit length keeps the embedded zeros, which separate the names; without it the
    // string would end after "Master". 7 + 6 makes 13.
    recipe.groupNames = std::string("Master\0Music\0", 13);
    recipe.exposed = {"MusicVolume"};
    // Exposed parameter 0 drives value 2, the music volume.
    recipe.exposedIndices = {2};
    return recipe;
}

// The kit calls with which an update walks the group tree looking for playing channels. Tests
// compare this sum with the total, so equality means that no other kit call was made. A new call
// in that walk has to be added here as well.
int PlayingCheckCalls()
{
    using VorlaMix::Seam::CallCount;
    return CallCount("ChannelGroup::getNumChannels") + CallCount("ChannelGroup::getChannel") +
           CallCount("Channel::isPlaying") + CallCount("ChannelGroup::getNumGroups") +
           CallCount("ChannelGroup::getGroup");
}

bool Bypassed(VorlaMix::DSP* unit)
{
    bool bypass = false;
    unit->getBypass(&bypass);
    return bypass;
}

class RuntimeFixture : public MixerTest::PullKitFixture
{
protected:
    // The runtime is destroyed with the help of its constant, so it goes first, and both go before
    // the fixture's system. The null checks cover a test that stops before Build.
    void TearDown() override
    {
        StopTones();
        if (runtime != nullptr)
        {
            DestroyAudioMixerRuntime(runtime, *constant, system, allocator);
        }
        if (constant != nullptr)
        {
            DestroyAudioMixerConstant(constant, allocator);
        }
        PullKitFixture::TearDown();
    }

    // `start` is the index of the first snapshot. Creation already runs the first evaluation, so
    // gains, pitches and bypass states are set when this returns. Call it once per test, since
    // TearDown destroys just the last pair.
    AudioMixerRuntime& Build(const MixerRecipe& recipe, int32_t start = 0, bool suspend = false)
    {
        constant = MixerTest::Build(recipe, allocator);
        EXPECT_EQ(ValidateAudioMixerConstant(*constant), nullptr);
        runtime = CreateAudioMixerRuntime(*constant, system, allocator, start, suspend);
        return *runtime;
    }

    // `deltaTime` moves transitions. The hold-off is counted in frames by the fader units, so a
    // test that waits for it has to call Render as well.
    void Frame(float deltaTime) { UpdateAudioMixerRuntime(*constant, *runtime, system, deltaTime, 1e-6f); }

    kinovo::memory::KinovoAllocator allocator{kMemAudio};
    AudioMixerConstant* constant = nullptr;
    AudioMixerRuntime* runtime = nullptr;
};
} // namespace

TEST(MixerDecibels, GainsFromThePolynomial)
{
    struct Case
    {
        float decibels;
        float gain;
        float tolerance;
    };

    // Rows with tolerance 0 have to be exact: -80 dB and below are true silence and 0 dB is
    // exactly 1. For 1e30 the tolerance is as large as the value, so there the finiteness check
    // does the work.
    const Case cases[] = {
        {-80.0f, 0.0f, 0.0f},
        {-120.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},
        {-6.0206f, 0.5f, 0.001f},
        {6.0206f, 2.0f, 0.004f},
        {-20.0f, 0.1f, 0.0005f},
        {1e30f, std::ldexp(1.0f, 127), std::ldexp(1.0f, 127)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.decibels);
        const float gain = MixerDecibelToGain(c.decibels);
        EXPECT_TRUE(std::isfinite(gain));
        EXPECT_NEAR(gain, c.gain, c.tolerance);
    }
    // NaN becomes silence rather than spreading into the signal.
    EXPECT_EQ(MixerDecibelToGain(std::nanf("")), 0.0f);
}

TEST_F(RuntimeFixture, TheFirstEvaluationSendsEverythingAndAnIdleOneOnlyChecksPlaying)
{
    // Counting starts before Build because creation makes the first evaluation. Each further
    // Enable restarts the counts, so every phase is measured alone.
    VorlaMix::Seam::Enable(true);
    AudioMixerRuntime& r = Build(RuntimeRecipe());
    EXPECT_EQ(VorlaMix::Seam::CallCount("ChannelGroup::setVolume"), 0) << "the fader units carry the gain";
    // One call for each of the two groups.
    EXPECT_EQ(VorlaMix::Seam::CallCount("ChannelGroup::setPitch"), 2);
    EXPECT_EQ(VorlaMix::Seam::CallCount("DSP::setParameter"), 1) << "the Duck Volume threshold";
    EXPECT_EQ(r.vuFaderStates[1].targetGain.load(), 1.0f);

    VorlaMix::Seam::Enable(true);
    Frame(0.1f);
    EXPECT_EQ(VorlaMix::Seam::TotalCalls(), PlayingCheckCalls()) << "nothing changed";

    VorlaMix::Seam::Enable(true);
    // Sets value 2 to about half gain. The fader unit reads the target from its state while
    // mixing, so the update needs no kit call to deliver it.
    SetExposedParameter(r, 0, -6.0206f);
    Frame(0.1f);
    EXPECT_EQ(VorlaMix::Seam::TotalCalls(), PlayingCheckCalls()) << "a new gain reaches the fader state only";
    EXPECT_NEAR(r.vuFaderStates[1].targetGain.load(), 0.5f, 0.001f);
}

TEST_F(RuntimeFixture, TransitionsMoveByProgressAndType)
{
    // Starts from "Snapshot" and enters "Quiet", whose transition types decide how each value
    // moves.
    AudioMixerRuntime& r = Build(RuntimeRecipe());
    TransitionToSnapshot(r, 1, 2.0f);

    struct Step
    {
        float progress;
        float linearMaster;  // value 0, from 0 to -80
        float switchAtEnd;   // value 2, type 5
        float switchAtStart; // value 3, type 4
        float unknown;       // value 5, type 9
    };

    const Step steps[] = {
        {0.25f, -20.0f, 0.0f, 0.5f, 0.0f},
        {0.5f, -40.0f, 0.0f, 0.5f, 0.0f},
        {0.75f, -60.0f, 0.0f, 0.5f, 0.0f},
        {1.0f, -80.0f, -6.0206f, 0.5f, 0.0f},
    };
    // Each frame adds 0.5 s / 2 s = 0.25 to the progress. Value 0 then is 0 + 0.25 * -80 = -20
    // after the first. Type 5 holds the old value until the progress reaches 1, type 4 takes the
    // new one from the first frame, and an unknown type yields 0 rather than either end, here -10
    // and -20.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.progress);
        Frame(0.5f);
        EXPECT_FLOAT_EQ(r.transitionProgress, s.progress);
        EXPECT_FLOAT_EQ(r.currentValues[0], s.linearMaster);
        EXPECT_FLOAT_EQ(r.currentValues[2], s.switchAtEnd);
        EXPECT_FLOAT_EQ(r.currentValues[3], s.switchAtStart);
        EXPECT_FLOAT_EQ(r.currentValues[5], s.unknown);
    }

    TransitionToSnapshot(r, 0, 0.0f);
    Frame(0.0f);
    EXPECT_EQ(r.currentValues[0], 0.0f) << "duration 0 arrives at the next evaluation";
    // One second of four gives progress 0.25. Asking for the same target with 2 s keeps that
    // progress, and the next half second adds 0.5 / 2 = 0.25 to reach 0.5.
    TransitionToSnapshot(r, 1, 4.0f);
    Frame(1.0f);
    TransitionToSnapshot(r, 1, 2.0f);
    EXPECT_FLOAT_EQ(r.transitionProgress, 0.25f) << "asking again only changes the duration";
    Frame(0.5f);
    EXPECT_FLOAT_EQ(r.transitionProgress, 0.5f);
}

TEST_F(RuntimeFixture, ExposedOverridesWinUntilCleared)
{
    AudioMixerRuntime& r = Build(RuntimeRecipe());
    // Value 2 is also the one that switches at the transition's end, so the second frame would
    // jump to -6.0206 if the override were applied before the transition instead of on top of it.
    SetExposedParameter(r, 0, -3.0f);
    TransitionToSnapshot(r, 1, 1.0f);
    Frame(0.5f);
    EXPECT_EQ(r.currentValues[2], -3.0f);
    Frame(0.5f);
    EXPECT_EQ(r.currentValues[2], -3.0f) << "over the transition's end too";
    // Clearing takes effect with the next evaluation, which falls back to the snapshot reached in
    // the meantime, not to the value from before the override.
    ClearExposedParameters(*constant, r);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(r.currentValues[2], -6.0206f);
    // Set and cleared with no evaluation in between, so 5.0 must not appear in the values.
    SetExposedParameter(r, 0, 5.0f);
    ClearExposedParameter(r, 0);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(r.currentValues[2], -6.0206f) << "a cleared override is never seen";
}

TEST_F(RuntimeFixture, WetLevelsDecideBypassAndTheDryShare)
{
    AudioMixerRuntime& r = Build(RuntimeRecipe());
    MixerEffectInstance& unit = r.effects[0];
    MixerEffectInstance& send = r.effects[2];
    ASSERT_NE(unit.unit, nullptr);
    ASSERT_NE(send.unit, nullptr);
    EXPECT_NE(unit.wetConnection, nullptr);
    EXPECT_NE(unit.dryConnection, nullptr);
    // The kit unit's wet level, value 4, starts at 0 dB, which is gain 1. Value 6, the Send's,
    // starts at -80 dB, which is gain 0 and means bypass. The Duck Volume has no wet level at all.
    EXPECT_FALSE(Bypassed(unit.unit));
    EXPECT_TRUE(Bypassed(send.unit)) << "a Send at -80 dB has wet level 0";
    EXPECT_FALSE(Bypassed(r.effects[1].unit)) << "the mixer's other units are never bypassed";

    // "Quiet" swaps the two: the kit unit goes to -80 dB and the Send to 0 dB.
    TransitionToSnapshot(r, 1, 0.0f);
    VorlaMix::Seam::Enable(true);
    Frame(0.0f);
    EXPECT_TRUE(Bypassed(unit.unit)) << "a kit unit at -80 dB";
    EXPECT_FALSE(Bypassed(send.unit));
    EXPECT_EQ(send.wetLevel.load(), 1.0f);
    EXPECT_EQ(VorlaMix::Seam::CallCount("DSP::setBypass"), 2) << "only the two changes";
    float dry = 0.0f;
    unit.dryConnection->getMix(&dry);
    // With a wet level of 0 and no unit before it, the dry share is the whole signal: 1 - 0 = 1.
    EXPECT_EQ(dry, 1.0f);

    TransitionToSnapshot(r, 0, 0.0f);
    Frame(0.0f);
    EXPECT_FALSE(Bypassed(unit.unit)) << "back when the level rises";
}

TEST_F(RuntimeFixture, ASendWithoutTargetSliceAndAnUnknownPlugInMakeNoUnit)
{
    MixerRecipe recipe = RuntimeRecipe();
    recipe.effects[2].sendTarget = 0; // the kit unit owns no slice
    // Type 1000 is looked up by name in pluginNames, whose one entry here is "Phaser", a plug-in
    // that isn't registered.
    recipe.effects.push_back({1000, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}});
    recipe.pluginNames = std::string("Phaser\0", 7);
    std::string reported;
    AudioMixerRuntime* built = nullptr;
    // The report comes during creation, so Build itself runs inside the capture; the pointer
    // carries its result out of the lambda.
    reported = CaptureReports([&] { built = &Build(recipe); });
    EXPECT_EQ(built->effects[2].unit, nullptr);
    EXPECT_EQ(built->effects[3].unit, nullptr);
    EXPECT_EQ(CountOccurrences(reported, "Audio effect Phaser could not be found."), 1u) << reported;
    // A plug-in that can't be found is reported once; the message about a failed instantiation
    // must not follow it.
    EXPECT_EQ(CountOccurrences(reported, "Instantiation of DSP effect"), 0u) << reported;
    EXPECT_NE(built->effects[0].unit, nullptr) << "the rest of the mixer is built";
    EXPECT_NE(built->effects[1].unit, nullptr);
}

TEST_F(RuntimeFixture, MutedGroupsAnswerTheMuteGroupAndMarkTheirUnits)
{
    AudioMixerRuntime& r = Build(RuntimeRecipe());
    const GUID music{{2, 2, 3, 4}};
    // While a group is audible, its GUID leads to its own channel group. Muting redirects the
    // lookup to the mute group, and an unknown GUID gives null in either case.
    EXPECT_EQ(GetGroupChannelGroupByGUID(*constant, r, music), r.channelGroups[1]);
    EXPECT_EQ(GetGroupChannelGroupByGUID(*constant, r, GUID{{9, 9, 9, 9}}), nullptr);
    SetGroupMuted(*constant, r, 1, true);
    EXPECT_EQ(GetGroupChannelGroupByGUID(*constant, r, music), r.muteGroup);
    void* userData = nullptr;
    // This unit sits in the group just muted and its user data is null, so muting has to test for
    // an effect state before marking one.
    r.effects[0].unit->getUserData(&userData);
    EXPECT_EQ(userData, nullptr) << "a kit unit has no effect state";
    SetGroupMuted(*constant, r, 1, false);
    EXPECT_EQ(GetGroupChannelGroupByGUID(*constant, r, music), r.channelGroups[1]);
}

TEST_F(RuntimeFixture, AnIdleMixerSuspendsAtCreationAndWakesWithArmedHoldOff)
{
    AudioMixerRuntime& r = Build(RuntimeRecipe(), 0, true);
    VorlaMix::DSP* head = nullptr;
    ASSERT_EQ(r.channelGroups[0]->getDSPHead(&head), VORLAMIX_OK);
    bool active = true;
    head->getActive(&active);
    // An inactive DSP head on the master group keeps the whole tree below it from being processed.
    EXPECT_FALSE(active);
    // -1 means that no hold-off is armed, which the fader leaves untouched.
    EXPECT_EQ(r.vuFaderStates[0].holdOff.load(), -1);
    SetMixerSuspended(r, false);
    head->getActive(&active);
    EXPECT_TRUE(active);
    EXPECT_EQ(r.vuFaderStates[0].holdOff.load(), -1) << "waking a suspended mixer leaves the hold-off";
    // The same call does two different things: on a suspended mixer it activates the head, and on
    // an active one it arms the hold-off. The hold-off is in frames, so the output rate equals one
    // second.
    SetMixerSuspended(r, false);
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.vuFaderStates[0].holdOff.load(), rate) << "a wake of an active mixer arms one second";
}

TEST_F(RuntimeFixture, AFailedKitCallIsPrintedAndTheEvaluationGoesOn)
{
    AudioMixerRuntime& r = Build(RuntimeRecipe());
    VorlaMix::Seam::Enable(true);
    // "Quiet" halves the music pitch, from 1 to 0.5, so the next evaluation is bound to make this
    // call and meet the forced error.
    VorlaMix::Seam::ForceResult("ChannelGroup::setPitch", VORLAMIX_ERR_INVALID_HANDLE, false);
    SetExposedParameter(r, 0, -10.0f);
    TransitionToSnapshot(r, 1, 0.0f);
    const std::string printed = CaptureReports([&] { Frame(0.0f); });
    char expected[256];
    // The expected text stops before the line number, so edits to the runtime source that move the
    // call don't break the test.
    std::snprintf(expected, sizeof(expected), "VorlaMix error in Runtime/Audio/mixer/audiomixerruntime line ");
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    const std::string code = std::string("code=") + VorlaMix_ErrorString(VORLAMIX_ERR_INVALID_HANDLE) + " (" +
                             std::to_string(int(VORLAMIX_ERR_INVALID_HANDLE)) + ")";
    EXPECT_NE(printed.find(code), std::string::npos) << printed;
    // The override of -10 dB is on the music volume, the same group whose pitch call failed, and
    // it still has to arrive.
    EXPECT_FLOAT_EQ(r.vuFaderStates[1].targetGain.load(), MixerDecibelToGain(-10.0f)) << "it went on";
}

namespace
{
// Tones into the mixer's groups, heard through the manager's "FX_UseVol" group.
class RenderedMixer : public RuntimeFixture
{
protected:
    VorlaMix::Channel* PlayInto(uint32_t group) { return PlayTone(runtime->channelGroups[group]); }

    // The mixer's suspension shows in the active state of its master group's DSP head, so that is
    // what the tests below ask for.
    bool HeadActive()
    {
        VorlaMix::DSP* head = nullptr;
        runtime->channelGroups[0]->getDSPHead(&head);
        bool active = false;
        head->getActive(&active);
        return active;
    }
};
} // namespace

TEST_F(RenderedMixer, ADuckVolumeKeyedByALouderGroupLowersItsOwnGroup)
{
    MixerRecipe recipe;
    // All three groups share values 0 and 1, so their volumes and pitches are equal and any
    // difference in level comes from the ducking.
    recipe.groups = {MixerTest::Group(-1, 0, 1), MixerTest::Group(0, 0, 1), MixerTest::Group(0, 0, 1)};
    // Values: 0 volume, 1 pitch, 2 the Send's wet level, 3.. the Duck Volume's seven parameters.
    recipe.effects = {
        {kMixerEffectDuckVolume, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {3, 4, 5, 6, 7, 8, 9}},
        {kMixerEffectSend, 2, 0, 2, kMixerNoIndex, false, {}},
    };
    recipe.numSideChainBuffers = 1;
    // The snapshots differ in value 2, the Send's level: 0 dB feeds the key, -80 dB cuts it off.
    // Attack 0 and knee 0 make the ducking immediate, and a sidechain mix of 1 keeps the music
    // from ducking itself.
    recipe.snapshots = {
        {"Keyed", {0, 1, 0, -30, 10, 0, 0.3f, 0, 0, 1}, {}, {}},
        {"Unkeyed", {0, 1, -80, -30, 10, 0, 0.3f, 0, 0, 1}, {}, {}},
    };
    recipe.groupNames = std::string("Master\0Music\0Effects\0", 21);
    AudioMixerRuntime& r = Build(recipe, 1);
    // Without a route to the manager's group the mixer's output would not reach the rendered mix.
    RouteMixerOutput(*constant, r, manager->GetChannelGroup_FX_UseVolume());
    PlayInto(1);
    PlayInto(2);
    const float unkeyed = Render(8192);
    TransitionToSnapshot(r, 0, 0.0f);
    Frame(0.0f);
    const float keyed = Render(8192);
    EXPECT_GT(unkeyed, 0.0f);
    EXPECT_LT(keyed, unkeyed * 0.8f) << "the music group is ducked under the effects";
    // Both groups play a tone, so the effects group alone accounts for about half of the unkeyed
    // level. Ducking the music may therefore not bring the sum much under 0.5; the factor 0.9
    // leaves some room.
    EXPECT_GT(keyed, unkeyed * 0.5f * 0.9f) << "the effects group itself is not";
}

TEST_F(RenderedMixer, SuspendsWhenIdleWakesWhilePlayingAndSuspendsOneSecondAfter)
{
    AudioMixerRuntime& r = Build(RuntimeRecipe(), 0, true);
    RouteMixerOutput(*constant, r, manager->GetChannelGroup_FX_UseVolume());
    EXPECT_FALSE(HeadActive()) << "nothing plays at creation";
    VorlaMix::Channel* channel = PlayInto(1);
    // This first update finds the mixer suspended and just wakes it. The next one finds it active
    // with something playing and arms the hold-off, which is why two updates are needed before the
    // check.
    Frame(0.02f);
    EXPECT_TRUE(HeadActive()) << "woken by what plays in its tree";
    Render(4096);
    Frame(0.02f);
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.vuFaderStates[0].holdOff.load(), rate) << "a wake of an active mixer arms one second";
    channel->stop();
    // Takes half a second of frames off the hold-off, leaving the other half, so the update after
    // it must not suspend.
    Render(unsigned(rate) / 2);
    Frame(0.5f);
    EXPECT_TRUE(HeadActive()) << "half a second after the end";
    // The extra 1024 frames bring the counter safely down to 0 despite rendering in whole blocks.
    Render(unsigned(rate) / 2 + 1024);
    Frame(0.5f);
    EXPECT_FALSE(HeadActive()) << "one second after the end, below the threshold";
}

TEST_F(RenderedMixer, WithAnEmbeddedFaderOnTheMasterAWokenMixerStaysAwake)
{
    MixerRecipe recipe = RuntimeRecipe();
    // An embedded fader in group 0 takes the place of the VU fader that the runtime would
    // otherwise create for it.
    recipe.effects.push_back({kMixerEffectEmbeddedFader, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}});
    AudioMixerRuntime& r = Build(recipe, 0, true);
    EXPECT_EQ(r.vuFaders[0], nullptr);
    // The embedded fader still gets a smoothing coefficient, so it measures the level although it
    // doesn't count the hold-off.
    EXPECT_GT(r.embeddedFaderStates[0].smoothingCoefficient.load(), 0.0f);
    SetMixerSuspended(r, false);
    // The second wake is the one that arms the hold-off. Two seconds of rendering would run it out
    // if a VU fader were counting.
    SetMixerSuspended(r, false);
    Render(48000 * 2);
    Frame(0.5f);
    EXPECT_TRUE(HeadActive()) << "no VU fader counts its hold-off down";
}

TEST_F(RuntimeFixture, TheDryShareFollowsThePreviousUnitsLinearWetLevel)
{
    MixerRecipe recipe = RuntimeRecipe();
    // A second kit unit after the first in the music group, with its wet level in value 7.
    recipe.effects.push_back({1, 1, kMixerNoIndex, 7, 0, false, {}});
    // Value 7 is new, so both snapshots need an eighth entry. -6.0206 dB is a gain of 0.5 and
    // -12.0412 dB one of 0.25.
    recipe.snapshots[0].values = {0, 1, 0, 1, -6.0206f, -10, -80, -12.0412f};
    recipe.snapshots[1].values = {0, 1, 0, 1, -6.0206f, -10, -80, -12.0412f};
    AudioMixerRuntime& r = Build(recipe);
    MixerEffectInstance& first = r.effects[0];
    MixerEffectInstance& second = r.effects[3];
    ASSERT_NE(second.dryConnection, nullptr);
    EXPECT_NEAR(first.wetLevel.load(), 0.5f, 0.001f);
    const float w = second.wetLevel.load();
    EXPECT_NEAR(w, 0.25f, 0.001f);
    float dry = 0.0f;
    second.dryConnection->getMix(&dry);
    // With these levels the dry share is (1 - 0.25) * 0.5 = 0.375. The wet level stored in the
    // instance has already been converted, so converting it once more would give a wrong share.
    EXPECT_NEAR(dry, (1.0f - w) * first.wetLevel.load(), 1e-6f) << "the previous wet level is already a gain";
    float wet = 0.0f;
    second.wetConnection->getMix(&wet);
    EXPECT_EQ(wet, w);
}
