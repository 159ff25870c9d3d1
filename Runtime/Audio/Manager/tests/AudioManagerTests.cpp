// The audio manager: stored record and its clamps, start-up with its fallbacks against the kit's
// forced results, the group tree and the clock unit, lists, scheduling and pause, and the kit
// callbacks it installs.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Audio/VorlaMixTestSetup.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/Manager/AudioKitCallbacks.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The managed runtime starts its collector on the main thread before anything attaches a thread or
// makes a managed array; the scripting manager finds the float class the sample arrays use.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager,
                 VorlaMix::PullKitSetup);

namespace
{
// Lets a unique_ptr own an engine Object, which has to end through DeleteObjectNow and not through
// plain delete.
struct ObjectDeleter
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

template <class T>
using Owned = std::unique_ptr<T, ObjectDeleter>;

// A manager in slot 3 for the test's duration; deleting it shuts the kit down.
class ManagerFixture : public ::testing::Test
{
protected:
    // The manager must sit in its slot because DeviceListChanged is not given a pointer to it and
    // looks it up through GetAudioManager.
    void SetUp() override
    {
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
    }

    // The seam, the command line and the manager slot outlive a single test, so each is put back.
    // The slot is emptied before the delete, so that no lookup can find a manager being destroyed.
    // StartUpFallsBackAndKeepsTheRequestedSettings also calls this between its rows.
    void TearDown() override
    {
        VorlaMix::Seam::Enable(false);
        SetCommandLine(0, nullptr);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    // Pulls exactly `frames` frames through the mixer, which is how the tests move the DSP clock
    // by known amounts. The buffer holds two floats per frame, so 4096 frames need 8192 floats.
    void Render(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        ASSERT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), frames), VORLAMIX_OK);
    }

    AudioManager* manager = nullptr;
};

// Each row puts one value outside its range and expects the nearest bound after CheckConsistency.
// The check looks at the end state only, so it does not matter whether the setter or
// CheckConsistency did the clamping.
TEST_F(ManagerFixture, CheckConsistencyClampsEverySetting)
{
    // Lambdas without captures convert to plain function pointers, so a row can carry both its
    // change and its check.
    struct Case
    {
        const char* what;
        void (*set)(AudioManager&);
        bool (*holds)(const AudioManager&);
    };

    // The rows share one manager and run in order, so a value clamped by one row is still in place
    // during the next; each row must set whatever it checks.
    const Case cases[] = {
        {"speaker mode 0", [](AudioManager& m) { m.EditRequestedSettings().speakerMode = 0; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().speakerMode == 1;
         }},
        {"speaker mode 9", [](AudioManager& m) { m.EditRequestedSettings().speakerMode = 9; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().speakerMode == 7;
         }},
        {"sample rate 100000", [](AudioManager& m) { m.EditRequestedSettings().sampleRate = 100000; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().sampleRate == 96000;
         }},
        {"DSP buffer 9000", [](AudioManager& m) { m.EditRequestedSettings().dspBufferSize = 9000; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().dspBufferSize == 8192;
         }},
        {"virtual voices 0", [](AudioManager& m) { m.EditRequestedSettings().virtualVoiceCount = 0; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().virtualVoiceCount == 1;
         }},
        {"virtual voices 5000", [](AudioManager& m) { m.EditRequestedSettings().virtualVoiceCount = 5000; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().virtualVoiceCount == 4095;
         }},
        {"real voices 300", [](AudioManager& m) { m.EditRequestedSettings().realVoiceCount = 300; },
         [](const AudioManager& m)
         {
             return m.GetRequestedSettings().realVoiceCount == 255;
         }},
        {"volume 1.5", [](AudioManager& m) { m.SetVolume(1.5f); },
         [](const AudioManager& m)
         {
             return m.GetVolume() == 1.0f;
         }},
        {"volume NaN", [](AudioManager& m) { m.SetVolume(NAN); },
         [](const AudioManager& m)
         {
             // NaN compares false with every bound, so a clamp made of plain comparisons may let
             // it through. The expected result is the lower bound.
             return m.GetVolume() == 0.0f;
         }},
        {"rolloff 11", [](AudioManager& m) { m.SetRolloffScale(11.0f); },
         [](const AudioManager& m)
         {
             return m.GetRolloffScale() == 10.0f;
         }},
        {"doppler -1", [](AudioManager& m) { m.SetDopplerFactor(-1.0f); },
         [](const AudioManager& m)
         {
             return m.GetDopplerFactor() == 0.0f;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set(*manager);
        manager->CheckConsistency();
        EXPECT_TRUE(c.holds(*manager));
    }
}

// Writes one record and reads it back along two paths, the plain binary read and the checked read
// that is given the type tree. The stored numbers are all different, so two swapped fields would
// show up.
TEST_F(ManagerFixture, RecordKeepsEveryFieldThroughBinaryAndCheckedReads)
{
    manager->SetVolume(0.25f);
    manager->SetRolloffScale(3.0f);
    manager->SetDopplerFactor(2.0f);
    manager->EditRequestedSettings() = AudioOutputSettings{4, 44100, 1024, 100, 16};
    manager->SetDisableAudio(true);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { manager->Transfer_BinaryWrite(t); });
    EXPECT_EQ(bytes.size(), 36u); // eight 4-byte fields, the bool and its alignment
    TypeTree tree;
    GenerateTypeTree(*manager, "AudioManager", tree, 0);

    // The two readers are separate objects outside the manager slot, so the values compared below
    // can only have come from the bytes.
    Owned<AudioManager> viaBinary(
        static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject)));
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](BinaryReadTransfer& t) { viaBinary->Transfer_BinaryRead(t); });
    Owned<AudioManager> viaChecked(
        static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject)));
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { viaChecked->Transfer_SafeRead(t); });
    for (const AudioManager* read : {viaBinary.get(), viaChecked.get()})
    {
        EXPECT_EQ(read->GetVolume(), 0.25f);
        EXPECT_EQ(read->GetRolloffScale(), 3.0f);
        EXPECT_EQ(read->GetDopplerFactor(), 2.0f);
        EXPECT_EQ(read->GetRequestedSettings(), (AudioOutputSettings{4, 44100, 1024, 100, 16}));
        EXPECT_TRUE(read->GetDisableAudio());
    }
}

// The seam is switched on before AfterLoad, so it counts from the first kit call that could
// happen. InitializeSoundSystem returns on the disabled flag before it fetches the kit, and
// Update, FixedUpdate and GetDSPClock have to cope with a null system.
TEST_F(ManagerFixture, DisabledAudioMakesNoKitCall)
{
    manager->SetDisableAudio(true);
    VorlaMix::Seam::Enable(true);
    manager->AfterLoad(0);
    EXPECT_FALSE(manager->InitializeSoundSystem());
    manager->Update();
    manager->FixedUpdate();
    EXPECT_EQ(manager->GetDSPClock(), 0u);
    EXPECT_EQ(VorlaMix::Seam::TotalCalls(), 0);
    EXPECT_EQ(manager->GetVorlaMixSystem(), nullptr);
}

// Each row provokes one failure that InitializeOutput can recover from, so start-up must succeed
// in all of them. The rows differ in what is reported, which output is used and how often init
// runs.
TEST_F(ManagerFixture, StartUpFallsBackAndKeepsTheRequestedSettings)
{
    // A null `call` forces nothing, a null `switchName` leaves only the program name on the
    // command line, and a null `expectedReport` skips the search in the log. `inits` is 2 where a
    // fallback repeats System::init.
    struct Case
    {
        const char* what;
        const char* call;
        VORLAMIX_RESULT forced;
        const char* switchName;
        int speakerMode;
        int sampleRate;
        const char* expectedReport;
        VORLAMIX_OUTPUTTYPE expectedOutput;
        int inits;
    };

    const Case cases[] = {
        {"refused speaker mode", "System::setSpeakerMode", VORLAMIX_ERR_INVALID_PARAM, nullptr, 5, 0,
         "VorlaMix could not set speaker mode to the one specified in the project settings. Falling back to stereo.",
         VORLAMIX_OUTPUTTYPE_PULL, 1},
        {"refused rate", "System::setSoftwareFormat", VORLAMIX_ERR_INVALID_PARAM, nullptr, 2, 12345, nullptr,
         VORLAMIX_OUTPUTTYPE_PULL, 1},
        // The kit has no profiler connection and answers the socket error itself.
        {"profiler switch", nullptr, VORLAMIX_OK, "-vorlamixprofiler", 2, 0, nullptr, VORLAMIX_OUTPUTTYPE_PULL, 2},
        {"other init failure", "System::init", VORLAMIX_ERR_OUTPUT_INIT, nullptr, 2, 0,
         "VorlaMix failed to initialize the output device, attempting to initialize the null output.",
         VORLAMIX_OUTPUTTYPE_NOSOUND, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture has already made a manager for the first row, so every row starts by
        // removing the current one. This gives each row fresh settings and a kit system that has
        // not started.
        TearDown();
        SetUp();
        const char* argv[] = {"player", c.switchName};
        // Without a switch the second argv entry is null, so the count stops before it.
        SetCommandLine(c.switchName != nullptr ? 2 : 1, argv);
        manager->EditRequestedSettings().speakerMode = c.speakerMode;
        manager->EditRequestedSettings().sampleRate = c.sampleRate;
        VorlaMix::Seam::Enable(true);
        if (c.call != nullptr)
        {
            // The forced result must hit the first call only. The fallback calls the same kit
            // function again, and start-up would fail if that call were refused as well.
            VorlaMix::Seam::ForceResult(c.call, c.forced, false);
        }
        bool started = false;
        const std::string reports = CaptureReports([&] { started = manager->InitializeSoundSystem(); });
        EXPECT_TRUE(started) << reports;
        if (c.expectedReport != nullptr)
        {
            EXPECT_NE(reports.find(c.expectedReport), std::string::npos) << reports;
        }
        // Holds for the refused rows too, because InitializeSoundSystem ends by copying the
        // requested settings over the active ones. In the "refused rate" row the active rate reads
        // 12345 although the kit was set to its own rate.
        EXPECT_EQ(manager->GetActiveSettings(), manager->GetRequestedSettings());
        // In the profiler row the first init asks for the profiler and gets the socket error; the
        // repeat runs with no flags, so the profiler bit is clear at the end.
        EXPECT_FALSE(manager->IsProfilerActive());
        EXPECT_EQ(VorlaMix::Seam::CallCount("System::init"), c.inits);
        VORLAMIX_OUTPUTTYPE output{};
        ASSERT_EQ(manager->GetVorlaMixSystem()->getOutput(&output), VORLAMIX_OK);
        EXPECT_EQ(output, c.expectedOutput);
    }
}

// Walks the group tree from the master down, then checks where the listener volume is applied, and
// last that the clock unit counts rendered frames.
TEST_F(ManagerFixture, StartUpBuildsTheGroupTreeAndTheClockUnitCountsFrames)
{
    manager->SetVolume(0.5f);
    manager->AfterLoad(0);
    VorlaMix::System* system = manager->GetVorlaMixSystem();
    ASSERT_NE(system, nullptr);
    VorlaMix::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), VORLAMIX_OK);
    auto nameOf = [](VorlaMix::ChannelGroup* group)
    {
        char name[64] = {};
        group->getName(name, sizeof(name));
        return std::string(name);
    };
    // The names come back in child order and are compared as whole lists, so the test also fixes
    // the order of the addGroup calls: FX before NoFX.
    auto childNames = [&](VorlaMix::ChannelGroup* group)
    {
        std::vector<std::string> names;
        int count = 0;
        group->getNumGroups(&count);
        for (int i = 0; i < count; ++i)
        {
            VorlaMix::ChannelGroup* child = nullptr;
            group->getGroup(i, &child);
            names.push_back(nameOf(child));
        }
        return names;
    };
    EXPECT_EQ(childNames(master), (std::vector<std::string>{"FX_IgnoreVol", "NoFX_IgnoreVol"}));
    EXPECT_EQ(childNames(manager->GetChannelGroup_FX_IgnoreVolume()), (std::vector<std::string>{"FX_UseVol"}));
    EXPECT_EQ(childNames(manager->GetChannelGroup_NoFX_IgnoreVolume()), (std::vector<std::string>{"NoFX_UseVol"}));
    // The volume of 0.5 belongs on the nested group alone. If the parent carried it as well, a
    // sound in FX_UseVol would be scaled twice, to 0.25.
    float scale = 0.0f;
    manager->GetChannelGroup_FX_UseVolume()->getVolumeScale(&scale);
    EXPECT_EQ(scale, 0.5f);
    manager->GetChannelGroup_FX_IgnoreVolume()->getVolumeScale(&scale);
    EXPECT_EQ(scale, 1.0f);

    VorlaMix::DSP* head = nullptr;
    // The unit added with addDSP during start-up has to be the head of the master group, which is
    // where RerouteReverb begins its walk.
    ASSERT_EQ(master->getDSPHead(&head), VORLAMIX_OK);
    char headName[64] = {};
    head->getInfo(headName, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(headName, "MasterDSP");
    // Compared as a difference, because start-up seeds the record from the kit's clock and the
    // starting value need not be 0. The stereo render of 4096 frames must add 4096, not 8192.
    const uint64_t before = GetAudioClockRecord().dspTick.load();
    Render(4096);
    EXPECT_EQ(GetAudioClockRecord().dspTick.load() - before, 4096u);
    // The record and the manager's clock must agree in absolute terms as well, which checks the
    // seeding along with the counting.
    EXPECT_EQ(GetAudioClockRecord().dspTick.load(), manager->GetDSPClock());
}

// Ignores its input and fills frames times channels samples with one level, so a peak taken later
// shows the gain directly, with no waveform to allow for.
VORLAMIX_RESULT ConstantTone(VORLAMIX_DSP_STATE*, float*, float* out, unsigned int length, int, int channels)
{
    std::fill(out, out + size_t(length) * size_t(channels), 0.25f);
    return VORLAMIX_OK;
}

// The peak of a constant tone played into `group`.
float RenderedLevel(AudioManager& manager, VorlaMix::ChannelGroup* group)
{
    VORLAMIX_DSP_DESCRIPTION description{};
    std::strncpy(description.name, "Tone", sizeof(description.name));
    description.read = &ConstantTone;
    VorlaMix::DSP* tone = nullptr;
    VorlaMix::Channel* channel = nullptr;
    VorlaMix::System* system = manager.GetVorlaMixSystem();
    EXPECT_EQ(system->createDSP(&description, &tone), VORLAMIX_OK);
    // Started paused, so that the channel is already in `group` when its first sample is mixed.
    // Started running, it could be heard through another group first.
    EXPECT_EQ(system->playDSP(VORLAMIX_CHANNEL_FREE, tone, true, &channel), VORLAMIX_OK);
    channel->setChannelGroup(group);
    channel->setPaused(false);
    std::vector<float> out(2048 * 2);
    VorlaMix::PullRender(system, out.data(), 2048);
    channel->stop();
    tone->release();
    // The buffer holds 4096 floats for 2048 stereo frames, and the search starts at float 2048,
    // which is frame 1024. The first half is left out, so a level still settling at the start
    // cannot set the peak.
    return *std::max_element(out.begin() + 2048, out.end());
}

// Compares the two groups with each other and not with 0.25, so gain that the kit applies to both
// does not matter. At a volume of 0.5 the UseVol level must be half the other, within 0.0001.
TEST_F(ManagerFixture, ListenerVolumeScalesOnlyTheUseVolGroups)
{
    manager->SetVolume(0.5f);
    manager->AfterLoad(0);
    ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
    const float ignoring = RenderedLevel(*manager, manager->GetChannelGroup_FX_IgnoreVolume());
    const float using_ = RenderedLevel(*manager, manager->GetChannelGroup_FX_UseVolume());
    // Guards against silence: with both levels at 0 the ratio check below would pass without
    // proving anything.
    EXPECT_GT(ignoring, 0.0f);
    EXPECT_NEAR(using_, ignoring * 0.5f, 1e-4f);
}

// Start-up has run RerouteReverb already, but before this reverb existed. The new unit therefore
// sits under the output unit until the explicit call moves it.
TEST_F(ManagerFixture, RerouteMovesTheKitReverbUnderTheMasterGroup)
{
    manager->AfterLoad(0);
    VorlaMix::System* system = manager->GetVorlaMixSystem();
    ASSERT_NE(system, nullptr);
    VorlaMix::Reverb* reverb = nullptr;
    ASSERT_EQ(system->createReverb(&reverb), VORLAMIX_OK);
    VorlaMix::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    VorlaMix::DSP* head = nullptr;
    VorlaMix::DSP* output = nullptr;
    VorlaMix::DSP* target = nullptr;
    // Repeats the walk RerouteReverb makes: output 0 of the head is the unit to take the reverb
    // from, and input 0 followed twice is the unit to give it to. A change to that walk needs the
    // same change here.
    master->getDSPHead(&head);
    head->getOutput(0, &output, nullptr);
    head->getInput(0, &target, nullptr);
    target->getInput(0, &target, nullptr);
    auto inputNames = [](VorlaMix::DSP* unit)
    {
        std::vector<std::string> names;
        int count = 0;
        unit->getNumInputs(&count);
        for (int i = 0; i < count; ++i)
        {
            VorlaMix::DSP* input = nullptr;
            unit->getInput(i, &input, nullptr);
            char name[64] = {};
            input->getInfo(name, nullptr, nullptr, nullptr, nullptr);
            names.emplace_back(name);
        }
        return names;
    };
    const std::vector<std::string> outputBefore = inputNames(output);
    // The reverb has to be under the output unit at first, or the checks after the move could pass
    // without anything having moved.
    ASSERT_NE(std::find(outputBefore.begin(), outputBefore.end(), "SFX Reverb"), outputBefore.end());
    manager->RerouteReverb();
    const std::vector<std::string> outputAfter = inputNames(output);
    const std::vector<std::string> targetAfter = inputNames(target);
    EXPECT_EQ(std::find(outputAfter.begin(), outputAfter.end(), "SFX Reverb"), outputAfter.end());
    EXPECT_NE(std::find(targetAfter.begin(), targetAfter.end(), "SFX Reverb"), targetAfter.end());
    EXPECT_EQ(outputAfter.size(), outputBefore.size() - 1) << "the other inputs stay";
    reverb->release();
}

// A source double that records what the manager did to it.
class RecordingSource final : public AudioSourceMember
{
public:
    // Keeps every clock value it is given, so a test can tell a source that was never started,
    // with an empty list, from one started at clock 0.
    void ScheduleStartOnDSPClock(uint64_t dspClock) override { starts.push_back(dspClock); }

    void ApplyPauseState() override { ++pauseApplied; }

    void AudioUpdate() override { ++updates; }

    std::vector<uint64_t> starts;
    int pauseApplied = 0;
    int updates = 0;
};

// Follows the clock through two overlapping pauses and then schedules three sources. A positive
// time is a point on the clock that leaves out pauses, a negative one is a delay from now, and
// zero schedules no start.
TEST_F(ManagerFixture, ScheduledStartsCountPausedTimeAndDelaysFromNow)
{
    // Set before AfterLoad, because start-up reads them. At 48000 Hz one second is 48000 clock
    // ticks, and with blocks of 1000 frames the renders below are whole numbers of blocks, so the
    // clock lands on exact values.
    manager->EditRequestedSettings().sampleRate = 48000;
    manager->EditRequestedSettings().dspBufferSize = 1000;
    manager->AfterLoad(0);
    ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
    Render(1000);
    manager->SetPause(true);
    const uint64_t pauseStart = manager->GetPauseStartClock();
    EXPECT_EQ(pauseStart, 1000u);
    // The second reason to pause begins while the first is active. The pause start must stay at
    // 1000 and nothing may be added to the total until both are lifted.
    manager->SetPausedByPlayerLoop(true);
    Render(12000);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPauseStartClock(), pauseStart) << "still paused by the player loop";
    EXPECT_EQ(manager->GetTotalPausedClock(), 0u);
    Render(12000);
    manager->SetPausedByPlayerLoop(false);
    // Both renders count, 12000 under the two pauses and 12000 under the player loop's alone, so
    // the total is 24000.
    EXPECT_EQ(manager->GetTotalPausedClock(), 24000u);
    EXPECT_EQ(manager->GetPauseStartClock(), 0u);

    RecordingSource later;
    RecordingSource delayed;
    RecordingSource unscheduled;
    manager->ScheduleSource(later, 2.0);
    manager->ScheduleSource(delayed, -0.5);
    manager->ScheduleSource(unscheduled, 0.0);
    manager->ProcessScheduledSources();
    // 2.0 seconds are 96000 ticks, and the 24000 paused ticks are added on top, giving 120000.
    EXPECT_EQ(later.starts, (std::vector<uint64_t>{120000u}));
    // Half a second of delay is 24000 ticks after the current clock; the paused total is not added
    // again.
    EXPECT_EQ(delayed.starts, (std::vector<uint64_t>{manager->GetDSPClock() + 24000u}));
    EXPECT_TRUE(unscheduled.starts.empty());
    // Being processed moves a source from the scheduled list to the playing list and applies its
    // pause state once. This also holds for the source that had no start time.
    for (RecordingSource* source : {&later, &delayed, &unscheduled})
    {
        EXPECT_EQ(source->pauseApplied, 1);
        EXPECT_TRUE(source->listNode.IsLinked());
        EXPECT_FALSE(source->scheduledNode.IsLinked());
    }
    manager->Update();
    EXPECT_EQ(later.updates, 1);
    // The sources are locals and go before the manager does, so they have to leave its list first,
    // or the list would keep links to dead objects.
    manager->RemoveAudioSource(later);
    manager->RemoveAudioSource(delayed);
    manager->RemoveAudioSource(unscheduled);
}

// Adding a listener makes it the active one, and removing the active one falls back to the
// listener added before it. With none left the answer is null.
TEST_F(ManagerFixture, ActiveListenerIsTheOneEnabledLast)
{
    AudioListenerMember first;
    AudioListenerMember second;
    manager->AddAudioListener(first);
    manager->AddAudioListener(second);
    EXPECT_EQ(manager->GetActiveListener(), &second);
    manager->RemoveAudioListener(second);
    EXPECT_EQ(manager->GetActiveListener(), &first);
    manager->AddAudioListener(second);
    // `first` is still listed at this point. Adding it again must move it to the active place and
    // not list it twice, since a single removal below has to be enough.
    manager->AddAudioListener(first);
    EXPECT_EQ(manager->GetActiveListener(), &first);
    manager->RemoveAudioListener(first);
    manager->RemoveAudioListener(second);
    EXPECT_EQ(manager->GetActiveListener(), nullptr);
}

// Starts with a running system at 44100 Hz. The seam is switched on last, so the call counts in
// the tests leave out the first start-up.
class ConfigurationFixture : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        manager->EditRequestedSettings().sampleRate = 44100;
        manager->AfterLoad(0);
        ASSERT_NE(manager->GetVorlaMixSystem(), nullptr);
        VorlaMix::Seam::Enable(true);
    }
};

// System::close serves as the reset counter, because ResetSoundSystem closes the system once on
// its way through ShutdownSoundSystem. After the restart the active settings equal the requested
// ones, so the second load finds nothing to change.
TEST_F(ConfigurationFixture, ChangedSettingsResetOnce)
{
    manager->EditRequestedSettings().sampleRate = 48000;
    manager->AfterLoad(0);
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1);
    EXPECT_EQ(manager->GetActiveSettings().sampleRate, 48000);
    // The reset ends by announcing the new configuration, and the callback depth has to be back at
    // 0 afterwards.
    EXPECT_EQ(manager->GetCallbackDepth(), 0);
    manager->AfterLoad(0);
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1) << "nothing changed, no reset";
}

// Covers both outcomes of DeviceListChanged. When setDriver succeeds the kit has already switched
// and the system stays open; when it fails, the manager resets the system during Update.
TEST_F(ConfigurationFixture, DeviceChangeResetsOnlyWhenTheSwitchFails)
{
    VorlaMix::Seam::RaiseDeviceListChanged(manager->GetVorlaMixSystem());
    manager->Update();
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::setDriver"), 1);
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 0);

    // Only the next setDriver call is made to fail, so a reset that followed a later Update would
    // point to a mark that had not been cleared.
    VorlaMix::Seam::ForceResult("System::setDriver", VORLAMIX_ERR_OUTPUT_INIT, false);
    VorlaMix::Seam::RaiseDeviceListChanged(manager->GetVorlaMixSystem());
    const std::string reports = CaptureReports([&] { manager->Update(); });
    // The kit's own error text stands between the two parts of the message, so the parts are
    // searched for separately and that text is left open.
    EXPECT_NE(reports.find("Default audio device was changed, but the audio system failed to initialize it ("),
              std::string::npos)
        << reports;
    EXPECT_NE(reports.find("). Attempting to reset sound system."), std::string::npos) << reports;
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1);
    // Shutdown sets this pointer to null and only a new start fills it, so a value here proves
    // that both halves of the reset ran.
    EXPECT_NE(manager->GetChannelGroup_FX_IgnoreVolume(), nullptr) << "the reset started the system again";
    manager->Update();
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::close"), 1) << "one reset per failed switch";
}

TEST(AudioKitCallbacks, MemoryTypesPickTheirLabels)
{
    // 3 and 9 combine values that have labels of their own, yet match no case and get the default.
    // 0x10004 loses its upper bits to the mask and is treated as 4.
    const std::pair<VORLAMIX_MEMORY_TYPE, const char*> cases[] = {
        {1, "VorlaMixStream"},   {2, "VorlaMixStream"}, {3, "VorlaMix"}, {4, "VorlaMixSample"},
        {8, "VorlaMixExtraDSP"}, {0, "VorlaMix"},       {9, "VorlaMix"}, {0x10004, "VorlaMixSample"},
    };
    for (const auto& [type, label] : cases)
    {
        EXPECT_STREQ(GetMemoryLabelName(AudioKitMemoryLabel(type)), label) << type;
    }
}

// Drives the four callbacks directly, without a kit system or a manager. Null handles come first,
// then a missing file, then one real file from open to close.
TEST(AudioKitCallbacks, FileCallbacksAnswerTheKitCodes)
{
    const AudioKitFileCallbacks files = GetAudioKitFileCallbacks();
    unsigned int got = 0;
    char buffer[16] = {};
    EXPECT_EQ(files.read(nullptr, buffer, 4, &got, nullptr), VORLAMIX_ERR_INVALID_FILEHANDLE);
    EXPECT_EQ(files.seek(nullptr, 0, nullptr), VORLAMIX_ERR_INVALID_FILEHANDLE);
    // Close answers a null handle with a different code from read and seek.
    EXPECT_EQ(files.close(nullptr, nullptr), VORLAMIX_ERR_FILE_BAD);
    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(files.open("/nonexistent/audio/file.wav", 0, &size, &handle, nullptr), VORLAMIX_ERR_FILE_NOTFOUND);

    const std::string path = ::testing::TempDir() + "audio-callbacks.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // fputs writes no terminating zero, so the file is exactly 6 bytes long.
    std::fputs("abcdef", out);
    std::fclose(out);
    ASSERT_EQ(files.open(path.c_str(), 0, &size, &handle, nullptr), VORLAMIX_OK);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(files.read(handle, buffer, 4, &got, nullptr), VORLAMIX_OK);
    EXPECT_EQ(std::string(buffer, got), "abcd");
    // The first read took 4 of the 6 bytes. This one asks for 4 and finds 2, so it reports the end
    // of the file and still delivers "ef".
    EXPECT_EQ(files.read(handle, buffer, 4, &got, nullptr), VORLAMIX_ERR_FILE_EOF);
    EXPECT_EQ(got, 2u);
    // Seeking has to work after the end was reached. The position counts from the start of the
    // file, so 1 leads to "bc".
    EXPECT_EQ(files.seek(handle, 1, nullptr), VORLAMIX_OK);
    EXPECT_EQ(files.read(handle, buffer, 2, &got, nullptr), VORLAMIX_OK);
    EXPECT_EQ(std::string(buffer, got), "bc");
    // Closed before the file is removed, because some platforms refuse to delete a file that is
    // still open.
    EXPECT_EQ(files.close(handle, nullptr), VORLAMIX_OK);
    std::remove(path.c_str());
}
} // namespace
