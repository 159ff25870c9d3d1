/*
 * Checks the ways mixed sound leaves the system: through SDL, through an output that makes no
 * sound, and into a WAV file. The first two mix on a thread of their own, so their tests poll with
 * WaitUntil, while the file test pulls its frames and can compare them exactly.
 */
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Audio/tests/MixTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace MixTest;

namespace
{
TEST(MixOutput, SdlOutputOnTheDummyDriverTakesBlocksFromTheRing)
{
    VorlaMix::System* system = nullptr;
    ASSERT_EQ(VorlaMix::GetKit()->System_Create(&system), VORLAMIX_OK);
    // The output type is chosen first, since the driver query and the speaker modes accepted below
    // depend on it.
    ASSERT_EQ(system->setOutput(VORLAMIX_OUTPUTTYPE_SDL), VORLAMIX_OK);
    // No audio driver of that name: SDL's audio cannot start.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Starts at -1 so that the 0 expected next must have been written by the call, which reports
    // success even with no drivers.
    int drivers = -1;
    EXPECT_EQ(system->getNumDrivers(&drivers), VORLAMIX_OK);
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(system->setSpeakerMode(VORLAMIX_SPEAKERMODE_SURROUND), VORLAMIX_ERR_INVALID_PARAM)
        << "SDL carries no five-channel layout";

    // The second query has to notice the changed variable, so the earlier failure to start must
    // not be remembered.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    system->getNumDrivers(&drivers);
    ASSERT_GE(drivers, 1);
    ASSERT_EQ(system->init(16, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_OK);
    // A block has to be mixed before SDL can take it, so two blocks taken imply that the clock has
    // reached at least 2048.
    EXPECT_TRUE(WaitUntil([&] { return VorlaMix::Seam::OutputBlocksTaken(system) >= 2; }));
    unsigned int hi = 0;
    unsigned int lo = 0;
    system->getDSPClock(&hi, &lo);
    EXPECT_GE(lo, 2048u) << "the mixer thread mixed what SDL took";
    EXPECT_EQ(system->release(), VORLAMIX_OK);
    unsetenv("SDL_AUDIODRIVER");
}

TEST(MixOutput, NoSoundOutputMixesOnItsOwnThread)
{
    VorlaMix::System* system = nullptr;
    ASSERT_EQ(VorlaMix::GetKit()->System_Create(&system), VORLAMIX_OK);
    ASSERT_EQ(system->setOutput(VORLAMIX_OUTPUTTYPE_NOSOUND), VORLAMIX_OK);
    ASSERT_EQ(system->init(16, VORLAMIX_INIT_NORMAL, nullptr), VORLAMIX_OK);
    float frame[2];
    EXPECT_EQ(VorlaMix::PullRender(system, frame, 1), VORLAMIX_ERR_INVALID_PARAM) << "only the pull output pulls";
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            unsigned int hi = 0;
            unsigned int lo = 0;
            system->getDSPClock(&hi, &lo);
            return lo >= 2048;
        }));
    EXPECT_EQ(system->release(), VORLAMIX_OK);
}

TEST(MixOutput, WavSinkReadsBackWithTheRenderedSamples)
{
    // The process id keeps test runs going on at the same time from writing the same file.
    const std::string path = testing::TempDir() + "vorlamix-sink-" + std::to_string(getpid()) + ".wav";
    std::vector<float> rendered;
    {
        PullSystem system;
        MemoryFile file;
        // A 44100 Hz source has to be resampled, and the pan makes the two sides differ, so
        // swapped or altered samples would show in the comparison.
        file.bytes = WavBytes(Tone(880.0, 44100, 0.1), 2, 44100);
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE, &sound), VORLAMIX_OK);
        system.Play(sound)->setPan(0.5f);
        ASSERT_EQ(VorlaMix::SetWavSink(system.Get(), path.c_str()), VORLAMIX_OK);
        rendered = system.Render(6 * 1024);
        // Detaches the sink before the file is opened again below.
        VorlaMix::SetWavSink(system.Get(), nullptr);
    }
    PullSystem reader;
    VorlaMix::Sound* sound = nullptr;
    // Through the default file access and the kit's own RIFF reader.
    ASSERT_EQ(reader->createSound(path.c_str(), VORLAMIX_CREATESAMPLE, nullptr, &sound), VORLAMIX_OK);
    unsigned int frames = 0;
    sound->getLength(&frames, VORLAMIX_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 6u * 1024);
    reader.Play(sound);
    // Exact equality of the vectors means that the sink stored the mix without loss and that
    // playing it back at default settings changes nothing.
    EXPECT_EQ(reader.Render(6 * 1024), rendered);
    sound->release();
    std::remove(path.c_str());

    VorlaMix::Sound* missing = nullptr;
    EXPECT_EQ(reader->createSound("/no/such/file.wav", VORLAMIX_CREATESAMPLE, nullptr, &missing),
              VORLAMIX_ERR_FILE_NOTFOUND);
}
} // namespace
