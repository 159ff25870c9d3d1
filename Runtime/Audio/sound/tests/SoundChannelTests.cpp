// Channel instances against a recording kit channel: what waits in the buffer, the order it
// reaches the kit in, the retried start position, volumes, the end report and the main-thread
// guard.
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/tests/RecordingChannel.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A channel instance for the test's duration; one the kit did not end is destroyed at the end.
class ScopedChannel
{
public:
    // The channel gets an empty sound handle, so it has no sound of its own and stays waiting
    // until a test attaches a kit channel.
    explicit ScopedChannel(bool paused = false)
        : channel(SoundChannel::Create(SoundHandle(), paused))
    {
    }

    // The tests declare the recording channel before this object, so locals going in reverse order
    // leave the kit channel alive while the instance is destroyed.
    ~ScopedChannel()
    {
        // After a Stop with a kit channel attached, the end report has already destroyed the
        // instance; the handle is then invalid and there is nothing left to do.
        if (channel.IsValid())
        {
            SoundChannelInstance::Destroy(channel.Get());
        }
    }

    ScopedChannel(const ScopedChannel&) = delete;
    ScopedChannel& operator=(const ScopedChannel&) = delete;

    SoundChannelInstance* operator->() const { return channel.Get(); }

    SoundChannel channel;
};

// Keeps a copy of each handle it is told about, so a test can compare it after the instance is
// gone. The rolloff answers are fillers that these tests do not look at.
class RecordingOwner final : public SoundChannelOwner
{
public:
    void ChannelEnded(const SoundChannel& channel) override { ended.push_back(channel); }

    float GetMinDistance() const override { return 1.0f; }

    float GetMaxDistance() const override { return 500.0f; }

    int GetRolloffMode() const override { return 0; }

    const AnimationCurve& GetCustomRolloffCurve() const override { return curve; }

    std::vector<SoundChannel> ended;
    AnimationCurve curve;
};

// Returns calls.size() when no entry starts with the prefix, so a missing call sorts behind every
// call that was made.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    const auto found =
        std::find_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    return size_t(found - calls.begin());
}

// Follows values from the waiting state, through attachment, to direct calls afterwards. The
// setters run in another order than the kit receives them, which shows that the order comes from
// the buffer and not from the caller.
TEST(SoundChannelInstance, BufferedValuesReachTheKitAtAttachmentInTheFixedOrder)
{
    RecordingChannel kit;
    ScopedChannel channel(false);
    // With no kit channel attached, the setters still answer VORLAMIX_OK and keep the value for
    // later.
    EXPECT_EQ(channel->setMute(true), VORLAMIX_OK);
    EXPECT_EQ(channel->set3DMinMaxDistance(2.0f, 50.0f), VORLAMIX_OK);
    EXPECT_EQ(channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, 0, 44100), VORLAMIX_OK);
    EXPECT_EQ(channel->set3DPanLevel(1.5f), VORLAMIX_OK);
    EXPECT_EQ(channel->setDelay(VORLAMIX_DELAYTYPE_END_MS, 0, 250), VORLAMIX_OK);
    EXPECT_FLOAT_EQ(channel->GetBuffer().panlevel, 1.5f) << "kept as given";
    // Both start at 1, so that the 0 in the high word must have been written by getDelay.
    unsigned int hi = 1;
    unsigned int lo = 1;
    EXPECT_EQ(channel->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo), VORLAMIX_OK);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 44100u);
    // Again started at values other than those expected: a waiting channel reports that it is not
    // playing and stands at position 0.
    bool playing = true;
    unsigned int position = 1;
    EXPECT_EQ(channel->isPlaying(&playing), VORLAMIX_OK);
    EXPECT_FALSE(playing);
    EXPECT_EQ(channel->GetPositionMS(&position), VORLAMIX_OK);
    EXPECT_EQ(position, 0u);

    // Volume and pitch are plain fields outside the buffer; attachment sends them after the
    // buffered values. A pitch of 2 on the double's 44100 gives 88200.
    channel->m_Volume = 0.5f;
    channel->m_Pitch = 2.0f;
    channel->SetVorlaMixChannel(&kit);
    const std::vector<std::string>& calls = kit.calls;
    const size_t mute = IndexOf(calls, "setMute true");
    const size_t delay = IndexOf(calls, "setDelay 1 0 44100");
    const size_t distances = IndexOf(calls, "set3DMinMaxDistance 2 50");
    const size_t panLevel = IndexOf(calls, "set3DPanLevel 1.5");
    const size_t volume = IndexOf(calls, "setVolume 0.5");
    const size_t frequency = IndexOf(calls, "setFrequency 88200");
    const size_t pause = IndexOf(calls, "setPaused false");
    // Together with the chain below, this proves that every call was made: a missing one would
    // have the index calls.size(), which cannot be less than a later index in the chain. The
    // unpause comes last, so nothing is heard before the values are in place.
    ASSERT_LT(pause, calls.size()) << ::testing::PrintToString(calls);
    EXPECT_LT(mute, delay);
    EXPECT_LT(delay, distances);
    EXPECT_LT(distances, panLevel);
    EXPECT_LT(panLevel, volume);
    EXPECT_LT(volume, frequency);
    EXPECT_LT(frequency, pause);
    EXPECT_TRUE(kit.Named("setDelay 0").empty()) << "an end delay in milliseconds is only kept";
    // Marks are cleared as their values are sent, so zero means that nothing in this word still
    // waits.
    EXPECT_EQ(channel->GetBuffer().marksA, 0);
    // The end delay in milliseconds keeps its marks: the buffer never sends it.
    EXPECT_EQ(channel->GetBuffer().marksB, (1u << 0) | (1u << 4));

    // Attaching the same kit channel a second time shows that values already sent do not go out
    // again.
    kit.calls.clear();
    channel->SetVorlaMixChannel(&kit);
    EXPECT_TRUE(kit.Named("setMute").empty()) << "nothing is applied twice";
    // With a kit channel attached the value goes straight through, limited to 1, while the
    // buffered 1.5 above went out as it was given.
    EXPECT_EQ(channel->set3DPanLevel(1.5f), VORLAMIX_OK);
    EXPECT_EQ(kit.Named("set3DPanLevel"), (std::vector<std::string>{"set3DPanLevel 1"}));
    // Even now the delay is read from the instance's buffer; the double would have answered 99.
    EXPECT_EQ(channel->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo), VORLAMIX_OK);
    EXPECT_EQ(lo, 44100u) << "the buffered words, not the kit's";
    channel->Stop();
}

// The kit call takes both vectors, and the buffer sends it only once it has a position. The first
// block leaves the velocity marked and unsent, the second supplies the position.
TEST(SoundChannelInstance, AVelocityWaitsForAPosition)
{
    const VORLAMIX_VECTOR velocity{1.0f, 0.0f, 0.0f};
    const VORLAMIX_VECTOR position{0.0f, 2.0f, 0.0f};
    {
        RecordingChannel kit;
        ScopedChannel channel;
        channel->set3DAttributes(nullptr, &velocity);
        channel->SetVorlaMixChannel(&kit);
        EXPECT_TRUE(kit.Named("set3DAttributes").empty());
        EXPECT_TRUE(channel->GetBuffer().IsMarkedA(SoundChannelInstance::ParameterBuffer::kVelocity));
        channel->Stop();
    }
    {
        RecordingChannel kit;
        ScopedChannel channel;
        // Two calls with one vector each: the null in the second leaves the buffered velocity as
        // it was, so both go out in a single kit call.
        channel->set3DAttributes(nullptr, &velocity);
        channel->set3DAttributes(&position, nullptr);
        channel->SetVorlaMixChannel(&kit);
        EXPECT_EQ(kit.Named("set3DAttributes"), (std::vector<std::string>{"set3DAttributes (0,2,0) (1,0,0)"}));
        channel->Stop();
    }
}

// A start position is sent at once and, while the kit answers that it is not ready, again by
// Update. The caller gets VORLAMIX_OK in either case.
TEST(SoundChannelInstance, AStartPositionTheKitIsNotReadyForIsRetriedByUpdate)
{
    RecordingChannel kit;
    ScopedChannel channel;
    channel->SetVorlaMixChannel(&kit);
    // Two refusals: SetPositionPCM uses up the first and the first Update the second. The second
    // Update is accepted, and the third sends nothing, which makes three calls in all.
    kit.answers["setPosition"] = {VORLAMIX_ERR_NOTREADY, VORLAMIX_ERR_NOTREADY};
    EXPECT_EQ(channel->SetPositionPCM(4800), VORLAMIX_OK);
    channel->Update();
    EXPECT_EQ(kit.Named("setPosition").size(), 2u);
    channel->Update();
    channel->Update();
    EXPECT_EQ(kit.Named("setPosition"), (std::vector<std::string>(3, "setPosition 4800 2")))
        << "sent until accepted, then no more";

    kit.calls.clear();
    // Any error but "not ready" is reported once and the position is dropped, so the Update that
    // follows must send nothing.
    kit.answers["setPosition"] = {VORLAMIX_ERR_INVALID_PARAM};
    const std::string reports = CaptureReports(
        [&]
        {
            EXPECT_EQ(channel->SetPositionPCM(7), VORLAMIX_OK);
            channel->Update();
        });
    EXPECT_EQ(CountOccurrences(reports, "Error executing result ("), 1u) << reports;
    EXPECT_EQ(kit.Named("setPosition").size(), 1u) << "another error is not retried";
    channel->Stop();
}

TEST(SoundChannelInstance, VolumeCountsTheOneShotScaleOnlyForOneShots)
{
    struct Case
    {
        bool oneShot;
        const char* expected;
    };

    for (const Case& c : {Case{true, "setVolume 0.25"}, Case{false, "setVolume 0.5"}})
    {
        RecordingChannel kit;
        ScopedChannel channel;
        channel->SetVorlaMixChannel(&kit);
        // Drops the calls made by the attachment, so that the comparison below covers the whole of
        // what UpdateVolume sends.
        kit.calls.clear();
        channel->m_Volume = 0.5f;
        // Set in both cases, so that the flag alone decides: 0.5 * 0.5 = 0.25 for a one-shot, and
        // 0.5 with the scale ignored otherwise.
        channel->m_OneShotVolumeScale = 0.5f;
        channel->m_IsOneShot = c.oneShot;
        channel->UpdateVolume();
        EXPECT_EQ(kit.calls, (std::vector<std::string>{c.expected}));
        channel->Stop();
    }
}

// Sends the end report twice through the same callback: first with a foreign record, which must
// change nothing, then with the instance's own.
TEST(SoundChannelInstance, TheEndReportDestroysOnlyItsOwnInstanceAndTellsTheOwner)
{
    RecordingChannel kit;
    RecordingOwner owner;
    ScopedChannel channel;
    channel->m_Owner = &owner;
    channel->SetVorlaMixChannel(&kit);
    // A second handle to the same instance, to show that the end makes every copy invalid and not
    // just the one that was used.
    SoundChannel kept = channel.channel;

    // A record of another class under the same callback: not an instance of ours.
    void* ours = kit.userData;
    SoundHandleInstance* notAChannel = nullptr;
    // The tag belongs to another type and the object is no channel instance, so the callback must
    // turn it away before it uses the pointer.
    SoundUserDataGeneric other{GetSoundUserDataTag<SoundHandleInstance>(), &notAChannel, "other"};
    kit.userData = &other;
    EXPECT_EQ(kit.End(), VORLAMIX_OK);
    EXPECT_TRUE(kept.IsValid());
    EXPECT_TRUE(owner.ended.empty());

    kit.userData = ours;
    EXPECT_EQ(kit.End(), VORLAMIX_OK);
    EXPECT_FALSE(kept.IsValid());
    EXPECT_EQ(kit.userData, nullptr) << "the kit channel no longer points at the freed instance";
    ASSERT_EQ(owner.ended.size(), 1u);
    // Handles to the same channel still compare equal once the instance is gone, so an owner can
    // tell which of its channels ended.
    EXPECT_TRUE(owner.ended[0] == kept);
}

TEST(SoundChannelInstance, TheTagsAreTheChecksumsOfTheTypeTexts)
{
    const std::string_view channelText = SoundUserDataType<SoundChannelInstance>::kText;
    const std::string_view handleText = SoundUserDataType<SoundHandleInstance>::kText;
    // The exact lengths guard the fixed texts: one character more or less would change the tag
    // made from them.
    EXPECT_EQ(channelText.size(), 87u);
    EXPECT_EQ(handleText.size(), 88u);
    EXPECT_EQ(GetSoundUserDataTag<SoundChannelInstance>(), ComputeSoundUserDataTag(channelText));
    // Distinct tags are what lets a callback tell a channel's record from a sound's.
    EXPECT_NE(GetSoundUserDataTag<SoundChannelInstance>(), GetSoundUserDataTag<SoundHandleInstance>());
    EXPECT_EQ(ComputeSoundUserDataTag("123456789"), 0xCBF43926u) << "the zlib CRC-32";
}

// Sums the allocations now held over the registered allocators. This is a balance and not a
// history: memory taken and given back between two readings does not show.
int32_t LiveAllocations()
{
    const MemoryManager& memory = GetMemoryManager();
    int32_t count = 0;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
    {
        count += memory.GetRegisteredAllocator(i)->GetNumberOfAllocations();
    }
    return count;
}

// Covers the setters of a channel that still waits for its kit channel: values must go into
// storage the instance already has.
TEST(SoundChannelInstance, SettingAWaitingChannelAllocatesNothing)
{
    ScopedChannel channel;
    const VORLAMIX_VECTOR position{1.0f, 2.0f, 3.0f};
    VORLAMIX_VECTOR orientation{0.0f, 0.0f, 1.0f};
    VORLAMIX_REVERB_CHANNELPROPERTIES reverb{-100, -200, 0, 0};
    // Read after the channel was created, so that the instance's own memory is part of the
    // starting count.
    const int32_t before = LiveAllocations();
    // Repeated, so that a buffer that grows now and then instead of at the first call would show
    // up too.
    for (int i = 0; i < 100; ++i)
    {
        channel->set3DAttributes(&position, &position);
        channel->set3DConeOrientation(&orientation);
        channel->set3DConeSettings(30.0f, 60.0f, 0.5f);
        channel->set3DDopplerLevel(1.0f);
        channel->set3DMinMaxDistance(1.0f, 20.0f);
        channel->set3DPanLevel(1.0f);
        channel->set3DSpread(90.0f);
        channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, 0, 100);
        channel->setMute(false);
        channel->setPan(0.5f);
        channel->setPriority(128);
        channel->setReverbProperties(&reverb);
        channel->SetLoop(true);
        channel->SetPositionPCM(10);
    }
    EXPECT_EQ(LiveAllocations(), before);
}

TEST(SoundChannelInstanceDeathTest, AnOperationFromAWorkerThreadEndsTheProgram)
{
    // The threadsafe style runs the test program afresh for the child instead of continuing from a
    // plain fork, which matters for a body that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedChannel channel;
    // Fetched on the main thread, so that setMute is the one channel operation the worker
    // performs.
    SoundChannelInstance* instance = channel.channel.Get();
    // EXPECT_DEATH matches the child's standard error alone, so standard output is redirected
    // there first and the message is found on either stream. If the guard let the call pass, the
    // worker would finish, the statement would return and the test would fail.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Thread worker;
            worker.Run(
                [](void* data) -> void*
                {
                    static_cast<SoundChannelInstance*>(data)->setMute(true);
                    return nullptr;
                },
                instance);
            worker.WaitForExit(false);
        },
        "Function VORLAMIX_RESULT SoundChannelInstance::setMute\\(bool\\) may only be called from main thread!");
}
} // namespace
