/*
 * Builds small graphs of effect units on the master group, plays known signals through them, and
 * checks both the wiring and the resulting samples. Fixture holds a pulled system and its master
 * group; its Play method opens a sound, renders it through whatever units are attached at that
 * moment, and returns the left side. Signals run from a unit's inputs towards its output, and
 * addDSP places a new unit at the head, nearest the system output. Custom units report through
 * file-level counters, which tests reset before use. The last test leaves Fixture aside, because
 * it needs a mixer that runs on a thread of its own.
 */
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Audio/tests/MixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace MixTest;

namespace
{
// The array is zeroed, so a failed getInfo is recorded as a test failure and the helper still
// returns a terminated, empty string.
std::string UnitName(VorlaMix::DSP* dsp)
{
    char name[33] = {};
    EXPECT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), VORLAMIX_OK);
    return name;
}

// Returns null when the query fails, after recording the failure, so a caller must check the
// result before using it further.
VorlaMix::DSP* Input(VorlaMix::DSP* dsp, int index)
{
    VorlaMix::DSP* input = nullptr;
    EXPECT_EQ(dsp->getInput(index, &input, nullptr), VORLAMIX_OK);
    return input;
}

// Works on the half-open range from begin to end, which must not be empty because the sum is
// divided by its length. Summing in double keeps rounding small over thousands of samples.
double Rms(const std::vector<float>& samples, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        sum += double(samples[i]) * samples[i];
    }
    return std::sqrt(sum / double(end - begin));
}

struct Fixture
{
    PullSystem system;
    VorlaMix::ChannelGroup* master = nullptr;

    Fixture() { system->getMasterChannelGroup(&master); }

    // The new unit is not part of any chain yet; it has no effect on the mix until the caller adds
    // it to a group.
    VorlaMix::DSP* Unit(VORLAMIX_DSP_TYPE type)
    {
        VorlaMix::DSP* dsp = nullptr;
        EXPECT_EQ(system->createDSPByType(type, &dsp), VORLAMIX_OK);
        return dsp;
    }

    // The left channel of a sound (frames at the output rate) played through the master.
    std::vector<float> Play(const std::vector<float>& frames, uint32_t renderFrames, int room = 0)
    {
        MemoryFile file;
        file.bytes = WavBytes(frames, 1, 48000, 32, true);
        VorlaMix::Sound* sound = nullptr;
        EXPECT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE | VORLAMIX_LOOP_OFF, &sound), VORLAMIX_OK);
        // Starts paused so that the reverb send is set before the first frame is mixed.
        VorlaMix::Channel* channel = system.Play(sound, true);
        VORLAMIX_REVERB_CHANNELPROPERTIES send{0, room, 0, 0};
        EXPECT_EQ(channel->setReverbProperties(&send), VORLAMIX_OK);
        channel->setPaused(false);
        std::vector<float> left = Left(system.Render(renderFrames));
        // Update comes first, so the end of a sound that ran out during the render is delivered
        // before the sound is released.
        system->update();
        sound->release();
        return left;
    }
};

TEST(MixDsp, MasterChainHasTheShapeTheEngineWalksAndAddDspStacksUnits)
{
    Fixture f;
    // The engine's start-up puts its pass-through unit on the master first, then walks from it.
    VorlaMix::DSP* pass = f.Unit(VORLAMIX_DSP_TYPE_MIXER);
    ASSERT_EQ(f.master->addDSP(pass, nullptr), VORLAMIX_OK);
    VorlaMix::DSP* head = nullptr;
    ASSERT_EQ(f.master->getDSPHead(&head), VORLAMIX_OK);
    EXPECT_EQ(head, pass);
    VorlaMix::DSP* output = nullptr;
    // The unit above the head is the system's own output unit. Its pointer is kept to check later
    // that whichever unit is the head feeds it.
    ASSERT_EQ(head->getOutput(0, &output, nullptr), VORLAMIX_OK);
    EXPECT_EQ(UnitName(output), "VorlaMix Output");
    VorlaMix::DSP* first = Input(head, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(Input(first, 0), nullptr) << "the first unit has an input 0: the target";

    VorlaMix::DSP* a = f.Unit(VORLAMIX_DSP_TYPE_DISTORTION);
    VorlaMix::DSP* b = f.Unit(VORLAMIX_DSP_TYPE_ECHO);
    // Adding a and then b gives the order output, b, a, pass. The latest unit added is the head
    // and processes the signal last.
    ASSERT_EQ(f.master->addDSP(a, nullptr), VORLAMIX_OK);
    ASSERT_EQ(f.master->addDSP(b, nullptr), VORLAMIX_OK);
    f.master->getDSPHead(&head);
    EXPECT_EQ(head, b);
    EXPECT_EQ(Input(b, 0), a);
    VorlaMix::DSP* above = nullptr;
    b->getOutput(0, &above, nullptr);
    EXPECT_EQ(above, output);
    EXPECT_EQ(Input(a, 0), pass);
    // Removing the head joins a directly to the output and leaves b with no inputs. The unit
    // itself lives on, which is why b can still be queried and is released only at the end.
    ASSERT_EQ(b->remove(), VORLAMIX_OK);
    f.master->getDSPHead(&head);
    EXPECT_EQ(head, a);
    a->getOutput(0, &above, nullptr);
    EXPECT_EQ(above, output) << "the neighbours were joined";
    int inputs = 0;
    b->getNumInputs(&inputs);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(UnitName(a), "VorlaMix Distortion");
    a->release();
    b->release();
}

// Compares the level of a tone in the passed band with one in the stopped band, a decade to either
// side of the 1000 Hz cutoff. Below -20 dB means that the stopped tone keeps less than a tenth of
// the amplitude of the passed one.
TEST(MixDsp, FiltersPassTheirBandAndBypassGivesTheInputBack)
{
    struct Case
    {
        VORLAMIX_DSP_TYPE type;
        double passed;
        double stopped;
    };

    for (const Case& c :
         {Case{VORLAMIX_DSP_TYPE_LOWPASS, 100.0, 10000.0}, Case{VORLAMIX_DSP_TYPE_HIGHPASS, 10000.0, 100.0}})
    {
        SCOPED_TRACE(c.type);
        Fixture f;
        VorlaMix::DSP* filter = f.Unit(c.type);
        ASSERT_EQ(filter->setParameter(0, 1000.0f), VORLAMIX_OK);
        ASSERT_EQ(filter->setParameter(1, 1.0f), VORLAMIX_OK);
        ASSERT_EQ(f.master->addDSP(filter, nullptr), VORLAMIX_OK);
        // Half a second is 24000 frames, more than the 20480 rendered, so the tone sounds through
        // the whole render and its end does not disturb the measurement.
        const std::vector<float> passed = f.Play(Tone(c.passed, 48000, 0.5), 20 * 1024);
        const std::vector<float> stopped = f.Play(Tone(c.stopped, 48000, 0.5), 20 * 1024);
        // Skipping the first 4800 frames leaves out the settling of the filter. The 14400 frames
        // measured hold 30 whole periods of the 100 Hz tone, so its RMS does not depend on phase.
        const double ratio = Rms(stopped, 4800, 19200) / Rms(passed, 4800, 19200);
        EXPECT_LT(20.0 * std::log10(ratio), -20.0);
        float cutoff = 0;
        char text[16];
        filter->getParameter(0, &cutoff, text, sizeof(text));
        EXPECT_EQ(cutoff, 1000.0f);
        EXPECT_STREQ(text, "1000.00");

        // Bypass must hand the input through bit for bit, hence the exact comparison of floats.
        // The tone chosen is the one the filter would otherwise suppress, so a bypass without
        // effect could not go unnoticed.
        ASSERT_EQ(filter->setBypass(true), VORLAMIX_OK);
        const std::vector<float> tone = Tone(c.stopped, 48000, 0.1);
        const std::vector<float> bypassed = f.Play(tone, 5 * 1024);
        for (size_t i = 0; i < tone.size(); ++i)
        {
            ASSERT_EQ(bypassed[i], tone[i]) << "frame " << i;
        }
    }
}

// 100 ms are 4800 frames. With a decay of 0.5 the impulse of 0.8 comes back as 0.4 at frame 4800
// and as 0.2 at frame 9600, and nothing may sound between the impulse and its first repeat.
TEST(MixDsp, EchoRepeatsAnImpulseAfterItsDelayAtTheDecay)
{
    Fixture f;
    VorlaMix::DSP* echo = f.Unit(VORLAMIX_DSP_TYPE_ECHO);
    echo->setParameter(VORLAMIX_DSP_ECHO_DELAY, 100.0f);
    echo->setParameter(VORLAMIX_DSP_ECHO_DECAYRATIO, 0.5f);
    echo->setParameter(VORLAMIX_DSP_ECHO_DRYMIX, 1.0f);
    echo->setParameter(VORLAMIX_DSP_ECHO_WETMIX, 1.0f);
    f.master->addDSP(echo, nullptr);
    std::vector<float> impulse(100, 0.0f);
    impulse[0] = 0.8f;
    // The sound lasts only 100 frames, so the repeats appear only if the unit keeps being run
    // after its source has ended. 12288 frames are enough to reach the second one.
    const std::vector<float> out = f.Play(impulse, 12 * 1024);
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    EXPECT_EQ(Peak(out, 1, 4800), 0.0f);
    EXPECT_FLOAT_EQ(out[4800], 0.4f);
    EXPECT_FLOAT_EQ(out[9600], 0.2f);
}

TEST(MixDsp, DistortionAndChorusShapeTheirInput)
{
    Fixture f;
    VorlaMix::DSP* distortion = f.Unit(VORLAMIX_DSP_TYPE_DISTORTION);
    distortion->setParameter(VORLAMIX_DSP_DISTORTION_LEVEL, 0.9f);
    f.master->addDSP(distortion, nullptr);
    const std::vector<float> clipped = f.Play(Level(0.2f, 2000), 1024);
    EXPECT_GT(clipped[100], 0.6f) << "driven towards full scale";
    EXPECT_LT(clipped[100], 1.0f);
    // Taken out of the chain so that the chorus receives the plain impulse and not a distorted
    // one.
    distortion->remove();

    VorlaMix::DSP* chorus = f.Unit(VORLAMIX_DSP_TYPE_CHORUS);
    f.master->addDSP(chorus, nullptr);
    std::vector<float> impulse(100, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = f.Play(impulse, 8192);
    EXPECT_FLOAT_EQ(out[0], 0.5f) << "dry mix 0.5";
    // The taps sweep around 40 ms (1920 frames) with a depth of 3 %.
    EXPECT_GT(Peak(out, 1800, 2050), 0.1f);
}

// The length is in frames and the samples are interleaved, so the loop covers length times
// channels. The output is filled by the input's channel count, which relies on both counts being
// equal. Fed with silence the unit gives a constant 0.5, which is how it serves as a generator
// further down.
VORLAMIX_RESULT AddHalf(VORLAMIX_DSP_STATE*, float* in, float* out, unsigned int length, int inchannels, int)
{
    for (unsigned int i = 0; i < length * unsigned(inchannels); ++i)
    {
        out[i] = in[i] + 0.5f;
    }
    return VORLAMIX_OK;
}

int g_Created = 0;
int g_Released = 0;

// Stores a known address in plugindata, which CountRelease looks for, so the pair shows that the
// state set up at creation is still there at release.
VORLAMIX_RESULT CountCreate(VORLAMIX_DSP_STATE* state)
{
    ++g_Created;
    state->plugindata = &g_Created;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT CountRelease(VORLAMIX_DSP_STATE* state)
{
    EXPECT_EQ(state->plugindata, &g_Created);
    ++g_Released;
    return VORLAMIX_OK;
}

// Pins the binary layout of the description for callers that fill it by offset: name at 0, create
// at 40, release at 48, read at 64, user data at 128, within 136 bytes. The offsets assume 8-byte
// pointers. Moving or resizing a field in the struct would break this test even though code that
// uses member names still compiled.
TEST(MixDsp, DescriptionFilledByByteOffsetsGivesNameAndCallbacks)
{
    Fixture f;
    unsigned char raw[136] = {};
    // Copies nine letters without a terminator; the zeroed array supplies it. The zeros also leave
    // the callbacks that are not set here null.
    std::memcpy(raw, "Byte Unit", 9);
    VORLAMIX_DSP_CREATECALLBACK create = &CountCreate;
    VORLAMIX_DSP_RELEASECALLBACK release = &CountRelease;
    VORLAMIX_DSP_READCALLBACK read = &AddHalf;
    std::memcpy(raw + 40, &create, sizeof(create));
    std::memcpy(raw + 48, &release, sizeof(release));
    std::memcpy(raw + 64, &read, sizeof(read));
    int marker = 0;
    void* userData = &marker;
    std::memcpy(raw + 128, &userData, sizeof(userData));
    VORLAMIX_DSP_DESCRIPTION description;
    std::memcpy(&description, raw, sizeof(raw));
    g_Created = 0;
    g_Released = 0;
    VorlaMix::DSP* dsp = nullptr;
    ASSERT_EQ(f.system->createDSP(&description, &dsp), VORLAMIX_OK);
    // The create callback has already run by the time createDSP returns.
    EXPECT_EQ(g_Created, 1);
    EXPECT_EQ(UnitName(dsp), "Byte Unit");
    void* stored = nullptr;
    dsp->getUserData(&stored);
    EXPECT_EQ(stored, &marker);
    f.master->addDSP(dsp, nullptr);
    const std::vector<float> out = f.Play(Level(0.25f, 2000), 1024);
    EXPECT_FLOAT_EQ(out[10], 0.75f);
    // Released while still attached: release has to unhook the unit from the chain as well as run
    // its release callback once. The second Play shows the level unchanged at 0.25, where the unit
    // had made it 0.75.
    ASSERT_EQ(dsp->release(), VORLAMIX_OK);
    EXPECT_EQ(g_Released, 1);
    const std::vector<float> after = f.Play(Level(0.25f, 2000), 1024);
    EXPECT_FLOAT_EQ(after[10], 0.25f) << "released: out of the chain";
}

// A unit played on a channel has no source below it, so AddHalf adds 0.5 to silence and the
// channel volume halves that to 0.25.
TEST(MixDsp, PlayDspMakesTheUnitAChannelsGenerator)
{
    Fixture f;
    VORLAMIX_DSP_DESCRIPTION description{};
    std::strcpy(description.name, "Generator");
    description.read = &AddHalf;
    VorlaMix::DSP* dsp = nullptr;
    ASSERT_EQ(f.system->createDSP(&description, &dsp), VORLAMIX_OK);
    VorlaMix::Channel* channel = nullptr;
    ASSERT_EQ(f.system->playDSP(VORLAMIX_CHANNEL_FREE, dsp, true, &channel), VORLAMIX_OK);
    EXPECT_EQ(channel->setMode(0x52), VORLAMIX_OK);
    bool paused = false;
    channel->getPaused(&paused);
    EXPECT_TRUE(paused);
    // Pan level and volume are set while the channel is still paused, so they already apply to the
    // first frame.
    channel->set3DPanLevel(0.0f);
    channel->setVolume(0.5f);
    channel->setPaused(false);
    const std::vector<float> out = Left(f.system.Render(1024));
    EXPECT_FLOAT_EQ(out[10], 0.25f);
    channel->stop();
    dsp->release();
}

TEST(MixDsp, BadArgumentsAreRefusedAndChangeNothing)
{
    Fixture f;
    VorlaMix::DSP* lowpass = f.Unit(VORLAMIX_DSP_TYPE_LOWPASS);
    VorlaMix::DSP* a = f.Unit(VORLAMIX_DSP_TYPE_MIXER);
    VorlaMix::DSP* b = f.Unit(VORLAMIX_DSP_TYPE_MIXER);
    // b becomes an input of a first, so that the later attempt to make a an input of b would close
    // a loop.
    ASSERT_EQ(a->addInput(b, nullptr), VORLAMIX_OK);
    VorlaMix::DSP* none = nullptr;

    struct Case
    {
        const char* what;
        VORLAMIX_RESULT result;
        VORLAMIX_RESULT expected;
    };

    // The calls run while this array is being filled, in the order written. The state checks after
    // the loop therefore see the effect of all of them together.
    const Case cases[] = {
        {"type 999", f.system->createDSPByType(VORLAMIX_DSP_TYPE(999), &none), VORLAMIX_ERR_INVALID_PARAM},
        {"parameter index 14 on the low pass", lowpass->setParameter(14, 100.0f), VORLAMIX_ERR_INVALID_PARAM},
        {"cutoff 5 Hz", lowpass->setParameter(VORLAMIX_DSP_LOWPASS_CUTOFF, 5.0f), VORLAMIX_ERR_INVALID_PARAM},
        {"resonance 11", lowpass->setParameter(VORLAMIX_DSP_LOWPASS_RESONANCE, 11.0f), VORLAMIX_ERR_INVALID_PARAM},
        {"a cycle of two units", b->addInput(a, nullptr), VORLAMIX_ERR_INVALID_PARAM},
        {"a unit as its own input", a->addInput(a, nullptr), VORLAMIX_ERR_INVALID_PARAM},
        {"a null unit", a->addInput(nullptr, nullptr), VORLAMIX_ERR_INVALID_HANDLE},
        {"a null unit to a group", f.master->addDSP(nullptr, nullptr), VORLAMIX_ERR_INVALID_HANDLE},
        {"a null unit to play", f.system->playDSP(VORLAMIX_CHANNEL_FREE, nullptr, false, nullptr),
         VORLAMIX_ERR_INVALID_HANDLE},
        {"a null description", f.system->createDSP(nullptr, &none), VORLAMIX_ERR_INVALID_PARAM},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    EXPECT_EQ(none, nullptr);
    float cutoff = 0;
    lowpass->getParameter(VORLAMIX_DSP_LOWPASS_CUTOFF, &cutoff, nullptr, 0);
    EXPECT_EQ(cutoff, 5000.0f) << "the default stays";
    // The refused connections left no half-made links: b still has no input, and a has just the
    // one made at the start.
    int inputs = 0;
    b->getNumInputs(&inputs);
    EXPECT_EQ(inputs, 0);
    a->getNumInputs(&inputs);
    EXPECT_EQ(inputs, 1);
    VorlaMix::DSPConnection* connection = nullptr;
    a->getInput(0, nullptr, &connection);
    EXPECT_EQ(connection->setMix(0.5f), VORLAMIX_OK);
    float mix = 0;
    connection->getMix(&mix);
    EXPECT_EQ(mix, 0.5f);
    for (VorlaMix::DSP* dsp : {lowpass, a, b})
    {
        dsp->release();
    }
}

// Atomic because the mixer thread counts while the test thread polls.
std::atomic<int> g_Reads{0};

VORLAMIX_RESULT CountReads(VORLAMIX_DSP_STATE*, float*, float*, unsigned int, int, int)
{
    ++g_Reads;
    return VORLAMIX_OK;
}

// A caller may free what a callback uses as soon as release returns, so release must not return
// while the mixer can still enter that callback. Twenty rounds give the two threads many chances
// to meet at different points of a block.
TEST(MixDsp, ReleasingAUnitTheMixerRunsWaitsForItsBlock)
{
    VorlaMix::System* system = nullptr;
    ASSERT_EQ(VorlaMix::GetKit()->System_Create(&system), VORLAMIX_OK);
    // This output mixes on its own thread; with a system that mixes only on request there would be
    // no concurrent block to wait for. Output type and block size are set ahead of init.
    system->setOutput(VORLAMIX_OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(256, 4);
    ASSERT_EQ(system->init(8, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_OK);
    VorlaMix::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // Reads just the low word of the clock, which is ample for a run this short.
    auto clock = [&]
    {
        unsigned int hi = 0;
        unsigned int lo = 0;
        system->getDSPClock(&hi, &lo);
        return lo;
    };
    for (int round = 0; round < 20; ++round)
    {
        VORLAMIX_DSP_DESCRIPTION description{};
        description.read = &CountReads;
        VorlaMix::DSP* dsp = nullptr;
        ASSERT_EQ(system->createDSP(&description, &dsp), VORLAMIX_OK);
        g_Reads = 0;
        master->addDSP(dsp, nullptr);
        // Without this wait the release could come before the mixer had ever run the unit, and the
        // test would prove nothing.
        ASSERT_TRUE(WaitUntil([&] { return g_Reads.load() > 0; }));
        ASSERT_EQ(dsp->release(), VORLAMIX_OK);
        const int after = g_Reads.load();
        const unsigned int now = clock();
        // Three more blocks of 256 frames on the clock show that the mixer kept going, so an
        // unchanged count means the unit is gone and not that mixing stalled.
        ASSERT_TRUE(WaitUntil([&] { return clock() >= now + 3 * 256; }));
        EXPECT_EQ(g_Reads.load(), after) << "a callback ran after release";
    }
    system->release();
}
} // namespace
