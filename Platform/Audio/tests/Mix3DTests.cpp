/*
 * Checks 3D gain, panning, Doppler and zoned reverb by rendering on demand and comparing samples,
 * crossing counts or energy with computed values. The 3D sources start paused, so that position
 * and levels are set before their first frame is mixed. Expected values rest on looping signals,
 * or on a single impulse whose tail is measured apart from the direct sound. The rolloff callback
 * reports through a global, which its test resets before use.
 */
#include "Platform/Audio/tests/MixTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

using namespace MixTest;

namespace
{
// Holds a looping mono sound and its paused channel. It keeps a reference to the system, so
// declare it after the system to have it destroyed first. The sound is released while the file's
// bytes still exist.
struct Source3D
{
    explicit Source3D(PullSystem& system, const std::vector<float>& frames)
        : system(system)
    {
        file.bytes = WavBytes(frames, 1, 48000, 32, true);
        EXPECT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE | VORLAMIX_3D | VORLAMIX_LOOP_NORMAL, &sound), VORLAMIX_OK);
        channel = system.Play(sound, true);
    }

    ~Source3D() { sound->release(); }

    PullSystem& system;
    MemoryFile file;
    VorlaMix::Sound* sound = nullptr;
    VorlaMix::Channel* channel = nullptr;
};

struct RolloffCalls
{
    int calls = 0;
    bool onCaller = true;
    ThreadID caller{};
};

RolloffCalls g_Rolloff;

float HalfRolloff(VORLAMIX_CHANNEL*, float)
{
    ++g_Rolloff.calls;
    // Once false this stays false, so a single call on another thread fails the test. It starts
    // true, which is why the call count is checked too.
    g_Rolloff.onCaller = g_Rolloff.onCaller && pthread_equal(g_Rolloff.caller, GetCurrentThreadID());
    return 0.5f;
}

TEST(Mix3D, RolloffCallbackScalesTheGainAndRunsOnTheUpdatingThread)
{
    PullSystem system;
    Source3D source(system, Level(0.8f, 48000));
    const VORLAMIX_VECTOR position{0, 0, 5};
    source.channel->set3DAttributes(&position, nullptr);
    source.channel->setPaused(false);
    g_Rolloff = {};
    ASSERT_EQ(system->set3DRolloffCallback(&HalfRolloff), VORLAMIX_OK);
    // Updating on a second thread lets the test tell the updating thread from its own. The join
    // makes the callback's writes to the global visible here.
    std::thread updater(
        [&]
        {
            g_Rolloff.caller = GetCurrentThreadID();
            system->update();
        });
    updater.join();
    EXPECT_GT(g_Rolloff.calls, 0);
    EXPECT_TRUE(g_Rolloff.onCaller);
    const int calls = g_Rolloff.calls;
    const std::vector<float> out = Left(system.Render(4096));
    EXPECT_EQ(g_Rolloff.calls, calls) << "the mixer never runs the callback";
    EXPECT_FLOAT_EQ(out[100], 0.4f);

    // Without a callback the kit's own law: inside the minimum distance full level, then min / d.
    system->set3DRolloffCallback(nullptr);
    // At distance 5 with a minimum of 1 the gain is 1 / 5, so 0.8 becomes 0.16.
    source.channel->set3DMinMaxDistance(1.0f, 100.0f);
    system->update();
    EXPECT_FLOAT_EQ(Left(system.Render(1024))[10], 0.8f / 5.0f);
}

TEST(Mix3D, PanFollowsTheListenersFrameAndPanLevelBlendsTo2D)
{
    PullSystem system;
    Source3D source(system, Level(0.5f, 48000));
    // Ten units to the right of a listener at the origin looking down +z with +y up.
    const VORLAMIX_VECTOR position{10, 0, 0};
    // The minimum distance of 100 exceeds the 10 units to the source, so no rolloff mixes into the
    // pan result.
    source.channel->set3DMinMaxDistance(100.0f, 1000.0f);
    source.channel->set3DAttributes(&position, nullptr);
    source.channel->setPaused(false);
    system->update();
    std::vector<float> out = system.Render(1024);
    EXPECT_EQ(Left(out)[100], 0.0f);
    EXPECT_FLOAT_EQ(Right(out)[100], 0.5f);

    // At pan level 0 the position no longer counts and both sides get the full 0.5. No update
    // comes before the render, so the setter has to take effect without one.
    source.channel->set3DPanLevel(0.0f);
    out = system.Render(1024);
    EXPECT_FLOAT_EQ(Left(out)[100], 0.5f);
    EXPECT_FLOAT_EQ(Right(out)[100], 0.5f);

    // The listener turned around (looking down -z): the source is now on its left.
    source.channel->set3DPanLevel(1.0f);
    const VORLAMIX_VECTOR back{0, 0, -1};
    // Only the forward vector is given. The swap of sides relies on the listener staying at the
    // origin with +y up, which turns its right-hand axis to -x.
    system->set3DListenerAttributes(0, nullptr, nullptr, &back, nullptr);
    system->update();
    out = system.Render(1024);
    EXPECT_FLOAT_EQ(Left(out)[100], 0.5f);
    EXPECT_EQ(Right(out)[100], 0.0f);
    EXPECT_EQ(system->set3DListenerAttributes(1, nullptr, nullptr, nullptr, nullptr), VORLAMIX_ERR_INVALID_PARAM);
}

TEST(Mix3D, AnApproachingSourceIsShiftedUpByDoppler)
{
    PullSystem system;
    Source3D source(system, Tone(1000.0, 48000, 1.0));
    const VORLAMIX_VECTOR position{0, 0, 50};
    // Moving at 34 towards the listener against a sound speed of 340 leaves 340 - 34 = 306, so
    // 1000 Hz becomes about 1111 Hz.
    const VORLAMIX_VECTOR velocity{0, 0, -34};
    source.channel->set3DMinMaxDistance(100.0f, 1000.0f);
    ASSERT_EQ(source.channel->set3DAttributes(&position, &velocity), VORLAMIX_OK);
    // A null position keeps the one set: only the velocity is given again.
    ASSERT_EQ(source.channel->set3DAttributes(nullptr, &velocity), VORLAMIX_OK);
    source.channel->set3DDopplerLevel(1.0f);
    source.channel->set3DPanLevel(1.0f);
    source.channel->setPaused(false);
    system->update();
    // The 49152 frames rendered cover the 48000 that are counted; those last one second, so the
    // crossing count is the frequency in hertz.
    const std::vector<float> left = Left(system.Render(48 * 1024));
    // 340 / 306 of 1000 Hz over 48000 frames.
    EXPECT_NEAR(RisingZeroCrossings(left, 0, 48000), 1000.0 * 340.0 / 306.0, 3.0);

    source.channel->set3DDopplerLevel(0.0f);
    system->update();
    EXPECT_NEAR(RisingZeroCrossings(Left(system.Render(48 * 1024)), 0, 48000), 1000.0, 2.0);
}

// Sums the squares over [begin, end), stopping early where the samples end; an empty range gives
// 0.
double Energy(const std::vector<float>& samples, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end && i < samples.size(); ++i)
    {
        sum += double(samples[i]) * samples[i];
    }
    return sum;
}

TEST(Mix3D, ActiveReverbAddsTheSfxReverbUnitAndTailsFollowTheSends)
{
    PullSystem system;
    VorlaMix::Reverb* reverb = nullptr;
    ASSERT_EQ(system->createReverb(&reverb), VORLAMIX_OK);
    VORLAMIX_REVERB_PROPERTIES room{};
    room.Environment = 0;
    room.EnvDiffusion = 1.0f;
    room.Room = 0;
    room.RoomHF = -100;
    // 1.5 seconds are 72000 frames at 48000 Hz. The loop and the wet-only block below each render
    // 49152 + 98304 = 147456 frames per channel, a little over two decay times, before the next
    // sound starts.
    room.DecayTime = 1.5f;
    room.DecayHFRatio = 0.8f;
    room.DecayLFRatio = 1.0f;
    room.Reflections = -1000;
    room.ReflectionsDelay = 0.01f;
    room.Reverb = 0;
    room.ReverbDelay = 0.02f;
    room.HFReference = 5000;
    room.LFReference = 250;
    room.Diffusion = 100;
    room.Density = 100;
    ASSERT_EQ(reverb->setProperties(&room), VORLAMIX_OK);
    const VORLAMIX_VECTOR at{0, 0, 0};
    ASSERT_EQ(reverb->set3DAttributes(&at, 10.0f, 20.0f), VORLAMIX_OK);
    system->update();

    VorlaMix::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    VorlaMix::DSP* head = nullptr;
    master->getDSPHead(&head);
    VorlaMix::DSP* output = nullptr;
    // The reverb unit is looked for among the inputs of the node that the master group's head
    // feeds, so beside that head and not inside the group.
    head->getOutput(0, &output, nullptr);
    int inputs = 0;
    output->getNumInputs(&inputs);
    int reverbUnits = 0;
    for (int i = 0; i < inputs; ++i)
    {
        VorlaMix::DSP* input = nullptr;
        output->getInput(i, &input, nullptr);
        char name[33] = {};
        input->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        reverbUnits += std::string(name) == "SFX Reverb" ? 1 : 0;
    }
    EXPECT_EQ(reverbUnits, 1);

    std::vector<float> impulse(200, 0.0f);
    impulse[0] = 1.0f;
    double tails[2] = {};
    // The muted send first: no earlier tail can be in the room then.
    const int rooms[2] = {-10000, 0};
    for (int i = 0; i < 2; ++i)
    {
        MemoryFile file;
        file.bytes = WavBytes(impulse, 1, 48000, 32, true);
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_OFF, &sound), VORLAMIX_OK);
        VorlaMix::Channel* channel = system.Play(sound, true);
        VORLAMIX_REVERB_CHANNELPROPERTIES send{0, rooms[i], 0, 0};
        ASSERT_EQ(channel->setReverbProperties(&send), VORLAMIX_OK);
        VORLAMIX_REVERB_CHANNELPROPERTIES read{};
        channel->getReverbProperties(&read);
        EXPECT_EQ(read.Room, rooms[i]);
        channel->setPaused(false);
        const std::vector<float> out = Left(system.Render(48 * 1024));
        EXPECT_FLOAT_EQ(out[0], 1.0f) << "the direct sound";
        // The sound is 200 frames long, so from frame 1000 on only the room's answer is left to
        // measure.
        tails[i] = Energy(out, 1000, out.size());
        // Let the tail die away before the next channel.
        system.Render(96 * 1024);
        system->update();
        sound->release();
    }
    // Exact equality holds only if the muted send lets nothing at all into the room.
    EXPECT_EQ(tails[0], 0.0);
    EXPECT_GT(tails[1], 1e-3);

    // A muted direct level leaves only the room's answer.
    {
        MemoryFile file;
        file.bytes = WavBytes(impulse, 1, 48000, 32, true);
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_OFF, &sound), VORLAMIX_OK);
        VorlaMix::Channel* channel = system.Play(sound, true);
        VORLAMIX_REVERB_CHANNELPROPERTIES wetOnly{-10000, 0, 0, 0};
        channel->setReverbProperties(&wetOnly);
        channel->setPaused(false);
        const std::vector<float> out = Left(system.Render(48 * 1024));
        EXPECT_NEAR(out[0], 0.0f, 1e-4f) << "only what is left of the earlier tail";
        EXPECT_GT(Energy(out, 1000, out.size()), 1e-3);
        system.Render(96 * 1024);
        system->update();
        sound->release();
    }

    // Far outside the zone the weight is 0: the sends reach a silent room.
    const VORLAMIX_VECTOR far{100, 0, 0};
    // The listener moves 100 units from the zone's centre, well past its outer radius of 20.
    system->set3DListenerAttributes(0, &far, nullptr, nullptr, nullptr);
    system->update();
    MemoryFile file;
    file.bytes = WavBytes(impulse, 1, 48000, 32, true);
    VorlaMix::Sound* sound = nullptr;
    ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_OFF, &sound), VORLAMIX_OK);
    system.Play(sound);
    // What is left of the earlier tails is far below anything audible.
    EXPECT_LT(Energy(Left(system.Render(48 * 1024)), 1000, 48 * 1024), 1e-9);
    sound->release();
    // An inner radius of 20 with an outer one of 10 has to be refused.
    EXPECT_EQ(reverb->set3DAttributes(&at, 20.0f, 10.0f), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(reverb->release(), VORLAMIX_OK);
}
} // namespace
