#pragma once

// An audio manager on the kit's pull output for the test's duration, with constant tones played
// into channel groups and rendered offline.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace MixerTest
{
inline VORLAMIX_RESULT QuarterLevelTone(VORLAMIX_DSP_STATE*, float*, float* out, unsigned int length, int, int channels)
{
    std::fill(out, out + size_t(length) * size_t(channels), 0.25f);
    return VORLAMIX_OK;
}

class PullKitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        system = manager->GetVorlaMixSystem();
        ASSERT_NE(system, nullptr);
    }

    // Derived fixtures stop the tones before they release the groups the tones play into.
    void TearDown() override
    {
        StopTones();
        VorlaMix::Seam::Enable(false);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
    }

    // A tone of level 0.25 on every channel into `group`.
    VorlaMix::Channel* PlayTone(VorlaMix::ChannelGroup* group)
    {
        VORLAMIX_DSP_DESCRIPTION description{};
        std::strncpy(description.name, "Tone", sizeof(description.name));
        description.read = &QuarterLevelTone;
        VorlaMix::DSP* tone = nullptr;
        VorlaMix::Channel* channel = nullptr;
        EXPECT_EQ(system->createDSP(&description, &tone), VORLAMIX_OK);
        tones.push_back(tone);
        EXPECT_EQ(system->playDSP(VORLAMIX_CHANNEL_FREE, tone, true, &channel), VORLAMIX_OK);
        channel->setChannelGroup(group);
        channel->setPaused(false);
        channels.push_back(channel);
        return channel;
    }

    void StopTones()
    {
        for (VorlaMix::Channel* channel : channels)
        {
            channel->stop();
        }
        for (VorlaMix::DSP* tone : tones)
        {
            tone->release();
        }
        channels.clear();
        tones.clear();
    }

    // The last output sample after `frames` frames.
    float Render(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(VorlaMix::PullRender(system, out.data(), frames), VORLAMIX_OK);
        return out.back();
    }

    AudioManager* manager = nullptr;
    VorlaMix::System* system = nullptr;
    std::vector<VorlaMix::DSP*> tones;
    std::vector<VorlaMix::Channel*> channels;
};
} // namespace MixerTest
