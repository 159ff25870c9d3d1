/*
 * Plays short sounds through a pulled mixer and checks the samples, positions and result codes
 * that channels and channel groups give back. Tests build their own PullSystem and ask it for a
 * stated number of frames, so a delay, a pause or an end can be pinned to an exact frame.
 * Constant-level sounds turn gains into plain numbers, and a ramp turns positions into numbers.
 * The two end-callback tests share the global g_End: they set the callback, clear the record, and
 * only then cause the end. Mixing happens in Render, while the end of a sound that ran out is
 * delivered by update, so the order of those two calls matters.
 */
#include "Platform/Audio/tests/MixTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace MixTest;

namespace
{
// A second of one level at the output rate; with it the mix shows every gain directly.
struct LevelSound
{
    // The samples are written as 32-bit float at 48000 Hz, so neither resampling nor rounding to
    // integers disturbs the exact comparisons made on the mix. A failed open is recorded by
    // EXPECT_EQ but does not stop the test, and the sound pointer may then still be null.
    explicit LevelSound(PullSystem& system, float level = 0.5f, int frames = 48000,
                        VORLAMIX_MODE mode = VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_OFF)
    {
        file.bytes = WavBytes(Level(level, frames), 1, 48000, 32, true);
        EXPECT_EQ(system.Create(file, mode, &sound), VORLAMIX_OK);
    }

    MemoryFile file;
    VorlaMix::Sound* sound = nullptr;
};

// What RecordEnd saw: how often it ran, on which thread, and for which channel. A
// default-constructed record means that no end has been delivered yet.
struct EndRecord
{
    int calls = 0;
    ThreadID thread{};
    VorlaMix::Channel* channel = nullptr;
};

// Global because RecordEnd ignores its two void pointers and so has no other way to reach the test
// that is running.
EndRecord g_End;

// Records end events only; any other callback type is accepted and answered with OK, leaving the
// count untouched.
VORLAMIX_RESULT RecordEnd(VORLAMIX_CHANNEL* channel, VORLAMIX_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    if (type == VORLAMIX_CHANNEL_CALLBACKTYPE_END)
    {
        ++g_End.calls;
        g_End.thread = GetCurrentThreadID();
        g_End.channel = VorlaMix::FromHandle(channel);
        // The handle still answers inside the callback.
        void* userData = reinterpret_cast<void*>(1);
        EXPECT_EQ(g_End.channel->getUserData(&userData), VORLAMIX_OK);
        EXPECT_EQ(g_End.channel->setUserData(nullptr), VORLAMIX_OK);
    }
    return VORLAMIX_OK;
}

// No update is called here, so a count of 1 right after stop shows that stop itself ran the
// callback on the way.
TEST(MixChannel, StopRunsTheEndCallbackBeforeReturning)
{
    PullSystem system;
    LevelSound level(system);
    VorlaMix::Channel* channel = system.Play(level.sound);
    channel->setCallback(&RecordEnd);
    g_End = {};
    ASSERT_EQ(channel->stop(), VORLAMIX_OK);
    EXPECT_EQ(g_End.calls, 1);
    EXPECT_EQ(g_End.channel, channel);
    bool playing = true;
    // Once stop has returned, the handle is spent: a query and a second stop both answer an
    // invalid handle, so callers cannot treat stop as repeatable.
    EXPECT_EQ(channel->isPlaying(&playing), VORLAMIX_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->stop(), VORLAMIX_ERR_INVALID_HANDLE);
}

// The sound has 1000 frames and the render asks for 2048, so the end falls inside the render. From
// then until update the handle stays valid and merely reports that it is not playing; update runs
// the callback and retires the handle.
TEST(MixChannel, NaturalEndIsDeliveredByTheNextUpdateOnItsCaller)
{
    PullSystem system;
    LevelSound level(system, 0.5f, 1000);
    VorlaMix::Channel* channel = system.Play(level.sound);
    channel->setCallback(&RecordEnd);
    g_End = {};
    system.Render(2048);
    EXPECT_EQ(g_End.calls, 0) << "the mixer found the end; only update delivers it";
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), VORLAMIX_OK);
    EXPECT_FALSE(playing);
    // Update runs on a second thread so that the recorded id can tell the caller of update apart
    // from the thread that rendered.
    std::thread updater([&] { system->update(); });
    // The join comes before the read of g_End.thread, so the callback has finished writing the
    // record when it is read.
    const ThreadID updaterId = [&]
    {
        updater.join();
        return g_End.thread;
    }();
    EXPECT_EQ(g_End.calls, 1);
    // Thread ids are opaque under POSIX, hence pthread_equal instead of a plain comparison.
    EXPECT_FALSE(pthread_equal(updaterId, GetCurrentThreadID()));
    EXPECT_EQ(channel->isPlaying(&playing), VORLAMIX_ERR_INVALID_HANDLE);
}

// The first half checks a start on a given clock frame, the second an end. The clock is passed as
// two 32-bit halves, high word first, and counts output frames.
TEST(MixChannel, DspClockDelaysStartAndEndOnTheirFrame)
{
    PullSystem system;
    LevelSound level(system, 0.5f, 96000, VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_NORMAL);
    // Started paused so that the delay is in place before any frame of the sound can be mixed.
    VorlaMix::Channel* starting = system.Play(level.sound, true);
    ASSERT_EQ(starting->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, 0, 48000), VORLAMIX_OK);
    starting->setPaused(false);
    // Both halves begin with values other than the expected ones, so a getDelay that wrote nothing
    // would fail the checks.
    unsigned int hi = 1;
    unsigned int lo = 0;
    starting->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 48000u);
    // On a new system the clock begins at 0, so clock 48000 is index 48000 of this render. The
    // 98304 frames asked for reach well past it.
    const std::vector<float> left = Left(system.Render(96 * 1024));
    // Peak takes a half-open range: frames 0 to 47999 must be silent, and 48000 is the first one
    // heard.
    EXPECT_EQ(Peak(left, 0, 48000), 0.0f);
    EXPECT_FLOAT_EQ(left[48000], 0.5f);
    starting->stop();

    VorlaMix::Channel* ending = system.Play(level.sound);
    unsigned int clockHi = 0;
    unsigned int clockLo = 0;
    // The clock has moved on by the earlier render, so the end must be given relative to its
    // present reading. Frame 4999 of the next render is then the last one heard and 5000 the first
    // silent one.
    system->getDSPClock(&clockHi, &clockLo);
    ASSERT_EQ(ending->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_END, 0, clockLo + 5000), VORLAMIX_OK);
    const std::vector<float> after = Left(system.Render(10 * 1024));
    EXPECT_FLOAT_EQ(after[4999], 0.5f);
    EXPECT_EQ(Peak(after, 5000, after.size()), 0.0f);
}

// A delayed pause differs from a delayed end in what is left behind: the channel stays valid,
// reports itself paused, and holds position 3000, the frame it would play next.
TEST(MixChannel, PauseDelayPausesOnItsFrameAndKeepsThePosition)
{
    PullSystem system;
    LevelSound level(system, 0.5f, 96000);
    VorlaMix::Channel* channel = system.Play(level.sound);
    channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE, 0, 3000);
    const std::vector<float> left = Left(system.Render(4096));
    EXPECT_FLOAT_EQ(left[2999], 0.5f);
    EXPECT_EQ(Peak(left, 3000, 4096), 0.0f);
    bool paused = false;
    channel->getPaused(&paused);
    EXPECT_TRUE(paused);
    unsigned int position = 0;
    channel->getPosition(&position, VORLAMIX_TIMEUNIT_PCM);
    EXPECT_EQ(position, 3000u);
}

// 100 ms are 4800 frames at 48000 Hz, so the channel lasts 1000 + 4800 = 5800 frames. It must
// still be playing after 4096 frames and be over after 4096 + 2048 = 6144.
TEST(MixChannel, EndDelayInMillisecondsHoldsTheChannelAfterTheSound)
{
    PullSystem system;
    LevelSound level(system, 0.5f, 1000);
    VorlaMix::Channel* channel = system.Play(level.sound);
    channel->setDelay(VORLAMIX_DELAYTYPE_END_MS, 0, 100);
    system.Render(4096);
    bool playing = false;
    channel->isPlaying(&playing);
    EXPECT_TRUE(playing) << "1000 frames of sound and 4800 of silence are not over after 4096";
    system.Render(2048);
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST(MixChannel, GroupVolumesMultiplyAndAPausedParentHoldsItsChannels)
{
    PullSystem system;
    LevelSound level(system, 1.0f, 96000);
    VorlaMix::ChannelGroup* outer = nullptr;
    VorlaMix::ChannelGroup* inner = nullptr;
    ASSERT_EQ(system->createChannelGroup("outer", &outer), VORLAMIX_OK);
    ASSERT_EQ(system->createChannelGroup("inner", &inner), VORLAMIX_OK);
    // With inner below outer, a channel in inner is scaled by both groups: 1.0 * 0.5 * 0.5 = 0.25.
    ASSERT_EQ(outer->addGroup(inner), VORLAMIX_OK);
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    VorlaMix::Channel* channel = system.Play(level.sound);
    ASSERT_EQ(channel->setChannelGroup(inner), VORLAMIX_OK);
    std::vector<float> left = Left(system.Render(1024));
    EXPECT_FLOAT_EQ(left[10], 0.25f);
    // The second volume factor multiplies in like the volume.
    inner->setVolumeScale(0.5f);
    left = Left(system.Render(1024));
    EXPECT_FLOAT_EQ(left[10], 0.125f);
    inner->setVolumeScale(1.0f);

    // Pausing the outer group must stop the channel two levels below without losing its place. The
    // position is the same before and after 2048 silent frames, and then moves on by exactly the
    // 1024 frames rendered after the pause is lifted.
    outer->setPaused(true);
    unsigned int before = 0;
    channel->getPosition(&before, VORLAMIX_TIMEUNIT_PCM);
    left = Left(system.Render(2048));
    EXPECT_EQ(Peak(left, 0, left.size()), 0.0f);
    unsigned int after = 0;
    channel->getPosition(&after, VORLAMIX_TIMEUNIT_PCM);
    EXPECT_EQ(after, before);
    outer->setPaused(false);
    left = Left(system.Render(1024));
    // Index 0 is checked on purpose: the first frame after the pause already has the full group
    // gain, with no fade in.
    EXPECT_FLOAT_EQ(left[0], 0.25f);
    channel->getPosition(&after, VORLAMIX_TIMEUNIT_PCM);
    EXPECT_EQ(after, before + 1024);

    outer->setMute(true);
    EXPECT_EQ(Peak(Left(system.Render(1024)), 0, 1024), 0.0f);
}

// Builds master, a, b, c as one line of descent, then takes b out of the middle.
TEST(MixChannel, GroupTreeReparentsAndReleasingHandsChannelsUp)
{
    PullSystem system;
    LevelSound level(system);
    VorlaMix::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    VorlaMix::ChannelGroup* a = nullptr;
    VorlaMix::ChannelGroup* b = nullptr;
    VorlaMix::ChannelGroup* c = nullptr;
    system->createChannelGroup("a", &a);
    system->createChannelGroup("b", &b);
    system->createChannelGroup("c", &c);
    ASSERT_EQ(a->addGroup(b), VORLAMIX_OK);
    ASSERT_EQ(b->addGroup(c), VORLAMIX_OK);
    // a is already an ancestor of c, so accepting it as a child would close a loop in the tree.
    // The master cannot be placed below another group either, and a null group counts as a bad
    // handle, not as a bad parameter.
    EXPECT_EQ(c->addGroup(a), VORLAMIX_ERR_INVALID_PARAM) << "a cycle";
    EXPECT_EQ(a->addGroup(master), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(a->addGroup(nullptr), VORLAMIX_ERR_INVALID_HANDLE);
    int count = 0;
    // The count covers direct children only: a remains under the master, while b and c are reached
    // through it.
    master->getNumGroups(&count);
    EXPECT_EQ(count, 1) << "b and c left the master for their new parents";
    VorlaMix::ChannelGroup* parent = nullptr;
    c->getParentGroup(&parent);
    EXPECT_EQ(parent, b);

    VorlaMix::Channel* channel = system.Play(level.sound);
    channel->setChannelGroup(b);
    // Releasing b hands both its child group c and its channel to b's own parent a, not to the
    // master.
    ASSERT_EQ(b->release(), VORLAMIX_OK);
    c->getParentGroup(&parent);
    EXPECT_EQ(parent, a);
    VorlaMix::ChannelGroup* now = nullptr;
    channel->getChannelGroup(&now);
    EXPECT_EQ(now, a);
    a->getNumChannels(&count);
    EXPECT_EQ(count, 1);
    VorlaMix::Channel* listed = nullptr;
    a->getChannel(0, &listed);
    EXPECT_EQ(listed, channel);
    char name[8];
    a->getName(name, sizeof(name));
    EXPECT_STREQ(name, "a");
    // Unlike b, the master group refuses to be released.
    EXPECT_EQ(master->release(), VORLAMIX_ERR_INVALID_PARAM);
}

// Six channels fit the eight virtual voices but compete for four real ones. A lower number is a
// better priority, so 128 and 200 lose here.
TEST(MixChannel, BestPrioritiesTakeTheRealVoicesAndTheOthersAdvance)
{
    PullSystem system(8, 4);
    // Levels that are powers of two, so the mix tells which channels were heard.
    std::vector<std::unique_ptr<LevelSound>> levels;
    std::vector<VorlaMix::Channel*> channels;
    const int priorities[] = {50, 10, 200, 30, 128, 5};
    for (int i = 0; i < 6; ++i)
    {
        // Held by pointer so that growth of the vector does not move a LevelSound, whose file was
        // handed to Create by reference.
        levels.push_back(std::make_unique<LevelSound>(system, float(1 << i) / 64.0f, 96000));
        VorlaMix::Channel* channel = system.Play(levels.back()->sound);
        ASSERT_EQ(channel->setPriority(priorities[i]), VORLAMIX_OK);
        channels.push_back(channel);
    }
    // The heard levels add up to 43/64. Even all six together would give 63/64, which stays below
    // full scale, so no sum is clipped and each set of channels has its own total.
    const std::vector<float> left = Left(system.Render(2048));
    // Heard: priorities 5, 10, 30, 50 (channels 5, 1, 3, 0).
    EXPECT_FLOAT_EQ(left[100], float(1 + 2 + 8 + 32) / 64.0f);
    // The two unheard channels must advance as well, so that they would be at the right place if
    // they were given a real voice later.
    for (VorlaMix::Channel* channel : channels)
    {
        unsigned int position = 0;
        channel->getPosition(&position, VORLAMIX_TIMEUNIT_PCM);
        EXPECT_EQ(position, 2048u);
    }
    EXPECT_EQ(channels[0]->setPriority(257), VORLAMIX_ERR_INVALID_PARAM);
}

// Three virtual voices and two real ones: the third sound is still accepted, so it is the virtual
// count that limits playing. The refused fourth request leaves the three others running.
TEST(MixChannel, EveryVirtualVoiceBusyAnswersNoChannel)
{
    PullSystem system(3, 2);
    LevelSound level(system);
    for (int i = 0; i < 3; ++i)
    {
        system.Play(level.sound);
    }
    VorlaMix::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(VORLAMIX_CHANNEL_FREE, level.sound, false, &channel), VORLAMIX_ERR_CHANNEL_ALLOC);
    int playing = 0;
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 3);
}

TEST(MixChannel, PositionFrequencyPanAndLoopShapeTheMix)
{
    PullSystem system;
    // A ramp: every frame's value tells its position.
    std::vector<float> ramp(4800);
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        // Dividing by a power of two keeps each value exact in float, and the largest, 4799/8192,
        // stays below full scale.
        ramp[i] = float(i) / 8192.0f;
    }
    // Decoded, compressed and streamed sounds must seek, resample and loop alike, so the same
    // expectations run for all three.
    for (VORLAMIX_MODE mode : {VORLAMIX_CREATESAMPLE, VORLAMIX_CREATECOMPRESSEDSAMPLE, VORLAMIX_CREATESTREAM})
    {
        SCOPED_TRACE(mode);
        MemoryFile file;
        file.bytes = WavBytes(ramp, 1, 48000, 32, true);
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, mode | VORLAMIX_LOOP_NORMAL, &sound), VORLAMIX_OK);
        VorlaMix::Channel* channel = system.Play(sound, true);
        // Seeking while paused makes output frame 0 show source frame 1000. Position 4800 is one
        // past the last frame and is refused.
        ASSERT_EQ(channel->setPosition(1000, VORLAMIX_TIMEUNIT_PCM), VORLAMIX_OK);
        EXPECT_EQ(channel->setPosition(4800, VORLAMIX_TIMEUNIT_PCM), VORLAMIX_ERR_INVALID_PARAM);
        // 96000 Hz on a 48000 Hz output takes two source frames for each output frame, so output
        // frame 10 shows 1000 + 20 = 1020. Full right pan silences the left side and leaves the
        // right at its full level.
        channel->setFrequency(96000.0f);
        channel->setPan(1.0f);
        channel->setPaused(false);
        const std::vector<float> out = system.Render(4096);
        EXPECT_EQ(Peak(Left(out), 0, 4096), 0.0f);
        const std::vector<float> right = Right(out);
        EXPECT_NEAR(right[0], 1000.0f / 8192.0f, 1e-6f);
        EXPECT_NEAR(right[10], 1020.0f / 8192.0f, 1e-6f);
        // Twice the rate: 4096 frames played 8192 of the sound, which looped once.
        unsigned int position = 0;
        ASSERT_EQ(channel->getPosition(&position, VORLAMIX_TIMEUNIT_PCM), VORLAMIX_OK);
        // 1000 + 8192 = 9192, less one pass of 4800, gives 4392. In milliseconds that is 91.5, cut
        // to 91.
        EXPECT_EQ(position, (1000u + 8192u) % 4800u);
        unsigned int ms = 0;
        channel->getPosition(&ms, VORLAMIX_TIMEUNIT_MS);
        EXPECT_EQ(ms, position * 1000 / 48000);
        // Loop mode can be changed during play. From position 4392 only 408 source frames remain,
        // or 204 output frames at this rate, so the next render runs past the end.
        EXPECT_EQ(channel->setMode(VORLAMIX_LOOP_OFF), VORLAMIX_OK);
        system.Render(4096);
        bool playing = true;
        channel->isPlaying(&playing);
        EXPECT_FALSE(playing);
        system->update();
        sound->release();
    }
}

TEST(MixChannel, BadArgumentsAreRefused)
{
    PullSystem system;
    LevelSound level(system);
    VorlaMix::Channel* channel = system.Play(level.sound);
    EXPECT_EQ(channel->setVolume(std::nanf("")), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->setDelay(VORLAMIX_DELAYTYPE(4), 0, 0), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->setPosition(0, VORLAMIX_TIMEUNIT_RAWBYTES), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->setMode(VORLAMIX_LOOP_OFF | VORLAMIX_LOOP_NORMAL), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->getVolume(nullptr), VORLAMIX_ERR_INVALID_PARAM);
    // A finite volume that is too large is clamped to 1000 and accepted, unlike the NaN above,
    // which is refused.
    channel->setVolume(5000.0f);
    float volume = 0;
    channel->getVolume(&volume);
    EXPECT_EQ(volume, 1000.0f);
}
} // namespace
