// The filter components and the reverb zone over the pull kit: clamps, records, the low-pass curve,
// what the units do to the mix, bypass on enable and disable, presets and the zone's kit reverb.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Filters/AudioFilters.h"
#include "Runtime/Audio/Filters/AudioReverbFilter.h"
#include "Runtime/Audio/Filters/AudioReverbZone.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace FilterTest
{
// Checks the filter components and the zone at two levels. Loose objects without a game object
// serve for clamping and for the stored records, where only the fields matter; components on game
// objects show what reaches the kit. FilterFixture owns both kinds and destroys them before the
// manager. RenderedLevel plays a Sine unit into a group and measures the mix, while Parameter and
// Bypassed read back the state of a unit. The last test needs no manager and covers the animation
// curve record by itself.
constexpr float kPi = 3.14159265f;

// A started audio manager in slot 3; game objects made by the test are destroyed with it.
class FilterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
    }

    void TearDown() override
    {
        // Comes first so that forced results and logging do not extend into the teardown.
        VorlaMix::Seam::Enable(false);
        // Components go before the manager, because their units and reverbs were made in the kit
        // system it runs.
        for (Vorla::GameObject* object : objects)
        {
            DestroyGameObject(*object);
        }
        for (Object* object : loose)
        {
            DeleteObjectNow(object);
        }
        // Emptied before the delete, so the slot does not keep a pointer to a destroyed manager.
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    // Makes a game object with the named component and returns the component. The object owns it
    // and the fixture destroys the object, so the caller must not delete what it gets.
    template <class T>
    T& AddToNewObject(const char* component)
    {
        // Filters need a listener or a source on their object.
        const bool isZone = std::strcmp(component, "AudioReverbZone") == 0;
        // The listener is named before the filter. It also chains the filter's unit into a channel
        // group, which the low-pass test relies on.
        Vorla::GameObject& object =
            isZone ? CreateGameObjectWithComponents("Zone", "Transform", component, nullptr)
                   : CreateGameObjectWithComponents("Filtered", "Transform", "AudioListener", component, nullptr);
        objects.push_back(&object);
        auto* found = static_cast<T*>(object.FindComponentOfExactClass(T::kClassID));
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Makes a component without a game object. That is enough for CheckConsistency, Reset and the
    // transfers, but there is no transform or listener to work with.
    template <class T>
    T& NewLoose()
    {
        auto* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
        EXPECT_NE(object, nullptr);
        loose.push_back(object);
        return *object;
    }

    AudioManager* manager = nullptr;
    // Kept apart from the loose objects because the two are destroyed by different calls.
    std::vector<Vorla::GameObject*> objects;
    std::vector<Object*> loose;
};

// A sine generator unit at the frequency its user data points to.
struct Sine
{
    float frequency = 0.0f;
    // A placeholder; RenderedLevel replaces it with the rate the kit really mixes at.
    float rate = 48000.0f;
    // Carried from block to block so that the wave goes on without a jump, and held in double so
    // that many small steps add up accurately.
    double phase = 0.0;
};

VORLAMIX_RESULT SineRead(VORLAMIX_DSP_STATE* state, float*, float* out, unsigned int length, int, int channels)
{
    void* data = nullptr;
    // The unit's user data is the only way to the generator's state, so the Sine must outlive the
    // unit.
    VorlaMix::FromHandle(state->instance)->getUserData(&data);
    auto* sine = static_cast<Sine*>(data);
    for (unsigned int i = 0; i < length; ++i)
    {
        // An amplitude of 0.5 gives an RMS level of about 0.354, which the level checks build on.
        const float value = 0.5f * std::sin(static_cast<float>(sine->phase));
        // One step per frame: 100 Hz at a rate of 48000 advances by about 0.0131 radians, so a
        // cycle takes 480 frames.
        sine->phase += 2.0 * kPi * sine->frequency / sine->rate;
        for (int c = 0; c < channels; ++c)
        {
            // Samples are interleaved and the channels all get the same value: frame 2, channel 1
            // of a stereo block is at index 5.
            out[size_t(i) * size_t(channels) + size_t(c)] = value;
        }
    }
    return VORLAMIX_OK;
}

// The RMS level of a sine of `frequency` played into `group`, after the filters settled.
float RenderedLevel(AudioManager& manager, VorlaMix::ChannelGroup* group, float frequency)
{
    VorlaMix::System* system = manager.GetVorlaMixSystem();
    int rate = 0;
    // The tone is generated at the output rate; an assumed rate would shift its frequency against
    // the filter's cutoff.
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Lives on this stack frame while the unit points to it, which is why the tone is stopped and
    // released before the function returns.
    Sine sine{frequency, static_cast<float>(rate), 0.0};
    VORLAMIX_DSP_DESCRIPTION description{};
    std::strncpy(description.name, "Sine", sizeof(description.name));
    description.read = &SineRead;
    description.userdata = &sine;
    VorlaMix::DSP* tone = nullptr;
    VorlaMix::Channel* channel = nullptr;
    EXPECT_EQ(system->createDSP(&description, &tone), VORLAMIX_OK);
    // Starts paused so that nothing is mixed before the channel is in the group under test.
    EXPECT_EQ(system->playDSP(VORLAMIX_CHANNEL_FREE, tone, true, &channel), VORLAMIX_OK);
    channel->setChannelGroup(group);
    channel->setPaused(false);
    std::vector<float> out(4096 * 2);
    VorlaMix::PullRender(system, out.data(), 4096);
    channel->stop();
    tone->release();
    double sum = 0.0;
    // Only the second half is measured: of 8192 samples the last 4096, or 2048 frames, after the
    // start of the tone has passed through the filters.
    for (size_t i = out.size() / 2; i < out.size(); ++i)
    {
        sum += double(out[i]) * double(out[i]);
    }
    return static_cast<float>(std::sqrt(sum / double(out.size() / 2)));
}

// Reads the value back from the kit's unit, so it shows what was sent and not what the component
// stores.
float Parameter(VorlaMix::DSP* dsp, int index)
{
    float value = 0.0f;
    dsp->getParameter(index, &value, nullptr, 0);
    return value;
}

bool Bypassed(VorlaMix::DSP* dsp)
{
    bool bypass = false;
    dsp->getBypass(&bypass);
    return bypass;
}

// Writes the object, reads it back through the binary, swapped and checked reads into fresh
// objects, and answers each read-back object written again.
template <class T>
void ExpectRecordSurvivesEveryRead(T& original, const char* className, FilterFixture& fixture,
                                   std::function<T&()> makeFresh)
{
    SCOPED_TRACE(className);
    TypeTree tree;
    // The tree describes the record's layout; it drives both the byte swap and the checked read
    // below.
    GenerateTypeTree(original, className, tree, 0);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { original.Transfer_BinaryWrite(t); });
    // The tree and the writer have to agree on the size, so a field known to only one of them
    // shows up here.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    std::vector<uint8_t> swappedBytes = bytes;
    // Swaps each value in place at the width the tree gives, which yields a record of the other
    // byte order.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    // Each read gets a fresh object, so a field that one read skips cannot be hidden by the value
    // of an earlier one.
    T& binary = makeFresh();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    T& swapped = makeFresh();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    T& checked = makeFresh();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    for (T* read : {&binary, &swapped, &checked})
    {
        // Comparing bytes covers the whole record without naming a field. A skipped field goes
        // unnoticed if the original holds its default, so callers should set other values.
        const std::vector<uint8_t> again =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); });
        EXPECT_EQ(again, bytes);
    }
    (void)fixture;
}

// Each case makes its own object, sets one setting out of range or at an edge, and returns what
// the check left there.
TEST_F(FilterFixture, ConsistencyChecksClampEachSettingToItsRange)
{
    struct Case
    {
        const char* what;
        // Returns a float for integer settings too, so that one comparison serves the whole table.
        std::function<float()> run;
        float expected;
    };

    const Case cases[] = {
        {"echo delay 3",
         [&]
         {
             auto& f = NewLoose<AudioEchoFilter>();
             f.fields.delay = 3;
             f.CheckConsistency();
             return float(f.fields.delay);
         },
         10.0f},
        {"echo delay 7000",
         [&]
         {
             auto& f = NewLoose<AudioEchoFilter>();
             f.fields.delay = 7000;
             f.CheckConsistency();
             return float(f.fields.delay);
         },
         5000.0f},
        {"echo delay with the top bit set",
         [&]
         {
             auto& f = NewLoose<AudioEchoFilter>();
             // As an unsigned number this is far above 5000, yet the lower bound is expected: the
             // check treats the value as signed, where it is -2147483648.
             f.fields.delay = 0x80000000u;
             f.CheckConsistency();
             return float(f.fields.delay);
         },
         10.0f},
        {"chorus delay 0",
         [&]
         {
             auto& f = NewLoose<AudioChorusFilter>();
             f.fields.delay = 0.0f;
             f.CheckConsistency();
             return f.fields.delay;
         },
         0.1f},
        {"chorus rate 25",
         [&]
         {
             auto& f = NewLoose<AudioChorusFilter>();
             f.fields.rate = 25.0f;
             f.CheckConsistency();
             return f.fields.rate;
         },
         20.0f},
        {"chorus NaN depth",
         [&]
         {
             auto& f = NewLoose<AudioChorusFilter>();
             // Comparisons with NaN are false, so a plain clamp would pass it on. The check puts
             // the setting's fallback, 0.03, in its place.
             f.fields.depth = NAN;
             f.CheckConsistency();
             return f.fields.depth;
         },
         0.03f},
        {"reverb filter rolloff 25",
         [&]
         {
             auto& f = NewLoose<AudioReverbFilter>();
             f.fields.roomRolloff = 25.0f;
             f.CheckConsistency();
             return f.fields.roomRolloff;
         },
         10.0f},
        {"reverb filter rolloff -3",
         [&]
         {
             auto& f = NewLoose<AudioReverbFilter>();
             f.fields.roomRolloff = -3.0f;
             f.CheckConsistency();
             return f.fields.roomRolloff;
         },
         0.0f},
        {"reverb filter LF reference 5000",
         [&]
         {
             auto& f = NewLoose<AudioReverbFilter>();
             // Within the filter's range and left alone, while the zone cuts the same number to
             // 1000. The two components do not share their limits.
             f.fields.lfReference = 5000.0f;
             f.CheckConsistency();
             return f.fields.lfReference;
         },
         5000.0f},
        {"zone LF reference 5000",
         [&]
         {
             auto& z = NewLoose<AudioReverbZone>();
             z.fields.lfReference = 5000.0f;
             z.CheckConsistency();
             return z.fields.lfReference;
         },
         1000.0f},
        {"zone HF reference 500",
         [&]
         {
             auto& z = NewLoose<AudioReverbZone>();
             // The high-frequency reference has 1000 as its lower bound, the same number that
             // limits the low-frequency one from above.
             z.fields.hfReference = 500.0f;
             z.CheckConsistency();
             return z.fields.hfReference;
         },
         1000.0f},
        {"zone max distance below min",
         [&]
         {
             auto& z = NewLoose<AudioReverbZone>();
             z.fields.minDistance = 8.0f;
             // The maximum is raised to the minimum, from 5 to 8; the minimum is not lowered.
             z.fields.maxDistance = 5.0f;
             z.CheckConsistency();
             return z.fields.maxDistance;
         },
         8.0f},
        {"high-pass resonance 0",
         [&]
         {
             auto& f = NewLoose<AudioHighPassFilter>();
             f.fields.resonanceQ = 0.0f;
             f.CheckConsistency();
             return f.fields.resonanceQ;
         },
         1.0f},
        {"low-pass cutoff 30000",
         [&]
         {
             auto& f = NewLoose<AudioLowPassFilter>();
             f.fields.cutoffFrequency = 30000.0f;
             f.CheckConsistency();
             return f.fields.cutoffFrequency;
         },
         22000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.run(), c.expected);
    }
}

TEST_F(FilterFixture, EchoDelayReachesTheKitAsTheFloatOfTheStoredInteger)
{
    AudioEchoFilter& echo = AddToNewObject<AudioEchoFilter>("AudioEchoFilter");
    // The check brings the stored integer down to 5000 first, and Update then sends that value on.
    echo.fields.delay = 7000;
    echo.CheckConsistency();
    VorlaMix::DSP* dsp = echo.GetDSP();
    ASSERT_NE(dsp, nullptr);
    echo.Update();
    EXPECT_EQ(Parameter(dsp, VORLAMIX_DSP_ECHO_DELAY), 5000.0f);
}

TEST_F(FilterFixture, EveryRecordKeepsItsFieldsThroughBinarySwappedAndCheckedReads)
{
    auto& chorus = NewLoose<AudioChorusFilter>();
    // The values differ from one another, so a mix-up between two fields changes the bytes.
    chorus.fields = {0.1f, 0.2f, 0.3f, 0.4f, 55.0f, 3.5f, 0.7f};
    ExpectRecordSurvivesEveryRead<AudioChorusFilter>(
        chorus, "AudioChorusFilter", *this, [&]() -> AudioChorusFilter& { return NewLoose<AudioChorusFilter>(); });
    auto& distortion = NewLoose<AudioDistortionFilter>();
    distortion.fields.distortionLevel = 0.25f;
    ExpectRecordSurvivesEveryRead<AudioDistortionFilter>(distortion, "AudioDistortionFilter", *this,
                                                         [&]() -> AudioDistortionFilter&
                                                         { return NewLoose<AudioDistortionFilter>(); });
    auto& echo = NewLoose<AudioEchoFilter>();
    echo.fields = {1234, 0.3f, 0.6f, 0.2f};
    ExpectRecordSurvivesEveryRead<AudioEchoFilter>(echo, "AudioEchoFilter", *this,
                                                   [&]() -> AudioEchoFilter& { return NewLoose<AudioEchoFilter>(); });
    auto& highPass = NewLoose<AudioHighPassFilter>();
    highPass.fields = {800.0f, 3.0f};
    ExpectRecordSurvivesEveryRead<AudioHighPassFilter>(highPass, "AudioHighPassFilter", *this,
                                                       [&]() -> AudioHighPassFilter&
                                                       { return NewLoose<AudioHighPassFilter>(); });
    auto& lowPass = NewLoose<AudioLowPassFilter>();
    lowPass.fields.cutoffFrequency = 1200.0f;
    lowPass.fields.resonanceQ = 2.0f;
    // Three keys give the record an array, so the reads also have to get a stored count right.
    lowPass.fields.lowpassLevelCustomCurve.InsertKey(Keyframe(0.0f, 0.1f));
    lowPass.fields.lowpassLevelCustomCurve.InsertKey(Keyframe(0.5f, 0.4f));
    lowPass.fields.lowpassLevelCustomCurve.InsertKey(Keyframe(1.0f, 0.9f));
    ExpectRecordSurvivesEveryRead<AudioLowPassFilter>(
        lowPass, "AudioLowPassFilter", *this, [&]() -> AudioLowPassFilter& { return NewLoose<AudioLowPassFilter>(); });
    auto& reverb = NewLoose<AudioReverbFilter>();
    reverb.fields.dryLevel = -100.0f;
    reverb.fields.reflectionsDelay = 0.2f;
    reverb.fields.lfReference = 300.0f;
    // A preset is stored next to fields that do not come from it. The transfer must keep both as
    // they are, since no preset is applied while reading.
    reverb.fields.reverbPreset = 4;
    ExpectRecordSurvivesEveryRead<AudioReverbFilter>(
        reverb, "AudioReverbFilter", *this, [&]() -> AudioReverbFilter& { return NewLoose<AudioReverbFilter>(); });
    auto& zone = NewLoose<AudioReverbZone>();
    zone.fields.minDistance = 3.0f;
    zone.fields.maxDistance = 30.0f;
    // Outside the table of presets 0 to 26, so the zone's own fields are the ones that count.
    zone.fields.reverbPreset = 27;
    zone.fields.room = -500;
    // Negative integers show that the sign survives the byte swap.
    zone.fields.roomLF = -20;
    zone.fields.density = 42.0f;
    ExpectRecordSurvivesEveryRead<AudioReverbZone>(zone, "AudioReverbZone", *this,
                                                   [&]() -> AudioReverbZone& { return NewLoose<AudioReverbZone>(); });
}

TEST_F(FilterFixture, ACutShortRecordLeavesTheFilterAsItWas)
{
    auto& echo = NewLoose<AudioEchoFilter>();
    echo.fields = {1234, 0.3f, 0.6f, 0.2f};
    std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { echo.Transfer_BinaryWrite(t); });
    // Ends the stream two bytes short of a whole record.
    bytes.resize(bytes.size() - 2);
    auto& read = NewLoose<AudioEchoFilter>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer_BinaryRead(t); });
    // The delay is back at its default of 500 although only the end of the record was missing: a
    // short record is refused as a whole, not taken up to the cut.
    EXPECT_EQ(read.fields.delay, 500u);
    EXPECT_EQ(read.fields.dryMix, 1.0f);
}

// Keys of layout 2 and older hold distances and are divided by the source's maximum distance on
// load. Layout 3 already holds fractions, so its keys are left alone.
TEST_F(FilterFixture, LowPassOfAnOldLayoutRescalesItsKeysByTheSourceDistance)
{
    struct Case
    {
        const char* what;
        bool withSource;
        int storedLayout;
        float maxDistance;
        // The first key's time after loading: 50 / 500 = 0.1 when rescaled, otherwise still 50.
        float firstKey;
    };

    const Case cases[] = {
        {"old layout on a source", true, 2, 500.0f, 0.1f},
        {"current layout on a source", true, 3, 500.0f, 50.0f},
        {"old layout on a listener", false, 2, 500.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& object =
            c.withSource
                ? CreateGameObjectWithComponents("Source", "Transform", "AudioSource", "AudioLowPassFilter", nullptr)
                : CreateGameObjectWithComponents("Listener", "Transform", "AudioListener", "AudioLowPassFilter",
                                                 nullptr);
        objects.push_back(&object);
        if (c.withSource)
        {
            static_cast<AudioSource*>(object.FindComponentOfExactClass(AudioSource::kClassID))
                ->SetMaxDistance(c.maxDistance);
        }
        // Written and read back in place, so the record names the filter's own game object.
        auto& filter =
            *static_cast<AudioLowPassFilter*>(object.FindComponentOfExactClass(AudioLowPassFilter::kClassID));
        // Takes out the one key that the filter starts with on a game object, so that the two
        // inserted below are the whole curve.
        filter.fields.lowpassLevelCustomCurve.EraseKeys(0, 1);
        filter.fields.lowpassLevelCustomCurve.InsertKey(Keyframe(50.0f, 0.5f));
        filter.fields.lowpassLevelCustomCurve.InsertKey(Keyframe(250.0f, 1.0f));
        TypeTree tree;
        GenerateTypeTree(filter, "AudioLowPassFilter", tree, 0);
        EXPECT_EQ(tree.GetNode(0).version, 3);
        // Only the version in the tree changes, not the bytes, so the checked read takes the same
        // record for an older layout.
        tree.GetNode(0).version = static_cast<int16_t>(c.storedLayout);
        const std::vector<uint8_t> bytes =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { filter.Transfer_BinaryWrite(t); });
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { filter.Transfer_SafeRead(t); });
        // The read only marks the curve. The division waits for AfterLoad, when the source on the
        // same object can be asked for its distance.
        EXPECT_EQ(filter.NeedsCurveRescale(), c.storedLayout <= 2);
        filter.AfterLoad(0);
        ASSERT_EQ(filter.GetCurve().GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(filter.GetCurve().GetKey(0).time, c.firstKey);
        // Cleared in each case, also where no key changed, so a second load cannot divide the keys
        // again.
        EXPECT_FALSE(filter.NeedsCurveRescale());
    }
}

TEST_F(FilterFixture, AResetLowPassHoldsOneKeyFromItsCutoffAndALevelOnlyDrivesItWithinRange)
{
    auto& filter = NewLoose<AudioLowPassFilter>();
    // A loose filter has no keys until Reset gives it one.
    EXPECT_EQ(filter.GetCurve().GetKeyCount(), 0);
    EXPECT_EQ(filter.GetCurve().GetPreInfinity(), kCurveWrapClamp);
    // A stray key and another cutoff are set first, so that Reset has to replace both.
    filter.fields.lowpassLevelCustomCurve.InsertKey(Keyframe(0.5f, 0.5f));
    filter.fields.cutoffFrequency = 900.0f;
    filter.Reset();
    ASSERT_EQ(filter.GetCurve().GetKeyCount(), 1);
    EXPECT_EQ(filter.GetCurve().GetKey(0).time, 0.0f);
    // The level falls as the cutoff rises: 1 - 5000 / 22000 is about 0.773.
    EXPECT_FLOAT_EQ(filter.GetCurve().GetKey(0).value, 1.0f - 5000.0f / 22000.0f);
    EXPECT_EQ(filter.fields.cutoffFrequency, 5000.0f);

    filter.SetCutoffFromLevel(0.5f);
    // The level runs backwards from 22000 down to 10: 10 + (1 - 0.5) * 21990 = 11005.
    EXPECT_FLOAT_EQ(filter.fields.cutoffFrequency, 11005.0f);
    filter.SetCutoffFromLevel(1.0f);
    EXPECT_FLOAT_EQ(filter.fields.cutoffFrequency, 10.0f);
    // On the same straight line a level of 3 would give a negative frequency; the lower limit of
    // 10 holds instead.
    filter.SetCutoffFromLevel(3.0f);
    EXPECT_FLOAT_EQ(filter.fields.cutoffFrequency, 10.0f) << "a curve value past 1 stays in the kit's range";
}

TEST_F(FilterFixture, LowPassUnitCutsHighTonesAndBypassFollowsTheEnabledState)
{
    AudioLowPassFilter& filter = AddToNewObject<AudioLowPassFilter>("AudioLowPassFilter");
    filter.fields.cutoffFrequency = 1000.0f;
    VorlaMix::DSP* dsp = filter.GetDSP();
    ASSERT_NE(dsp, nullptr);
    // Sends the cutoff set above to the unit, which the getter alone is not relied on to do.
    filter.Update();
    EXPECT_FALSE(Bypassed(dsp));
    // The listener on the object chained the unit into its group.
    VorlaMix::ChannelGroup* group = manager->GetChannelGroup_FX_IgnoreVolume();
    VorlaMix::DSP* head = nullptr;
    group->getDSPHead(&head);
    // Unless the unit sits in the group's chain, the levels measured below would say nothing about
    // it.
    ASSERT_EQ(head, dsp);

    const float low = RenderedLevel(*manager, group, 100.0f);
    const float high = RenderedLevel(*manager, group, 10000.0f);
    // An unfiltered tone measures about 0.354, so 0.3 allows only a small loss well below the
    // cutoff.
    EXPECT_GT(low, 0.3f);
    EXPECT_LT(high, 0.1f * low);

    filter.SetEnabled(false);
    EXPECT_TRUE(Bypassed(dsp));
    EXPECT_GT(RenderedLevel(*manager, group, 10000.0f), 0.9f * low) << "the bypassed unit lets the tone through";

    // Changed while the filter is disabled, so the unit can only learn of it when the filter is
    // enabled again.
    filter.fields.resonanceQ = 2.0f;
    VorlaMix::Seam::Enable(true);
    // Switched on just before enabling, so the log holds the calls of that one step.
    VorlaMix::Seam::SetLogging(true);
    filter.SetEnabled(true);
    const std::vector<std::string> calls = VorlaMix::Seam::Log();
    // Both parameters go out before the bypass is lifted, so the unit does not process a block
    // with outdated settings.
    const std::vector<std::string> expected = {"DSP::setParameter", "DSP::setParameter", "DSP::setBypass"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(Bypassed(dsp));
    EXPECT_EQ(Parameter(dsp, VORLAMIX_DSP_LOWPASS_RESONANCE), 2.0f);
}

TEST_F(FilterFixture, AUnitMadeWhileDisabledStartsBypassedAndNoneIsMadeWithAudioDisabled)
{
    AudioHighPassFilter& filter = AddToNewObject<AudioHighPassFilter>("AudioHighPassFilter");
    filter.SetEnabled(false);
    // Drops the unit made while the filter was enabled; the next request has to create one in the
    // disabled state.
    filter.ReleaseDSP();
    ASSERT_NE(filter.GetDSP(), nullptr);
    EXPECT_TRUE(Bypassed(filter.GetDSP()));
    filter.ReleaseDSP();

    manager->SetDisableAudio(true);
    VorlaMix::Seam::Enable(true);
    // Enabling a filter and adding a new one are both tried, since each could lead to a unit being
    // made.
    filter.SetEnabled(true);
    AudioChorusFilter& chorus = AddToNewObject<AudioChorusFilter>("AudioChorusFilter");
    EXPECT_EQ(filter.GetDSP(), nullptr);
    EXPECT_EQ(chorus.GetDSP(), nullptr);
    // Zero calls show that creation was not even attempted, which null units alone would not
    // prove.
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::createDSPByType"), 0);
    manager->SetDisableAudio(false);
}

TEST_F(FilterFixture, ReverbFilterPresetOverwritesTheRoomButKeepsDryLevelAndReflectionsDelay)
{
    AudioReverbFilter& reverb = AddToNewObject<AudioReverbFilter>("AudioReverbFilter");
    // These three settings are not part of what the preset overwrites; the checks below expect
    // them unchanged.
    reverb.fields.dryLevel = -300.0f;
    reverb.fields.reflectionsDelay = 0.05f;
    reverb.fields.roomRolloff = 4.0f;
    reverb.fields.reverbPreset = 4;
    VorlaMix::DSP* dsp = reverb.GetDSP();
    ASSERT_NE(dsp, nullptr);
    // Copies the preset into the fields first and then sends them, so the fields and the unit's
    // parameters agree afterwards.
    reverb.Update();
    EXPECT_FLOAT_EQ(reverb.fields.decayTime, 1.49f);
    EXPECT_EQ(reverb.fields.room, -1000.0f);
    EXPECT_EQ(reverb.fields.density, 60.0f);
    EXPECT_EQ(reverb.fields.dryLevel, -300.0f);
    EXPECT_EQ(reverb.fields.reflectionsDelay, 0.05f);
    // Unlike the zone, whose ApplyPreset sets its rolloff factor to 0.
    EXPECT_EQ(reverb.fields.roomRolloff, 4.0f);
    EXPECT_EQ(Parameter(dsp, VORLAMIX_DSP_SFXREVERB_ROOM), -1000.0f);
    EXPECT_EQ(Parameter(dsp, VORLAMIX_DSP_SFXREVERB_DRYLEVEL), -300.0f);

    reverb.fields.reverbPreset = kReverbPresetUser;
    reverb.fields.room = -200.0f;
    reverb.Update();
    EXPECT_EQ(reverb.fields.room, -200.0f) << "the user preset keeps the user's fields";
}

TEST_F(FilterFixture, ZoneHandsTheKitItsPresetOrUserRecordAndFollowsItsObject)
{
    AudioReverbZone& zone = AddToNewObject<AudioReverbZone>("AudioReverbZone");
    // The reverb is there as soon as the component has been added, without an explicit Init.
    VorlaMix::Reverb* reverb = zone.GetKitReverb();
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume() != nullptr, true);

    zone.fields.reverbPreset = kReverbPresetUser;
    zone.fields.room = -500;
    zone.fields.roomRolloffFactor = 7.0f;
    // Loading is one of the few moments at which the room character is sent; changed fields alone
    // do not reach the kit.
    zone.AfterLoad(0);
    VORLAMIX_REVERB_PROPERTIES properties{};
    reverb->getProperties(&properties);
    EXPECT_EQ(properties.Room, -500);
    EXPECT_EQ(properties.Flags, 831u);
    EXPECT_EQ(properties.Environment, -1);
    // Loading also runs the record through the fields, which resets the rolloff from 7 to 0 even
    // for the user preset.
    EXPECT_EQ(zone.fields.roomRolloffFactor, 0.0f);

    zone.fields.reverbPreset = 0;
    zone.AfterLoad(0);
    reverb->getProperties(&properties);
    EXPECT_EQ(properties.Environment, -1);
    // Levels are in millibels, so this is -100 dB.
    EXPECT_EQ(properties.Room, -10000);
    EXPECT_EQ(properties.RoomHF, -10000);

    auto* transform = static_cast<Transform*>(zone.GetGameObjectPtr()->GetTransform());
    transform->SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    // The manager's frame update reaches the enabled zone, which sends its new position; the test
    // does not call the zone itself.
    manager->Update();
    VORLAMIX_VECTOR position{};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    reverb->get3DAttributes(&position, &minDistance, &maxDistance);
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.z, 6.0f);
    EXPECT_EQ(minDistance, 10.0f);
    EXPECT_EQ(maxDistance, 15.0f);

    bool active = true;
    // Disabling deactivates the kit reverb but keeps it, so the pointer taken at the start stays
    // usable.
    zone.SetEnabled(false);
    reverb->getActive(&active);
    EXPECT_FALSE(active);
    zone.fields.reverbPreset = 1;
    // Fills only the fields. The kit still has the silent room of preset 0 until the zone is
    // enabled.
    zone.ApplyPreset();
    zone.SetEnabled(true);
    reverb->getActive(&active);
    EXPECT_TRUE(active);
    reverb->getProperties(&properties);
    EXPECT_EQ(properties.Room, -1000) << "enabling sends the properties again";
}

TEST_F(FilterFixture, ZoneInitPutsTheKitReverbUnitUnderTheTargetAndAKitRestartRemakesTheReverb)
{
    AudioReverbZone& zone = AddToNewObject<AudioReverbZone>("AudioReverbZone");
    VorlaMix::ChannelGroup* master = nullptr;
    manager->GetVorlaMixSystem()->getMasterChannelGroup(&master);
    VorlaMix::DSP* head = nullptr;
    VorlaMix::DSP* target = nullptr;
    master->getDSPHead(&head);
    // Goes down two levels, through the first input each time, to the unit that the reverb is
    // expected to feed.
    head->getInput(0, &target, nullptr);
    target->getInput(0, &target, nullptr);
    std::vector<std::string> names;
    int count = 0;
    target->getNumInputs(&count);
    // The names of the inputs are collected so that the check does not depend on their order.
    for (int i = 0; i < count; ++i)
    {
        VorlaMix::DSP* input = nullptr;
        target->getInput(i, &input, nullptr);
        char name[64] = {};
        input->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        names.emplace_back(name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "SFX Reverb"), names.end());

    manager->ResetSoundSystem();
    // Fetched again, because the restart released the earlier reverb and a pointer from before it
    // would be dead.
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    bool active = false;
    zone.GetKitReverb()->getActive(&active);
    EXPECT_TRUE(active);

    // A disabled zone keeps its reverb, which no list holds: the restart still releases it, and
    // enabling makes a fresh one.
    zone.SetEnabled(false);
    manager->ResetSoundSystem();
    // Released but not made again, because a disabled zone does not initialise itself on a
    // restart.
    EXPECT_EQ(zone.GetKitReverb(), nullptr);
    zone.SetEnabled(true);
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    zone.GetKitReverb()->getActive(&active);
    EXPECT_TRUE(active);
}

// Reads one curve by four routes (binary, swapped, checked and from an image) and compares each
// result with the original.
TEST(AnimationCurveRecord, ThreeKeysRoundTripAndAResourceImageReadEqualsAStreamRead)
{
    AnimationCurve curve;
    curve.InsertKey(Keyframe(0.0f, 1.0f));
    Keyframe middle(0.5f, 0.25f);
    // The two slopes differ, as do the wrap modes below, so a swapped pair would be noticed.
    middle.inSlope = -2.0f;
    middle.outSlope = 3.0f;
    curve.InsertKey(middle);
    curve.InsertKey(Keyframe(1.0f, 0.0f));
    curve.SetPreInfinity(kCurveWrapPingPong);
    curve.SetPostInfinity(kCurveWrapRepeat);
    auto expectSame = [&](const AnimationCurve& read)
    {
        ASSERT_EQ(read.GetKeyCount(), 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(read.GetKey(i).time, curve.GetKey(i).time);
            EXPECT_EQ(read.GetKey(i).value, curve.GetKey(i).value);
            EXPECT_EQ(read.GetKey(i).inSlope, curve.GetKey(i).inSlope);
            EXPECT_EQ(read.GetKey(i).outSlope, curve.GetKey(i).outSlope);
        }
        EXPECT_EQ(read.GetPreInfinity(), kCurveWrapPingPong);
        EXPECT_EQ(read.GetPostInfinity(), kCurveWrapRepeat);
        // At the time of a key the curve gives that key's value whatever the slopes are, so the
        // expected number is exact.
        EXPECT_FLOAT_EQ(read.Evaluate(0.5f), 0.25f);
    };

    TypeTree tree;
    GenerateTypeTree(curve, "AnimationCurve", tree, 0);
    EXPECT_EQ(tree.GetNode(0).version, 2);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { curve.Transfer(t); });
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
    AnimationCurve binary;
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer(t); });
    expectSame(binary);
    AnimationCurve swapped;
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess, [&](auto& t) { swapped.Transfer(t); });
    expectSame(swapped);
    AnimationCurve checked;
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(checked, "AnimationCurve"); });
    expectSame(checked);

    // With a resource image the stream holds (count, offset) in place of the keys.
    constexpr size_t kOffset = 32;
    // Room for the offset and three keys of 16 bytes, four floats each: 32 + 48 = 80 bytes.
    ResourceImage image("curve.resS", kOffset + 3 * 16);
    // Skips the four-byte count that comes before the keys in the plain stream.
    std::memcpy(image.GetData() + kOffset, bytes.data() + 4, 3 * 16);
    // Two little-endian integers: a count of 3 and an offset of 32.
    std::vector<uint8_t> placeholder = {3, 0, 0, 0, kOffset, 0, 0, 0};
    // The eight bytes behind the keys stay in the stream, so the wrap modes are read from there
    // and not from the image.
    placeholder.insert(placeholder.end(), bytes.end() - 8, bytes.end());
    AnimationCurve fromImage;
    TransferTest::Read<BinaryReadTransfer>(placeholder, 0,
                                           [&](auto& t)
                                           {
                                               t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
                                               // The image is first registered under its slot and
                                               // then made the active one for this read.
                                               t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
                                               fromImage.Transfer(t);
                                           });
    expectSame(fromImage);

    // A range past the image is refused and leaves the keys as they were.
    placeholder[4] = 64;
    AnimationCurve refused;
    // A key unlike those in the image, so that keeping it can be told from reading or clearing.
    refused.InsertKey(Keyframe(2.0f, 2.0f));
    TransferTest::Read<BinaryReadTransfer>(placeholder, 0,
                                           [&](auto& t)
                                           {
                                               t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
                                               t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
                                               refused.Transfer(t);
                                           });
    ASSERT_EQ(refused.GetKeyCount(), 1);
    EXPECT_EQ(refused.GetKey(0).time, 2.0f);
}
} // namespace FilterTest
