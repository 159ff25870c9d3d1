// The sound manager over the pull kit: shared records and their counts, banks and sub-sounds,
// opens that fail, channels started while a sound still loads, the request ring, start failures,
// disposal, the exit-play-mode hook and the loop guard.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/SoundBank.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/StuckLoopGuard.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace SoundTestFiles;

// A kBlocking request has its final outcome when GetHandle returns: a loaded record or the empty
// handle. A kNonBlocking one returns a record that is still loading, and the tests then need
// WaitForTheKit followed by sounds->Update() before its state moves on.
constexpr VORLAMIX_MODE kBlocking = VORLAMIX_CREATESAMPLE;
constexpr VORLAMIX_MODE kNonBlocking = VORLAMIX_CREATESAMPLE | VORLAMIX_NONBLOCKING;

// A started audio manager in slot 3, its sound manager, a WAV file (44100 Hz, 4410 frames) and a
// bank of two sub-sounds (44100 Hz 4410 frames, 22050 Hz 11025 frames).
class SoundManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is in its slot and started before GetSoundManager() is asked, and each later
        // step uses what the earlier ones set up. A failed ASSERT leaves SetUp early; gtest then
        // skips the test body but still runs TearDown.
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        sounds = GetSoundManager();
        ASSERT_NE(sounds, nullptr);
        // The frame counts fix the lengths the tests compare with: 4410 frames at 44100 Hz last
        // 100 ms, and the bank's second sub-sound, 11025 frames at 22050 Hz, lasts 500 ms.
        // Changing one here means changing the expectations too.
        wav = Resource(WriteFile("sound-manager.wav", WavBytes(Tone(4410), 44100)));
        const VorlaMix::BankSubSound subSounds[] = {VorlaMix::MakePcm16SubSound(Tone(4410), 1, 44100),
                                                    VorlaMix::MakePcm16SubSound(Tone(11025), 1, 22050)};
        bank = Resource(WriteFile("sound-manager.bank", VorlaMix::WriteSoundBank(subSounds)));
    }

    void TearDown() override
    {
        // The clock and the seam are global and would carry over into the next test. They are
        // reset before the manager is deleted, so its shutdown runs without forced results or a
        // jumping clock.
        StuckLoopGuard::SetClock(nullptr);
        VorlaMix::Seam::Enable(false);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
        std::remove(wav.m_Source.c_str());
        std::remove(bank.m_Source.c_str());
    }

    // Until the kit's loader thread has opened the record's sound.
    static void WaitForTheKit(SoundHandleInstance& record)
    {
        // A record of a bank's sub-sound has the bank to open first, so the bank is preferred when
        // there is one. Waiting here changes nothing in the record; that takes a later
        // sounds->Update(). The ASSERT below leaves just this helper, not the test that called it.
        VorlaMix::Sound* sound = record.GetBank() != nullptr ? record.GetBank() : record.GetSound();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(VorlaMix::Seam::AwaitOpened(sound, 10.0)) << "the kit did not open the sound";
    }

    AudioManager* manager = nullptr;
    SoundManager* sounds = nullptr;
    StreamedResource wav;
    StreamedResource bank;
};

TEST_F(SoundManagerFixture, SharedRequestsShareOneRecordAndCountTheirHandles)
{
    SoundHandle first = sounds->GetHandle(wav, -1, kBlocking, kSoundHandleShared, 0, false);
    SoundHandle second = sounds->GetHandle(wav, -1, kBlocking, kSoundHandleShared, 0, false);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetInstance(), second.GetInstance());
    // One reference is held by the record and one by each handle, 1 + 1 + 1 = 3. Releasing both
    // handles further down leaves the record's own, which is the point at which a loaded record is
    // disposed.
    EXPECT_EQ(first.GetInstance()->GetReferenceCount(), 3) << "the record's own and two handles";

    struct Case
    {
        const char* what;
        int subSound;
        VORLAMIX_MODE mode;
        bool forceNew;
    };

    // Each case departs from the request behind `first` in a single respect, so a lookup that
    // ignored the sub-sound index, the mode or the force flag would fail under its own trace name.
    for (const Case& c :
         {Case{"another sub-sound", 0, kBlocking, false}, Case{"another mode", -1, kBlocking | VORLAMIX_3D, false},
          Case{"forced", -1, kBlocking, true}})
    {
        SCOPED_TRACE(c.what);
        const SoundHandle other = sounds->GetHandle(wav, c.subSound, c.mode, kSoundHandleShared, 0, c.forceNew);
        EXPECT_NE(other.GetInstance(), first.GetInstance());
    }

    const SoundHandle own = sounds->GetHandle(bank, 0, kBlocking, 0, 0, false);
    const SoundHandle ownAgain = sounds->GetHandle(bank, 0, kBlocking, 0, 0, false);
    EXPECT_NE(own.GetInstance(), ownAgain.GetInstance()) << "a record without the shared flag is never handed out";

    // The raw pointer is taken while a handle still names the record. It can be read after both
    // releases because disposal just marks the record; the Update below destroys it, and `record`
    // must not be used after that.
    SoundHandleInstance* record = first.GetInstance();
    first.Release();
    second.Release();
    EXPECT_TRUE(record->IsDisposed()) << "the last handle of a loaded record disposes it";
    sounds->Update();
    EXPECT_EQ(sounds->CountDisposed(), 0);
}

TEST_F(SoundManagerFixture, APlainFilePlaysItselfAndABankItsSubSound)
{
    VorlaMix::Seam::Enable(true);
    // Index -1 asks for the file itself instead of a sub-sound, so there is no bank and a single
    // look at the open state is enough.
    const SoundHandle plain = sounds->GetHandle(wav, -1, kBlocking, 0, 0, false);
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(VorlaMix::Seam::CallCount("Sound::getOpenState"), 1);
    EXPECT_EQ(plain.GetInstance()->GetBank(), nullptr);
    EXPECT_NE(plain.GetInstance()->GetSound(), nullptr);
    EXPECT_EQ(plain->GetLoadState(), kSoundLoaded);
    EXPECT_FLOAT_EQ(plain->GetLengthMS(), 100.0f);

    // Enabling the seam again starts its counts from zero. Without this the plain file's one call
    // would be added to the bank's two and the count below would be 3.
    VorlaMix::Seam::Enable(true);
    const SoundHandle sub = sounds->GetHandle(bank, 1, kBlocking, 0, 0, false);
    ASSERT_TRUE(sub.IsValid());
    EXPECT_EQ(VorlaMix::Seam::CallCount("Sound::getOpenState"), 2) << "bank, then sub-sound: at most two steps";
    EXPECT_NE(sub.GetInstance()->GetBank(), nullptr);
    // The record of a sub-sound holds two kit sounds, the opened bank and the sub-sound taken from
    // it. Frequency and length must come from the second one: 11025 frames at 22050 Hz are 500 ms.
    EXPECT_NE(sub.GetInstance()->GetSound(), sub.GetInstance()->GetBank());
    EXPECT_FLOAT_EQ(sub->GetFrequency(), 22050.0f);
    EXPECT_FLOAT_EQ(sub->GetLengthMS(), 500.0f);
    void* userData = nullptr;
    // The kit sound's user data has to lead back to the record, so that code holding nothing but
    // the kit's sound can find it.
    sub.GetInstance()->GetSound()->getUserData(&userData);
    EXPECT_EQ(SoundUserDataGeneric::Get<SoundHandleInstance>(userData), sub.GetInstance());
}

TEST_F(SoundManagerFixture, OpensThatFailAnswerTheEmptyHandle)
{
    const std::string missing = ::testing::TempDir() + "no-such-sound.wav";
    // The path is built here and not written, so the report can be compared with the whole
    // message: the resource path as asked for, then the kit's text for the error code.
    std::string reports =
        CaptureReports([&] { EXPECT_TRUE(sounds->GetHandle(Resource(missing), -1, kBlocking, 0, 0, false).IsNull()); });
    EXPECT_NE(reports.find("Error: Cannot create VorlaMix::Sound instance for resource " + missing + ", (" +
                           VorlaMix_ErrorString(VORLAMIX_ERR_FILE_NOTFOUND) + ")"),
              std::string::npos)
        << reports;

    VorlaMix::Seam::Enable(true);
    // The last argument, false, forces the result for one call only. The first createSound fails
    // with a format error and the second reaches the kit, which gives a valid handle and a call
    // count of 2.
    VorlaMix::Seam::ForceResult("System::createSound", VORLAMIX_ERR_FORMAT, false);
    EXPECT_TRUE(sounds->GetHandle(wav, -1, kBlocking, 0, 0, false).IsValid());
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::createSound"), 2) << "once more without the suggested type";

    // A sub-sound index the bank does not have cannot get better by waiting.
    reports = CaptureReports([&] { EXPECT_TRUE(sounds->GetHandle(bank, 5, kBlocking, 0, 0, false).IsNull()); });
    // The same bad index looks fine at first when the load does not block, because the bank has to
    // be open before its sub-sounds can be looked up. The handle is therefore valid until an
    // Update after the opening finds the failure.
    SoundHandle loading = sounds->GetHandle(bank, 5, kNonBlocking, 0, 0, false);
    ASSERT_TRUE(loading.IsValid());
    WaitForTheKit(*loading.GetInstance());
    // One Update has to do it all: notice the failure, dispose the record and destroy it. The
    // capture keeps the expected error report out of the test's output, and its text is not
    // checked.
    CaptureReports([&] { sounds->Update(); });
    EXPECT_EQ(loading->GetLoadState(), kSoundNoRecord) << "failed, disposed and destroyed";
    EXPECT_EQ(sounds->CountLoading(), 0);
}

TEST_F(SoundManagerFixture, AChannelOfALoadingSoundStartsAtTheFirstUpdateAfterTheLoad)
{
    SoundHandle handle = sounds->GetHandle(bank, 0, kNonBlocking, 0, 0, false);
    ASSERT_TRUE(handle.IsValid());
    // Length and frequency are not known until the sound is open. They read as zero in the
    // meantime and neither call waits for the load.
    EXPECT_EQ(handle->GetLengthMS(), 0.0f);
    EXPECT_EQ(handle->GetFrequency(), 0.0f);
    const SoundChannel waiting = handle.CreateChannel(false);
    const SoundChannel stopped = handle.CreateChannel(false);
    ASSERT_TRUE(waiting.IsValid());
    EXPECT_TRUE(waiting->IsWaiting());
    // The mute and volume set from here on have no kit channel to go to yet. The waiting instance
    // has to remember them, and the checks after the start read them back from the kit's own
    // channel.
    EXPECT_EQ(waiting->setMute(true), VORLAMIX_OK);
    waiting->m_Volume = 0.5f;
    waiting->UpdateVolume();
    // The seam is switched on just before Stop, so the total below counts calls made by stopping a
    // waiting channel and nothing from the setup above.
    VorlaMix::Seam::Enable(true);
    stopped->Stop();
    EXPECT_TRUE(stopped->WasStoppedWhileWaiting());
    EXPECT_EQ(VorlaMix::Seam::TotalCalls(), 0) << "nothing reached the kit";

    WaitForTheKit(*handle.GetInstance());
    // A bank's sub-sound takes two updates. The first finds the bank open and moves on to the
    // sub-sound, with the channel still waiting; the second finds the sub-sound open and starts
    // the channel.
    sounds->Update();
    EXPECT_EQ(handle->GetLoadState(), kSoundOpeningSubSound) << "the bank is open, its sub-sound next";
    EXPECT_TRUE(waiting->IsWaiting());
    sounds->Update();
    ASSERT_TRUE(waiting.IsValid());
    VorlaMix::Channel* kit = waiting->GetVorlaMixChannel();
    ASSERT_NE(kit, nullptr);
    EXPECT_FALSE(waiting->IsWaiting());
    bool muted = false;
    float volume = 0.0f;
    bool paused = true;
    kit->getMute(&muted);
    kit->getVolume(&volume);
    kit->getPaused(&paused);
    EXPECT_TRUE(muted);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_FALSE(paused);
    EXPECT_FALSE(stopped.IsValid()) << "a channel stopped while waiting is dropped";
    EXPECT_EQ(sounds->CountLive(), 1);
    EXPECT_EQ(sounds->CountLoading(), 0);
    // Two channels were created but playSound ran once: the one stopped while waiting never
    // reached the kit.
    EXPECT_EQ(VorlaMix::Seam::CallCount("System::playSound"), 1);
    // Stop ends the instance within the call, so the channel handle is already invalid on the next
    // line without another Update.
    waiting->Stop();
    EXPECT_FALSE(waiting.IsValid()) << "the kit's end report destroyed the instance";
}

TEST_F(SoundManagerFixture, ASoundWithOnlyStoppedChannelsWaitingIsDisposed)
{
    SoundHandle handle = sounds->GetHandle(bank, 0, kNonBlocking, 0, 0, false);
    const SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    // `handle` still refers to the record for the whole test. The record must go all the same,
    // because the only channel waiting for it was stopped before the load ended.
    channel->Stop();
    WaitForTheKit(*handle.GetInstance());
    sounds->Update();
    sounds->Update();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_EQ(handle->GetLoadState(), kSoundNoRecord);
    EXPECT_EQ(sounds->CountLive() + sounds->CountLoading() + sounds->CountDisposed(), 0);
}

TEST_F(SoundManagerFixture, APlayWhilePlayingOpensARecordOfTheRingAndUnloadTakesTheWholeRing)
{
    SoundHandle handle = sounds->GetHandle(wav, -1, kBlocking, kSoundHandleNewRecordPerPlay, 0, false);
    SoundHandleInstance* first = handle.GetInstance();
    ASSERT_NE(first, nullptr);
    // `kept` is a copy made before any play, so it goes on naming the first record when `handle`
    // is moved to the second. Both are needed later to show that unloading reaches each record.
    const SoundHandle kept = handle;
    const SoundChannel one = handle.CreateChannel(false);
    ASSERT_TRUE(one.IsValid());
    EXPECT_EQ(handle.GetInstance(), first) << "the first play uses the record itself";
    // The first record is busy with `one`, so this play opens another record for the same
    // resource, joins it to the ring and points `handle` at it.
    const SoundChannel two = handle.CreateChannel(false);
    ASSERT_TRUE(two.IsValid());
    SoundHandleInstance* second = handle.GetInstance();
    EXPECT_NE(second, first) << "the handle now names the new record";
    EXPECT_EQ(first->GetResource(), second->GetResource());
    EXPECT_EQ(first->GetRingSize(), 2);
    EXPECT_NE(two->GetVorlaMixChannel(), nullptr);

    // The unload is given only the second record, yet it ends the channels of both, as the records
    // of a ring are unloaded together whichever member is named.
    sounds->DynamicUnload(*second);
    EXPECT_FALSE(one.IsValid());
    EXPECT_FALSE(two.IsValid());
    // The cast gives both list elements the same type; a list of SoundHandle* and const
    // SoundHandle* would not compile. CreateChannel can point its handle at another record, so the
    // loop calls it on a copy.
    for (const SoundHandle* gone : {static_cast<const SoundHandle*>(&handle), &kept})
    {
        EXPECT_EQ((*gone)->GetLoadState(), kSoundNoRecord);
        EXPECT_FALSE(SoundHandle(*gone).CreateChannel(false).IsValid());
    }
    EXPECT_EQ(sounds->CountDisposed(), 2);
    sounds->Update();
    EXPECT_EQ(sounds->CountDisposed() + sounds->CountLive(), 0);
}

TEST_F(SoundManagerFixture, StartFailuresAreReportedAndADeferredStartIsRetried)
{
    struct Case
    {
        VORLAMIX_RESULT forced;
        std::string report;
        bool channel;
    };

    // Only the not-ready error counts as temporary: it keeps the channel for a later attempt.
    // Running out of channels or memory drops the channel at once, and each outcome has its own
    // report.
    const Case cases[] = {
        {VORLAMIX_ERR_CHANNEL_ALLOC, "Ran out of virtual channels. Sound will not be played.", false},
        {VORLAMIX_ERR_NOTREADY,
         std::string("Streaming system overload -- deferring playback. VorlaMix Error: ") +
             VorlaMix_ErrorString(VORLAMIX_ERR_NOTREADY),
         true},
        {VORLAMIX_ERR_MEMORY,
         std::string("Sound could not be played. VorlaMix Error: ") + VorlaMix_ErrorString(VORLAMIX_ERR_MEMORY), false},
    };
    SoundHandle handle = sounds->GetHandle(wav, -1, kBlocking, 0, 0, false);
    ASSERT_TRUE(handle.IsValid());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.forced);
        // Each case forces a single playSound call. For the not-ready case this means that the
        // retry in the Update below reaches the kit and succeeds.
        VorlaMix::Seam::Enable(true);
        VorlaMix::Seam::ForceResult("System::playSound", c.forced, false);
        SoundChannel channel;
        const std::string reports = CaptureReports([&] { channel = handle.CreateChannel(false); });
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        EXPECT_EQ(channel.IsValid(), c.channel);
        EXPECT_EQ(handle.GetInstance()->GetChannels().Count(), c.channel ? 1 : 0);
        if (c.channel)
        {
            EXPECT_EQ(channel->GetVorlaMixChannel(), nullptr);
            sounds->Update();
            ASSERT_TRUE(channel.IsValid());
            EXPECT_NE(channel->GetVorlaMixChannel(), nullptr) << "the next update started it";
            // The three cases share one record, and the next one expects it to have no channels,
            // so the retried channel has to be ended here.
            channel->Stop();
        }
    }
}

TEST_F(SoundManagerFixture, ARecordDisposedWhileLoadingIsDestroyedOnceItsLoadEnds)
{
    SoundHandle handle = sounds->GetHandle(bank, 1, kNonBlocking, 0, 0, false);
    SoundHandleInstance* record = handle.GetInstance();
    ASSERT_NE(record, nullptr);
    VorlaMix::Seam::Enable(true);
    // The first look at the open state sees it still loading.
    VorlaMix::Seam::ForceResult("Sound::getOpenState", VORLAMIX_ERR_NOTREADY, false);
    sounds->DynamicUnload(*record);
    EXPECT_EQ(sounds->CountDisposed(), 1);
    sounds->Update();
    EXPECT_EQ(sounds->CountDisposed(), 1) << "kept while the kit still reads into it";
    // The unload has taken the record away from `handle`, so it is reached through the raw
    // pointer. That pointer is still good because the record is kept until its load ends, as the
    // count above shows.
    WaitForTheKit(*record);
    sounds->Update();
    sounds->Update();
    EXPECT_EQ(sounds->CountDisposed(), 0);
}

TEST_F(SoundManagerFixture, SoundsMadeElsewhereAndCreatedDirectlyGetLoadedRecords)
{
    VorlaMix::Sound* made = nullptr;
    // The sound is made straight from the kit's system, with the 3D flag.
    // GetHandleFromVorlaMixSound is not told the mode, so the flag checked below can only have
    // come from the sound.
    ASSERT_EQ(sounds->GetSystem()->createSound(wav.m_Source.c_str(), kBlocking | VORLAMIX_3D, nullptr, &made),
              VORLAMIX_OK);
    EXPECT_TRUE(sounds->GetHandleFromVorlaMixSound(nullptr, 0, 0).IsNull());
    const SoundHandle first = sounds->GetHandleFromVorlaMixSound(made, 0, 0);
    // Asking twice for the same kit sound must give the same record; a second one would mean two
    // records for a single sound.
    const SoundHandle second = sounds->GetHandleFromVorlaMixSound(made, 0, 0);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetInstance(), second.GetInstance());
    EXPECT_EQ(first->GetLoadState(), kSoundLoaded);
    EXPECT_NE(first.GetInstance()->GetMode() & VORLAMIX_3D, 0u) << "the mode is read from the sound";

    VORLAMIX_CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = sizeof(exinfo);
    SoundHandle created;
    EXPECT_EQ(sounds->createSound(wav.m_Source.c_str(), kBlocking, &exinfo, created, 0, 0), VORLAMIX_OK);
    ASSERT_TRUE(created.IsValid());
    // The extended info belongs to the caller, but createSound fills in its user data with the
    // address of the new record's own. It therefore points into that record and is good only as
    // long as the record lives.
    EXPECT_EQ(exinfo.userdata, &created.GetInstance()->GetUserData());
    const std::string missing = ::testing::TempDir() + "no-such-sound.wav";
    EXPECT_EQ(sounds->createSound(missing.c_str(), kBlocking, nullptr, created, 0, 0), VORLAMIX_ERR_FILE_NOTFOUND);
    EXPECT_TRUE(created.IsNull()) << "a failed creation empties the handle";
    // No Update has run since the failure, so both records can still be counted: the live one is
    // shared by `first` and `second`, the disposed one was made by the successful createSound
    // call.
    EXPECT_EQ(sounds->CountLive(), 1);
    EXPECT_EQ(sounds->CountDisposed(), 1) << "emptying the handle let the first created record go";
}

// Stands in for an audio clip: the tests set the two flags the manager asks about and count the
// calls it makes back. The base class brings modifiedNode, the link that puts the clip on the
// manager's list.
class ClipDouble final : public SoundManagerClip
{
public:
    bool GetPreloadAudioData() const override { return preload; }

    bool WasLoadedByScript() const override { return loadedByScript; }

    void ReloadFromDisk() override { ++reloads; }

    bool UnloadAudioData() override
    {
        ++unloads;
        return true;
    }

    SoundHandleInstance* GetSoundRecord() const override { return handle.GetInstance(); }

    bool preload = false;
    bool loadedByScript = false;
    int reloads = 0;
    int unloads = 0;
    SoundHandle handle;
};

TEST_F(SoundManagerFixture, LeavingPlayModeReloadsOrUnloadsTheModifiedClips)
{
    ClipDouble preloaded;
    preloaded.preload = true;
    preloaded.loadedByScript = true;
    ClipDouble streamed;
    ClipDouble loadedByScript;
    loadedByScript.loadedByScript = true;
    for (ClipDouble* clip : {&preloaded, &streamed, &loadedByScript})
    {
        sounds->RegisterModifiedClip(*clip);
    }
    // A clip is unloaded only if a script loaded it and it does not preload. `preloaded` has both
    // flags and is still reloaded, `streamed` has neither and is reloaded, and `loadedByScript` is
    // the one that loses its data.
    GetGlobalCallbacks().exitPlayMode.Invoke();
    EXPECT_EQ(preloaded.reloads, 1);
    EXPECT_EQ(streamed.reloads, 1);
    EXPECT_EQ(loadedByScript.reloads, 0);
    EXPECT_EQ(loadedByScript.unloads, 1);

    loadedByScript.handle = sounds->GetHandle(wav, -1, kBlocking, 0, 0, false);
    // A second handle to the same record shows that UnloadDynamicClip unloads the record itself,
    // and does more than take the clip off the list.
    const SoundHandle kept = loadedByScript.handle;
    sounds->UnloadDynamicClip(loadedByScript);
    EXPECT_FALSE(loadedByScript.modifiedNode.IsLinked());
    EXPECT_EQ(kept->GetLoadState(), kSoundNoRecord);
    GetGlobalCallbacks().exitPlayMode.Invoke();
    EXPECT_EQ(loadedByScript.unloads, 1) << "no longer listed";
    // The clips are locals and die before TearDown deletes the manager, so the two that may still
    // be listed are taken off by hand.
    preloaded.modifiedNode.Unlink();
    streamed.modifiedNode.Unlink();
}

TEST(SoundManagerHook, TheManagerHoldsTheExitPlayModeHookWhileItLives)
{
    // Other code may have registered hooks of its own, so the test compares with the count found
    // at the start. The inner scope ends the manager's life before the last check.
    const int before = GetGlobalCallbacks().exitPlayMode.CountRegistered();
    {
        SoundManager manager(nullptr);
        EXPECT_EQ(GetGlobalCallbacks().exitPlayMode.CountRegistered(), before + 1);
    }
    EXPECT_EQ(GetGlobalCallbacks().exitPlayMode.CountRegistered(), before);
}

// Holds the time the next reading returns: 0, then 16, then 32. The second reading is thus already
// past the guard's fifteen seconds and the test does not have to wait.
double g_FakeNow = 0.0;

// Jumps 16 seconds on each reading after the first.
double JumpingClock()
{
    const double now = g_FakeNow;
    g_FakeNow += 16.0;
    return now;
}

TEST_F(SoundManagerFixture, ALoopWaitingPastFifteenSecondsEndsTheProgram)
{
    // The threadsafe style runs the test program again for the child instead of going on from a
    // bare fork. A fork copies only the calling thread, and the kit's loader thread is running
    // here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SoundHandle handle = sounds->GetHandle(bank, 0, kNonBlocking, 0, 0, false);
    ASSERT_TRUE(handle.IsValid());
    // Unloading during the load puts the record among the disposed ones, which gives the flush
    // something to wait for.
    sounds->DynamicUnload(*handle.GetInstance());
    // The block runs in a child process, so its forced result and clock do not touch the parent.
    // EXPECT_EXIT matches only the child's stderr, hence the redirected stdout. The last argument
    // of ForceResult, true, makes each look at the open state say not ready, so only the guard can
    // end the loop, with exit code 1.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            // The load never seems to end, so the flush would wait for ever.
            VorlaMix::Seam::Enable(true);
            VorlaMix::Seam::ForceResult("Sound::getOpenState", VORLAMIX_ERR_NOTREADY, true);
            StuckLoopGuard::SetClock(&JumpingClock);
            sounds->FlushDisposedSounds();
        },
        ::testing::ExitedWithCode(1), "Stuck in loop at .*SoundManager.cpp line [0-9]+");
}
} // namespace
