// The audio source over the pull kit: play, pause, stop and one-shots checked on the rendered
// samples and the channels, delayed starts, the setters' clamps and warnings, routing into the four
// output groups, the stored form with its old layouts, the 3D update and the end of a one-shot
// that outlives its source.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Filters/AudioFilters.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace SourceTest
{
using namespace SoundTestFiles;

std::vector<float> Constant(int frames, float value)
{
    return std::vector<float>(size_t(frames), value);
}

class SourceFixture : public ::testing::Test
{
public:
    static constexpr unsigned int kSettleFrames = 1024;

    void SetUp() override
    {
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
        // One second at 0.5, then a second clip at 0.25 for one-shots.
        longPath = WriteFile("source-long.wav", WavBytes(Constant(44100, 0.5f), 44100));
        shortPath = WriteFile("source-short.wav", WavBytes(Constant(4410, 0.25f), 44100));
        longClip = &NewClip(longPath, 1.0f);
        shortClip = &NewClip(shortPath, 0.1f);
        source = &NewSource("Source");
        source->SetAudioClip(longClip);
    }

    void TearDown() override
    {
        for (Vorla::GameObject* object : objects)
        {
            DestroyGameObject(*object);
        }
        for (AudioSource* loose : looseSources)
        {
            DeleteObjectNow(loose);
        }
        for (AudioClip* clip : clips)
        {
            DeleteObjectNow(clip);
        }
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
        std::remove(longPath.c_str());
        std::remove(shortPath.c_str());
    }

    AudioClip& NewClip(const std::string& path, float length)
    {
        auto* clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        clips.push_back(clip);
        clip->m_Resource = Resource(path);
        clip->m_Channels = 1;
        clip->m_Frequency = 44100;
        clip->m_Length = length;
        clip->AfterLoad(kAfterLoadFromFile);
        return *clip;
    }

    AudioSource& NewSource(const char* name, const char* extra = nullptr)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", "AudioSource", extra, nullptr);
        objects.push_back(&object);
        return *static_cast<AudioSource*>(object.FindComponentOfExactClass(AudioSource::kClassID));
    }

    // A source on no game object, for records read back (they take the writer's object reference).
    AudioSource& NewLooseSource()
    {
        auto* loose = static_cast<AudioSource*>(CreateObjectByClassID(AudioSource::kClassID, 0, kMemBaseObject));
        looseSources.push_back(loose);
        return *loose;
    }

    // The mean level of the left channel over `frames` frames, after a frame update and a block
    // that lets the kit's output catch up with the change.
    float Render(unsigned int frames)
    {
        manager->Update();
        manager->GetSoundManager()->Update();
        std::vector<float> out(size_t(frames + kSettleFrames) * 2);
        EXPECT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), frames + kSettleFrames), VORLAMIX_OK);
        double sum = 0.0;
        for (size_t i = size_t(kSettleFrames) * 2; i < out.size(); i += 2)
        {
            sum += std::fabs(out[i]);
        }
        return float(sum / double(frames));
    }

    static bool KitLoops(const SoundChannel& channel)
    {
        VORLAMIX_MODE mode = 0;
        channel->GetVorlaMixChannel()->getMode(&mode);
        return (mode & VORLAMIX_LOOP_NORMAL) != 0;
    }

    static std::string GroupName(VorlaMix::ChannelGroup* group)
    {
        char name[64] = {};
        if (group != nullptr)
        {
            group->getName(name, sizeof(name));
        }
        return name;
    }

    static VorlaMix::ChannelGroup* ParentOf(VorlaMix::ChannelGroup* group)
    {
        VorlaMix::ChannelGroup* parent = nullptr;
        group->getParentGroup(&parent);
        return parent;
    }

    AudioManager* manager = nullptr;
    std::vector<Vorla::GameObject*> objects;
    std::vector<AudioClip*> clips;
    std::vector<AudioSource*> looseSources;
    std::string longPath;
    std::string shortPath;
    AudioClip* longClip = nullptr;
    AudioClip* shortClip = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(SourceFixture, PlayPauseStopAndOneShotsActOnTheMix)
{
    struct Case
    {
        const char* what;
        std::function<void(SourceFixture&)> run;
    };

    const Case cases[] = {
        {"a second play restarts from the start while one-shots go on",
         [](SourceFixture& f)
         {
             f.source->Play();
             f.source->PlayOneShot(*f.shortClip, 1.0f);
             EXPECT_NEAR(f.Render(1024), 0.75f, 0.02f) << "the main channel and the one-shot add up";
             const SoundChannel first = f.source->GetMainChannel();
             EXPECT_GT(f.source->GetTime(), 0.02f);
             f.source->Play();
             EXPECT_FALSE(first.IsValid()) << "the first channel was stopped";
             EXPECT_TRUE(f.source->GetMainChannel().IsValid());
             EXPECT_LT(f.source->GetTime(), 0.001f) << "the new channel starts at the beginning";
             EXPECT_EQ(f.source->GetOneShotCount(), 1u);
             EXPECT_NEAR(f.Render(1024), 0.75f, 0.02f);
         }},
        {"pause then play resumes the same channel",
         [](SourceFixture& f)
         {
             f.source->Play();
             f.Render(4096);
             const SoundChannel channel = f.source->GetMainChannel();
             const float before = f.source->GetTime();
             f.source->Pause();
             EXPECT_FALSE(f.source->IsPlaying());
             EXPECT_NEAR(f.Render(4096), 0.0f, 1e-4f);
             f.source->Play();
             EXPECT_TRUE(f.source->IsPlaying());
             EXPECT_TRUE(f.source->GetMainChannel() == channel);
             EXPECT_NEAR(f.Render(4096), 0.5f, 0.02f);
             EXPECT_GE(f.source->GetTime(), before);
         }},
        {"a one-shot on a looping source never loops",
         [](SourceFixture& f)
         {
             f.source->SetLoop(true);
             f.source->Play();
             f.source->PlayOneShot(*f.shortClip, 1.0f);
             f.Render(256);
             ASSERT_TRUE(f.source->GetMainChannel().IsValid());
             EXPECT_TRUE(KitLoops(f.source->GetMainChannel()));
             f.source->SetLoop(true);
             f.Render(8192);
             EXPECT_NEAR(f.Render(4096), 0.5f, 0.02f) << "only the main channel is left after the one-shot's end";
             EXPECT_EQ(f.source->GetOneShotCount(), 0u);
         }},
        {"a stop with one-shots stops them",
         [](SourceFixture& f)
         {
             f.source->Play();
             f.source->PlayOneShot(*f.shortClip, 1.0f);
             f.Render(256);
             f.source->Stop(true);
             EXPECT_EQ(f.source->GetOneShotCount(), 0u);
             EXPECT_FALSE(f.source->IsPlaying());
             EXPECT_NEAR(f.Render(2048), 0.0f, 1e-4f);
         }},
        {"a stop without one-shots keeps them",
         [](SourceFixture& f)
         {
             f.source->Play();
             f.source->PlayOneShot(*f.shortClip, 1.0f);
             f.Render(256);
             f.source->Stop(false);
             EXPECT_EQ(f.source->GetOneShotCount(), 1u);
             EXPECT_NEAR(f.Render(1024), 0.25f, 0.02f);
         }},
        {"changing the clip stops everything",
         [](SourceFixture& f)
         {
             f.source->Play();
             f.source->PlayOneShot(*f.shortClip, 1.0f);
             f.Render(256);
             f.source->SetAudioClip(f.shortClip);
             EXPECT_FALSE(f.source->GetMainChannel().IsValid());
             EXPECT_EQ(f.source->GetOneShotCount(), 0u);
             EXPECT_NEAR(f.Render(1024), 0.0f, 1e-4f);
         }},
        {"volume scales the main channel and the one-shot's scale multiplies in",
         [](SourceFixture& f)
         {
             f.source->SetVolume(0.5f);
             f.source->PlayOneShot(*f.shortClip, 0.5f);
             EXPECT_NEAR(f.Render(1024), 0.25f * 0.5f * 0.5f, 0.01f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        source->Stop(true);
        source->SetAudioClip(longClip);
        source->SetLoop(false);
        source->SetVolume(1.0f);
        c.run(*this);
    }
}

TEST_F(SourceFixture, ADelayedPlayStartsTwoSecondsOfDSPClockAfterTheNextFrameAndPausesMoveIt)
{
    int rate = 0;
    manager->GetVorlaMixSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    Render(1024);
    source->Play(-2.0);
    EXPECT_TRUE(source->IsPlaying()) << "a waiting channel counts as playing";
    const uint64_t clock = manager->GetDSPClock();
    manager->Update();
    unsigned int hi = 0;
    unsigned int lo = 0;
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    source->GetMainChannel()->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    const uint64_t start = (uint64_t(hi) << 32) | lo;
    EXPECT_EQ(start, clock + uint64_t(2 * rate));

    manager->SetPause(true);
    std::vector<float> out(4096 * 2);
    VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), 4096);
    const uint64_t paused = manager->GetDSPClock() - clock;
    manager->SetPause(false);
    source->GetMainChannel()->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ((uint64_t(hi) << 32) | lo, start + paused) << "the paused time moves the start later";
    EXPECT_NEAR(Render(1024), 0.0f, 1e-4f) << "nothing is heard before the start";
}

TEST_F(SourceFixture, SettersClampAndPitchWarnsOnValuesItCannotTake)
{
    struct Case
    {
        const char* what;
        std::function<float(AudioSource&)> run;
        float expected;
    };

    const Case cases[] = {
        {"max distance 0 with min 1",
         [](AudioSource& s)
         {
             s.SetMinDistance(1.0f);
             s.SetMaxDistance(0.0f);
             return s.GetMaxDistance();
         },
         1.0f},
        {"then the check",
         [](AudioSource& s)
         {
             s.CheckConsistency();
             return s.GetMaxDistance();
         },
         1.000001f},
        {"volume 1.5",
         [](AudioSource& s)
         {
             s.SetVolume(1.5f);
             return s.GetVolume();
         },
         1.0f},
        {"priority 300",
         [](AudioSource& s)
         {
             s.SetPriority(300);
             return float(s.GetPriority());
         },
         256.0f},
        {"pan -2",
         [](AudioSource& s)
         {
             s.SetPan(-2.0f);
             return s.GetPan();
         },
         -1.0f},
        {"doppler 6",
         [](AudioSource& s)
         {
             s.SetDopplerLevel(6.0f);
             return s.GetDopplerLevel();
         },
         5.0f},
        {"spatial blend 3",
         [](AudioSource& s)
         {
             s.SetSpatialBlend(3.0f);
             return s.GetSpatialBlend();
         },
         1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.run(*source), c.expected);
    }

    source->SetPitch(1.5f);
    longClip->m_CompressionFormat = 1;
    longClip->m_LoadType = 1;

    struct PitchCase
    {
        float pitch;
        const char* warning;
    };

    const PitchCase pitches[] = {
        {INFINITY, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {NAN, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {-1.0f, "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!"},
    };
    for (const PitchCase& c : pitches)
    {
        SCOPED_TRACE(c.warning);
        const std::string log = CaptureReports([&] { source->SetPitch(c.pitch); });
        EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        EXPECT_EQ(source->GetPitch(), 1.5f);
    }
    longClip->m_LoadType = 0;
    source->SetPitch(-1.0f);
    EXPECT_EQ(source->GetPitch(), -1.0f) << "a clip decompressed on load takes a negative pitch";
}

TEST_F(SourceFixture, ADisabledSourceOnlyWarns)
{
    source->SetEnabled(false);
    const std::string log = CaptureReports(
        [&]
        {
            source->Play();
            source->PlayOneShot(*shortClip, 1.0f);
        });
    EXPECT_NE(log.find("Can not play a disabled audio source"), std::string::npos) << log;
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(source->GetOneShotCount(), 0u);
}

TEST_F(SourceFixture, RoutingFollowsTheBypassFlagsIntoTheFourOutputGroups)
{
    struct Case
    {
        bool bypassListenerEffects;
        bool ignoreListenerVolume;
        const char* group;
    };

    const Case cases[] = {
        {false, false, "FX_UseVol"},
        {false, true, "FX_IgnoreVol"},
        {true, false, "NoFX_UseVol"},
        {true, true, "NoFX_IgnoreVol"},
    };
    source->Play();
    ASSERT_NE(source->GetDryGroup(), nullptr);
    EXPECT_EQ(GroupName(source->GetDryGroup()), "ASrcDryGroup");
    EXPECT_EQ(GroupName(source->GetWetGroup()), "ASrcWetGroup");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        source->EditSettings().bypassListenerEffects = c.bypassListenerEffects;
        source->m_IgnoreListenerVolume = c.ignoreListenerVolume;
        source->AssignChannelGroups();
        EXPECT_EQ(ParentOf(source->GetDryGroup()), source->GetWetGroup());
        EXPECT_EQ(GroupName(ParentOf(source->GetWetGroup())), c.group);
    }
}

TEST_F(SourceFixture, BypassEffectsHangsTheDryGroupUnderTheParentAndSwitchesFiltersOff)
{
    AudioSource& filtered = NewSource("Filtered", "AudioLowPassFilter");
    filtered.SetAudioClip(longClip);
    filtered.Play();
    auto* lowPass = static_cast<AudioLowPassFilter*>(
        filtered.GetGameObjectPtr()->FindComponentOfExactClass(AudioLowPassFilter::kClassID));
    ASSERT_NE(lowPass, nullptr);
    ASSERT_NE(lowPass->GetExistingDSP(), nullptr);
    VorlaMix::DSP* head = nullptr;
    filtered.GetWetGroup()->getDSPHead(&head);
    EXPECT_EQ(head, lowPass->GetExistingDSP()) << "the filter's unit heads the wet group's chain";
    bool active = false;
    lowPass->GetExistingDSP()->getActive(&active);
    EXPECT_TRUE(active);

    filtered.EditSettings().bypassEffects = true;
    filtered.AssignChannelGroups();
    EXPECT_EQ(GroupName(ParentOf(filtered.GetDryGroup())), "FX_UseVol");
    lowPass->GetExistingDSP()->getActive(&active);
    EXPECT_FALSE(active);
}

TEST_F(SourceFixture, TheStoredFormSurvivesEveryReadAndOldLayoutsAreConverted)
{
    AudioSource::Settings& s = source->EditSettings();
    s.volume = 0.75f;
    s.pitch = 1.25f;
    s.loop = true;
    s.priority = 64;
    s.maxDistance = 100.0f;
    s.pan2D = 0.5f;
    s.rolloffMode = 1;
    s.bypassReverbZones = true;
    s.rolloffCustomCurve.EraseKeys(0, s.rolloffCustomCurve.GetKeyCount());
    s.rolloffCustomCurve.InsertKey(Keyframe(50.0f, 0.5f));
    TypeTree tree;
    GenerateTypeTree(*source, "AudioSource", tree, 0);
    EXPECT_EQ(tree.GetNode(0).version, 4);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer_BinaryWrite(t); });
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    std::vector<AudioSource*> reads;
    for (int i = 0; i < 3; ++i)
    {
        reads.push_back(&NewLooseSource());
    }
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { reads[0]->Transfer_BinaryRead(t); });
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { reads[1]->Transfer_SwappedRead(t); });
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { reads[2]->Transfer_SafeRead(t); });
    for (AudioSource* read : reads)
    {
        const std::vector<uint8_t> again =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); });
        EXPECT_EQ(again, bytes);
        EXPECT_FALSE(read->WasLoadedFromOldVersion());
    }

    // Layout 2 stored curve times as distances.
    tree.GetNode(0).version = 2;
    AudioSource& layout2 = NewLooseSource();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { layout2.Transfer_SafeRead(t); });
    ASSERT_GE(layout2.GetSettings().rolloffCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(layout2.GetSettings().rolloffCustomCurve.GetKey(0).time, 0.5f);
    EXPECT_TRUE(layout2.WasLoadedFromOldVersion());
}

// The old record: the clip, play on awake, volume, pitch, the three rolloff values and loop.
struct Old
{
    PPtr<AudioClip> clip;
    bool playOnAwake = true;
    float volume = 1.0f;
    float pitch = 1.0f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 0.1f;
    bool loop = false;

    static const char* GetTypeString() { return "AudioSource"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

TEST_F(SourceFixture, ALayout1SourceGetsACustomRolloffCurveAndA2DBlendForAPlainClip)
{
    Old old;
    old.clip.SetInstanceID(longClip->GetInstanceID());
    TypeTree tree;
    GenerateTypeTree(old, "AudioSource", tree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    AudioSource& read = NewSource("Layout 1");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "AudioSource"); });
    EXPECT_TRUE(read.WasLoadedFromOldVersion());
    EXPECT_EQ(read.GetRolloffMode(), 2);
    const AnimationCurve& curve = read.GetSettings().rolloffCustomCurve;
    ASSERT_GE(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.1f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 0.2f);
    EXPECT_FLOAT_EQ(curve.GetKey(3).time, 0.4f);
    EXPECT_EQ(curve.GetKey(curve.GetKeyCount() - 1).time, 500.0f);
    EXPECT_EQ(read.GetAudioClip(), longClip);
    read.CheckConsistency();
    EXPECT_EQ(read.GetSpatialBlend(), 0.0f) << "a clip that is not a legacy 3D clip plays as 2D";
}

TEST_F(SourceFixture, TheThreeDUpdateDrivesReverbPanAndTheLowPassOnlyWithAListener)
{
    AudioSource& filtered = NewSource("Filtered", "AudioLowPassFilter");
    filtered.SetAudioClip(longClip);
    filtered.SetMaxDistance(100.0f);
    filtered.EditSettings().bypassReverbZones = true;
    filtered.SetSpatialBlend(1.0f);
    auto* lowPass = static_cast<AudioLowPassFilter*>(
        filtered.GetGameObjectPtr()->FindComponentOfExactClass(AudioLowPassFilter::kClassID));
    lowPass->fields.lowpassLevelCustomCurve.EraseKeys(0, 1);
    lowPass->fields.lowpassLevelCustomCurve.InsertKey(Keyframe(0.0f, 0.0f));
    lowPass->fields.lowpassLevelCustomCurve.InsertKey(Keyframe(1.0f, 1.0f));
    filtered.Play();
    auto* transform = static_cast<Transform*>(filtered.GetGameObjectPtr()->GetTransform());
    transform->SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    manager->Update();
    ASSERT_TRUE(filtered.GetMainChannel().IsValid());
    EXPECT_EQ(filtered.GetMainChannel()->GetBuffer().pos.x, 50.0f) << "position goes out without a listener";
    EXPECT_EQ(lowPass->fields.cutoffFrequency, 5000.0f) << "no listener, no cutoff drive";

    Vorla::GameObject& ear = CreateGameObjectWithComponents("Ear", "Transform", "AudioListener", nullptr);
    objects.push_back(&ear);
    manager->Update();
    EXPECT_FLOAT_EQ(lowPass->fields.cutoffFrequency, 11005.0f);
    VORLAMIX_REVERB_CHANNELPROPERTIES properties{};
    filtered.GetMainChannel()->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, -10000);
    transform->SetPosition(Vector3f(150.0f, 0.0f, 0.0f));
    manager->Update();
    EXPECT_FLOAT_EQ(lowPass->fields.cutoffFrequency, 10.0f);
}

TEST_F(SourceFixture, DestroyingTheObjectStopsItsOneShotsAndNoLaterEndReachesTheSource)
{
    AudioSource& doomed = NewSource("Doomed");
    doomed.PlayOneShot(*shortClip, 1.0f);
    Render(256);
    ASSERT_EQ(doomed.GetOneShotCount(), 1u);
    Vorla::GameObject* object = doomed.GetGameObjectPtr();
    objects.erase(std::find(objects.begin(), objects.end(), object));
    DestroyGameObject(*object);
    EXPECT_NEAR(Render(2048), 0.0f, 1e-4f);
    for (int i = 0; i < 4; ++i)
    {
        Render(2048);
    }
}

} // namespace SourceTest

namespace SourceTest
{
double g_VirtualSeconds = 0.0;

double VirtualClock(void*)
{
    return g_VirtualSeconds;
}

TEST_F(SourceFixture, VelocityIsTheMoveTimesTheStepsInverseDeltaAndTheModeIsFixedOnce)
{
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    ASSERT_NE(time, nullptr);
    SetManagerBySlot(kTimeManagerSlot, time);
    time->SetClock(&VirtualClock, nullptr);
    time->ResetTime(true);
    time->UpdateTime();
    g_VirtualSeconds += 0.02;
    time->UpdateTime();
    ASSERT_FLOAT_EQ(time->GetInvDeltaTime(), 50.0f);

    source->Play();
    auto* transform = static_cast<Transform*>(source->GetGameObjectPtr()->GetTransform());
    manager->Update();
    transform->SetPosition(Vector3f(0.1f, 0.0f, 0.0f));
    manager->FixedUpdate();
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    EXPECT_EQ(source->GetMainChannel()->GetBuffer().pos.x, 0.0f) << "without a rigidbody only frames update it";
    manager->Update();
    EXPECT_FLOAT_EQ(source->GetMainChannel()->GetBuffer().vel.x, 5.0f);
    EXPECT_FLOAT_EQ(source->GetMainChannel()->GetBuffer().pos.x, 0.1f);
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObjectNow(time);
}

TEST_F(SourceFixture, TheListenerEnabledLastIsActiveAndFiltersJoinFXIgnoreVolInComponentOrder)
{
    Vorla::GameObject& first = CreateGameObjectWithComponents("First ear", "Transform", "AudioListener", nullptr);
    Vorla::GameObject& second = CreateGameObjectWithComponents("Second ear", "Transform", "AudioListener", nullptr);
    objects.push_back(&first);
    objects.push_back(&second);
    auto* firstListener = static_cast<AudioListener*>(first.FindComponentOfExactClass(AudioListener::kClassID));
    auto* secondListener = static_cast<AudioListener*>(second.FindComponentOfExactClass(AudioListener::kClassID));
    EXPECT_EQ(manager->GetActiveListener(), static_cast<AudioListenerMember*>(secondListener));
    secondListener->SetEnabled(false);
    EXPECT_EQ(manager->GetActiveListener(), static_cast<AudioListenerMember*>(firstListener));

    // Added at run time: "OnDidAddComponent" chains each unit at once, the last one at the head.
    EngineString error;
    auto* lowPass = static_cast<AudioLowPassFilter*>(
        AddComponentWithRequirements(first, AudioLowPassFilter::kClassID, nullptr, error));
    ASSERT_NE(lowPass, nullptr) << error.c_str();
    VorlaMix::DSP* head = nullptr;
    manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
    EXPECT_EQ(head, lowPass->GetExistingDSP());
    auto* echo =
        static_cast<AudioEchoFilter*>(AddComponentWithRequirements(first, AudioEchoFilter::kClassID, nullptr, error));
    ASSERT_NE(echo, nullptr) << error.c_str();
    manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
    EXPECT_EQ(head, echo->GetExistingDSP());
    VorlaMix::DSP* below = nullptr;
    head->getInput(0, &below, nullptr);
    EXPECT_EQ(below, lowPass->GetExistingDSP());

    // A kit restart releases the units and chains fresh ones.
    manager->ResetSoundSystem();
    ASSERT_NE(echo->GetExistingDSP(), nullptr);
    manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
    EXPECT_EQ(head, echo->GetExistingDSP());
}
} // namespace SourceTest

namespace SourceTest
{
TEST_F(SourceFixture, PlayOnAwakeStartsTheClipWhenTheSourceJoinsAndARigidbodyParentMeansFixedSteps)
{
    source->SetEnabled(false);
    source->SetPlayOnAwake(true);
    source->SetEnabled(true);
    EXPECT_TRUE(source->IsPlaying());
    source->SetPlayOnAwake(false);
    source->Stop(true);
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->IsPlaying());

    // Added with nothing to play, as a script adds a source before it sets the clip: no start and no
    // warning; an explicit play without a clip still says what is missing.
    AudioSource* empty = nullptr;
    EXPECT_EQ(CaptureReports([&] { empty = &NewSource("Empty"); }), "");
    EXPECT_FALSE(empty->IsPlaying());
    EXPECT_NE(CaptureReports([&] { empty->Play(); }).find("Only custom filters can be played"), std::string::npos);
    empty->SetAudioClip(longClip);
    empty->SetEnabled(false);
    empty->SetEnabled(true);
    EXPECT_TRUE(empty->IsPlaying()) << "with its clip it plays on awake";

    Vorla::GameObject& body = CreateGameObjectWithComponents("Body", "Transform", "Rigidbody", nullptr);
    objects.push_back(&body);
    AudioSource& carried = NewSource("Carried");
    // Destroyed with its parent.
    objects.pop_back();
    static_cast<Transform*>(carried.GetGameObjectPtr()->GetTransform())
        ->SetParent(static_cast<Transform*>(body.GetTransform()));
    carried.SetAudioClip(longClip);
    carried.Play();
    static_cast<Transform*>(body.GetTransform())->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    manager->Update();
    ASSERT_TRUE(carried.GetMainChannel().IsValid());
    EXPECT_EQ(carried.GetMainChannel()->GetBuffer().pos.x, 0.0f) << "frames leave a source under a rigidbody alone";
    manager->FixedUpdate();
    EXPECT_EQ(carried.GetMainChannel()->GetBuffer().pos.x, 3.0f);
}
} // namespace SourceTest
