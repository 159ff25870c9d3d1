// Distance rolloff: the three laws over a source double, the manager's scale, and the callback's
// refusal of channels that are not the engine's.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/AudioSourceRolloff.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/tests/RecordingChannel.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Answers the rolloff questions straight from public fields, so a case chooses a law and its range
// by assigning them.
class RolloffSource final : public SoundChannelOwner
{
public:
    // Nothing to note here: the tests that attach this source take it off the channel before they
    // stop it.
    void ChannelEnded(const SoundChannel&) override {}

    float GetMinDistance() const override { return minDistance; }

    float GetMaxDistance() const override { return maxDistance; }

    int GetRolloffMode() const override { return mode; }

    const AnimationCurve& GetCustomRolloffCurve() const override { return curve; }

    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    int mode = 0;
    AnimationCurve curve;
};

// The project's audio manager for its rolloff scale; no kit is started.
class RolloffFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        // The manager has to be in its slot before a test runs, because the code under test finds
        // it there and not through the fixture.
        SetManagerBySlot(kAudioManagerSlot, manager);
    }

    void TearDown() override
    {
        // The slot is emptied before the deletion, so that nothing can reach the deleted manager
        // through it.
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    AudioManager* manager = nullptr;
};

// Runs one table through all the laws, edges included. The scaled logarithmic case fits min / (min
// + scale * (distance - min)): 2 / (2 + 2 * (4 - 2)) = 1/3. The linear case half way is (20 - 15)
// / (20 - 10) = 0.5.
TEST_F(RolloffFixture, EachLawBetweenTheMinimumAndMaximumDistance)
{
    // The custom law reads this curve at distance / maximum: 25 of 50 is 0.5 on the curve, where
    // its value is also 0.5.
    AnimationCurve falling;
    falling.InsertKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    falling.InsertKey(AnimationCurve::Keyframe(1.0f, 0.0f));

    // The keys' default tangents are flat, so the curve's middle is the mean of its ends.

    struct Case
    {
        const char* what;
        int mode;
        float minDistance;
        float maxDistance;
        float scale;
        float distance;
        float expected;
    };

    // Some rows pin choices that are easy to break: the logarithmic law keeps falling past the
    // maximum (1/10 at 10 with a maximum of 2), an empty linear range, a custom law without a
    // maximum and an unknown law leave the sound at full level, and a NaN distance gives silence.
    const Case cases[] = {
        {"logarithmic at 4", 0, 1.0f, 500.0f, 1.0f, 4.0f, 0.25f},
        {"logarithmic inside the minimum", 0, 1.0f, 500.0f, 1.0f, 0.5f, 1.0f},
        {"logarithmic at 0", 0, 1.0f, 500.0f, 1.0f, 0.0f, 1.0f},
        {"logarithmic beyond the maximum", 0, 1.0f, 2.0f, 1.0f, 10.0f, 0.1f},
        {"logarithmic scaled", 0, 2.0f, 500.0f, 2.0f, 4.0f, 1.0f / 3.0f},
        {"linear half way", 1, 10.0f, 20.0f, 1.0f, 15.0f, 0.5f},
        {"linear beyond", 1, 10.0f, 20.0f, 1.0f, 25.0f, 0.0f},
        {"linear inside", 1, 10.0f, 20.0f, 1.0f, 5.0f, 1.0f},
        {"linear without a range", 1, 10.0f, 10.0f, 1.0f, 15.0f, 1.0f},
        {"custom without a maximum", 2, 1.0f, 0.0f, 1.0f, 25.0f, 1.0f},
        {"custom half way", 2, 1.0f, 50.0f, 1.0f, 25.0f, 0.5f},
        {"unknown law", 7, 1.0f, 50.0f, 1.0f, 25.0f, 1.0f},
        {"a NaN distance", 1, 10.0f, 20.0f, 1.0f, NAN, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RolloffSource source;
        source.mode = c.mode;
        source.minDistance = c.minDistance;
        source.maxDistance = c.maxDistance;
        source.curve = falling;
        // The scale lives in the manager and not in the source, so it is set for each row;
        // otherwise the 2 of the scaled row would carry over into the rows after it.
        manager->SetRolloffScale(c.scale);
        EXPECT_NEAR(EvaluateRolloff(source, c.distance), c.expected, 1e-4f);
    }
}

// Takes the callback through its refusals one at a time, each answered with full level, around the
// one setup that attenuates: the engine's own tag together with a source.
TEST_F(RolloffFixture, TheCallbackAttenuatesOnlyTheEnginesChannelsWithASource)
{
    RecordingChannel kit;
    RolloffSource source;
    source.minDistance = 1.0f;
    // The kit passes its callbacks an opaque handle. The double is first cast to its Channel base,
    // so that the handle holds the address of that base.
    VORLAMIX_CHANNEL* handle = reinterpret_cast<VORLAMIX_CHANNEL*>(static_cast<VorlaMix::Channel*>(&kit));
    EXPECT_EQ(AudioSourceRolloffCallback(handle, 4.0f), 1.0f) << "no user data";

    SoundChannel channel = SoundChannel::Create(SoundHandle(), false);
    // Attaching stores the instance's record as the user data of the kit channel, which is what
    // the callback looks up.
    channel->SetVorlaMixChannel(&kit);
    EXPECT_EQ(AudioSourceRolloffCallback(handle, 4.0f), 1.0f) << "no source";
    channel->m_Owner = &source;
    EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(handle, 4.0f), 0.25f);

    void* ours = kit.userData;
    // The object pointer is a real channel instance and the tag alone is wrong, so the refusal can
    // come from nothing but the tag comparison.
    SoundUserDataGeneric other{GetSoundUserDataTag<SoundHandleInstance>(), channel.Get(), "other"};
    kit.userData = &other;
    EXPECT_EQ(AudioSourceRolloffCallback(handle, 4.0f), 1.0f) << "another class's tag";
    // The instance's own record must be back before Stop: the end report finds the instance
    // through it, and the last check expects that instance to be gone.
    kit.userData = ours;
    channel->m_Owner = nullptr;
    channel->Stop();
    EXPECT_FALSE(channel.IsValid());
}

// Renders real audio, to show that the kit calls the engine's rolloff for a channel that has a
// source.
TEST_F(RolloffFixture, TheStartedKitAsksTheSourceOfAChannel)
{
    manager->AfterLoad(0);
    SoundManager* sounds = GetSoundManager();
    ASSERT_NE(sounds, nullptr);
    // One second of a constant 0.5, so that an output sample shows the gain directly, whatever the
    // playing position.
    const std::string path = SoundTestFiles::WriteFile(
        "rolloff-level.wav", SoundTestFiles::WavBytes(std::vector<float>(44100, 0.5f), 44100));
    SoundHandle handle = sounds->GetHandle(SoundTestFiles::Resource(path), -1,
                                           VORLAMIX_CREATESAMPLE | VORLAMIX_3D | VORLAMIX_LOOP_NORMAL, 0, 0, false);
    ASSERT_TRUE(handle.IsValid());
    RolloffSource source;
    source.mode = 1;
    source.minDistance = 0.0f;
    source.maxDistance = 10.0f;
    // The channel is created paused, so that the source and the position are in place before
    // anything is heard.
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    channel->m_Owner = &source;
    // Straight ahead of the listener at the origin, half way out: the linear law gives 0.5 where
    // the kit's own inverse-distance law would give 0.2.
    const VORLAMIX_VECTOR position{0.0f, 0.0f, 5.0f};
    channel->set3DAttributes(&position, nullptr);
    channel->m_Paused = false;
    // Changing m_Paused alone does not reach the kit; this call passes it on.
    channel->UpdatePauseState();
    manager->Update();
    std::vector<float> out(2048 * 2);
    ASSERT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), 2048), VORLAMIX_OK);
    // First sample of frame 1500 in the interleaved stereo output: level 0.5 times rolloff 0.5 is
    // 0.25. A factor of 0.2 would give 0.1, far outside the tolerance.
    EXPECT_NEAR(out[2 * 1500], 0.25f, 0.01f);
    // The source is a local of this test, so the channel lets go of it before it is stopped.
    channel->m_Owner = nullptr;
    channel->Stop();
    handle.Release();
    std::remove(path.c_str());
}
} // namespace
