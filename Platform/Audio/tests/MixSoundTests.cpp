/*
 * Feeds generated files, banks and callback-driven sounds to the loader and checks what it reports
 * and what is then heard. Many tests repeat their checks for decoded samples, compressed samples
 * and streams, because the three must give the same result by different routes. Files live in
 * memory as MemoryFile objects, which can also answer "not ready" on chosen reads to imitate slow
 * storage. Callback-driven sounds share the global g_User, whose fields are reset for each mode.
 * Rendering is pulled by the test, but loading may run on another thread, so the values both sides
 * touch are atomic.
 */
#include "Platform/Audio/SoundBank.h"
#include "Platform/Audio/VorlaMixEncoder.h"
#include "Platform/Audio/tests/MixTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace MixTest;

namespace
{
// The pitch and length of a 1 kHz tone of one second at 44100 Hz, rendered at 48000 Hz.
void ExpectToneKept(const std::vector<float>& left, size_t expectedEnd, size_t endTolerance)
{
    // The end of the sound catches a wrong length, and the crossings below catch a wrong pitch; a
    // decoder could get one right and the other wrong.
    const size_t end = SoundingEnd(left, 0.05f);
    EXPECT_NEAR(double(end), double(expectedEnd), double(endTolerance));
    // Away from the edges the tone crosses zero 1000 times a second (48000 frames).
    const int crossings = RisingZeroCrossings(left, 4800, 4800 + 38400);
    // 38400 frames are 0.8 s, so 1000 Hz gives 800 crossings. Played without resampling from 44100
    // Hz the tone would rise to about 1088 Hz and give about 871, far outside the tolerance of 8.
    EXPECT_NEAR(crossings, 800, 8);
}

TEST(MixSound, TonesKeepPitchAndLengthThroughEveryDecoder)
{
    const std::vector<float> tone = Tone(1000.0, 44100, 1.0);
    MemoryFile wav;
    wav.bytes = WavBytes(tone, 1, 44100);
    MemoryFile ogg;
    ogg.bytes = VorlaMix::EncodeOggVorbis(tone, 1, 44100);
    ASSERT_FALSE(ogg.bytes.empty());
    EXPECT_EQ(VorlaMix::EncodeOggVorbis(tone, 1, 44100), ogg.bytes) << "the helper's bytes differ for one input";
    MemoryFile mp3;
    mp3.bytes = Mp3Bytes(tone, 44100);

    // The tolerance is in source frames at 44100 Hz; the checks below convert it to milliseconds
    // and to output frames.
    struct Case
    {
        const char* what;
        MemoryFile* file;
        VORLAMIX_SOUND_TYPE type;
        size_t endTolerance;
    };

    // An MP3 may keep up to a frame of the encoder's delay and padding.
    const Case cases[] = {
        {"wav", &wav, VORLAMIX_SOUND_TYPE_WAV, 2},
        {"ogg", &ogg, VORLAMIX_SOUND_TYPE_OGGVORBIS, 2},
        {"mp3", &mp3, VORLAMIX_SOUND_TYPE_MPEG, 1300},
    };
    for (const Case& c : cases)
    {
        for (VORLAMIX_MODE mode : {VORLAMIX_CREATESAMPLE, VORLAMIX_CREATECOMPRESSEDSAMPLE, VORLAMIX_CREATESTREAM})
        {
            SCOPED_TRACE(testing::Message() << c.what << " mode " << std::hex << mode);
            PullSystem system;
            VorlaMix::Sound* sound = nullptr;
            ASSERT_EQ(system.Create(*c.file, mode | VORLAMIX_LOOP_OFF, &sound), VORLAMIX_OK);
            VORLAMIX_SOUND_TYPE type = VORLAMIX_SOUND_TYPE_UNKNOWN;
            int channels = 0;
            ASSERT_EQ(sound->getFormat(&type, nullptr, &channels, nullptr), VORLAMIX_OK);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(channels, 1);
            unsigned int ms = 0;
            ASSERT_EQ(sound->getLength(&ms, VORLAMIX_TIMEUNIT_MS), VORLAMIX_OK);
            // For the MP3, 1300 frames are about 29.5 ms, and the extra 1 covers rounding to whole
            // milliseconds.
            EXPECT_NEAR(double(ms), 1000.0, c.endTolerance * 1000.0 / 44100 + 1);
            float frequency = 0;
            ASSERT_EQ(sound->getDefaults(&frequency, nullptr, nullptr, nullptr), VORLAMIX_OK);
            EXPECT_EQ(frequency, 44100.0f);
            system.Play(sound);
            // 61440 frames leave room after the expected end at 48000, so a sound that ran too
            // long would be noticed. The MP3 tolerance becomes 1300 * 48000 / 44100 = 1414 output
            // frames, plus 2.
            ExpectToneKept(Left(system.Render(60 * 1024)), 48000, c.endTolerance * 48000 / 44100 + 2);
            sound->release();
        }
    }
}

TEST(MixSound, WavSampleFormatsDecodeToTheirValues)
{
    // Six samples make three stereo frames, so out[i] can be compared with the stored value
    // directly. They include negative full scale and zero, where sign and offset mistakes show up.
    const std::vector<float> frames = {0.5f, -0.25f, 0.75f, -1.0f, 0.0f, 0.125f};

    struct Case
    {
        int bits;
        bool isFloat;
        float tolerance;
    };

    // The tolerances follow the step size of the format: 8 bits resolve 1/128, so 1/64 is two
    // steps, while float samples must come back exactly.
    const Case cases[] = {
        {8, false, 1.0f / 64}, {16, false, 1e-4f}, {24, false, 1e-6f}, {32, false, 1e-6f}, {32, true, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits << (c.isFloat ? " float" : " pcm"));
        PullSystem system;
        MemoryFile file;
        // Stereo at the output rate: frames reach the mix unresampled, left and right as stored.
        file.bytes = WavBytes(frames, 2, 48000, c.bits, c.isFloat);
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE, &sound, VORLAMIX_SOUND_TYPE_WAV), VORLAMIX_OK);
        system.Play(sound);
        const std::vector<float> out = system.Render(1024);
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_NEAR(out[i], frames[i], c.tolerance) << "sample " << i;
        }
    }
}

TEST(MixSound, BankAnswersItsSubSoundsAndPlaysTheChosenOne)
{
    std::vector<VorlaMix::BankSubSound> subs;
    // Three different levels, so that playing the wrong sub-sound would be heard as a wrong value.
    for (float level : {0.1f, 0.2f, 0.3f})
    {
        subs.push_back(VorlaMix::MakePcm16SubSound(Level(level, 4800), 1, 48000));
    }
    MemoryFile file;
    file.bytes = VorlaMix::WriteSoundBank(subs);
    for (VORLAMIX_MODE mode : {VORLAMIX_CREATESAMPLE, VORLAMIX_CREATECOMPRESSEDSAMPLE, VORLAMIX_CREATESTREAM})
    {
        SCOPED_TRACE(mode);
        PullSystem system;
        VorlaMix::Sound* bank = nullptr;
        ASSERT_EQ(system.Create(file, mode, &bank, VORLAMIX_SOUND_TYPE_BANK), VORLAMIX_OK);
        int count = 0;
        ASSERT_EQ(bank->getNumSubSounds(&count), VORLAMIX_OK);
        EXPECT_EQ(count, 3);
        VorlaMix::Sound* second = nullptr;
        ASSERT_EQ(bank->getSubSound(1, &second), VORLAMIX_OK);
        unsigned int frames = 0;
        second->getLength(&frames, VORLAMIX_TIMEUNIT_PCM);
        EXPECT_EQ(frames, 4800u);
        VorlaMix::Sound* none = nullptr;
        // Indices count from 0, so 3 is the first one past the end.
        EXPECT_EQ(bank->getSubSound(3, &none), VORLAMIX_ERR_INVALID_PARAM);
        system.Play(second);
        const std::vector<float> out = Left(system.Render(1024));
        EXPECT_NEAR(out[100], 0.2f, 1e-3f);
        // The test releases only the bank and never the sub-sound obtained from it.
        bank->release();
    }
}

TEST(MixSound, BankPayloadsInVorbisPlay)
{
    const std::vector<float> tone = Tone(500.0, 48000, 0.5);
    VorlaMix::BankSubSound sub;
    sub.codec = VorlaMix::BankCodec::Vorbis;
    sub.channels = 1;
    sub.rate = 48000;
    sub.frames = uint32_t(tone.size());
    // The payload is a complete Ogg stream, while channels, rate and frame count are stated
    // separately beside it. They have to agree with what was encoded.
    sub.payload = VorlaMix::EncodeOggVorbis(tone, 1, 48000);
    MemoryFile file;
    file.bytes = VorlaMix::WriteSoundBank(std::vector<VorlaMix::BankSubSound>{sub});
    PullSystem system;
    VorlaMix::Sound* bank = nullptr;
    // No suggested type: the first bytes name the bank.
    ASSERT_EQ(system.Create(file, VORLAMIX_CREATESAMPLE, &bank), VORLAMIX_OK);
    VorlaMix::Sound* only = nullptr;
    ASSERT_EQ(bank->getSubSound(0, &only), VORLAMIX_OK);
    system.Play(only);
    const std::vector<float> left = Left(system.Render(30 * 1024));
    EXPECT_NEAR(double(SoundingEnd(left, 0.05f)), 24000.0, 3.0);
    // 19200 frames are 0.4 s, which at 500 Hz gives 200 crossings.
    EXPECT_NEAR(RisingZeroCrossings(left, 2400, 2400 + 19200), 200, 3);
}

// Damaged input of several kinds must give one and the same error in the three open modes, and no
// sound object.
TEST(MixSound, MalformedDataAnswersUnsupportedFormat)
{
    const std::vector<uint8_t> good = WavBytes(Tone(440.0, 22050, 0.05), 1, 22050);
    // Overwrites bytes in a copy of the good file and leaves its size alone, so a case differs
    // from a readable file only in the field named. The patch must fit inside the file. In the
    // usual WAV header, the channel count is at offset 22, the rate at 24 and the size of the data
    // at 40.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> out = good;
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
        return out;
    };
    std::vector<VorlaMix::BankSubSound> subs{VorlaMix::MakePcm16SubSound(Level(0.1f, 100), 1, 22050)};
    std::vector<uint8_t> bankPastEnd = VorlaMix::WriteSoundBank(subs);
    // The bank holds one sub-sound, but its count now claims 200, more than the file has room for.
    bankPastEnd[8] = 200;
    std::vector<uint8_t> notVorbis = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0,   0,   0,   0,   1,   0,   0,   0,
                                      0,   0,   0,   0,   0, 0, 0, 0, 1, 8, 'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        VORLAMIX_SOUND_TYPE suggested;
    };

    const Case cases[] = {
        {"truncated riff header", std::vector<uint8_t>(good.begin(), good.begin() + 10), VORLAMIX_SOUND_TYPE_WAV},
        {"zero channels", patched(22, {0, 0}), VORLAMIX_SOUND_TYPE_WAV},
        {"nine channels", patched(22, {9, 0}), VORLAMIX_SOUND_TYPE_UNKNOWN},
        {"rate zero", patched(24, {0, 0, 0, 0}), VORLAMIX_SOUND_TYPE_WAV},
        {"data chunk past the end", patched(40, {0xFF, 0xFF, 0, 0}), VORLAMIX_SOUND_TYPE_WAV},
        {"bank count past the file", bankPastEnd, VORLAMIX_SOUND_TYPE_BANK},
        {"ogg stream that is not vorbis", notVorbis, VORLAMIX_SOUND_TYPE_OGGVORBIS},
        {"mpeg typed without a frame header", std::vector<uint8_t>(3000, 'x'), VORLAMIX_SOUND_TYPE_MPEG},
        {"tracker data", patched(0, {'E', 'x', 't', 'e'}), VORLAMIX_SOUND_TYPE_XM},
        {"empty", {}, VORLAMIX_SOUND_TYPE_UNKNOWN},
    };
    // One system serves all the cases, so a refused open must also leave it able to handle the
    // next.
    PullSystem system;
    for (const Case& c : cases)
    {
        for (VORLAMIX_MODE mode : {VORLAMIX_CREATESAMPLE, VORLAMIX_CREATECOMPRESSEDSAMPLE, VORLAMIX_CREATESTREAM})
        {
            SCOPED_TRACE(testing::Message() << c.what << " mode " << std::hex << mode);
            MemoryFile file;
            file.bytes = c.bytes;
            // Starts as a non-null pointer so that the null check below proves that a failed open
            // clears the result.
            VorlaMix::Sound* sound = reinterpret_cast<VorlaMix::Sound*>(&file);
            EXPECT_EQ(system.Create(file, mode, &sound, c.suggested), VORLAMIX_ERR_FORMAT);
            EXPECT_EQ(sound, nullptr);
        }
    }
}

// Counters and flags are atomic because the callbacks run off the test thread. The level is a
// plain field because it stays the same throughout.
struct UserSound
{
    std::atomic<int> reads{0};
    std::atomic<bool> offMainThread{true};
    std::atomic<int> positionSets{0};
    int16_t level = 8192;
};

// Global because SetUserPosition uses it directly, whereas ReadUser finds it through the user data
// of the sound.
UserSound g_User;

// The length is in bytes, so half as many 16-bit samples are written. The state comes from the
// sound's user data, which must therefore be set before the first read.
VORLAMIX_RESULT ReadUser(VORLAMIX_SOUND* sound, void* data, unsigned int length)
{
    void* userData = nullptr;
    VorlaMix::FromHandle(sound)->getUserData(&userData);
    auto* user = static_cast<UserSound*>(userData);
    ++user->reads;
    // The flag starts true and is only ever cleared here, so a single read on the main thread is
    // enough to fail the test.
    if (CurrentThreadIsMainThread())
    {
        user->offMainThread = false;
    }
    auto* samples = static_cast<int16_t*>(data);
    for (unsigned int i = 0; i < length / 2; ++i)
    {
        samples[i] = user->level;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SetUserPosition(VORLAMIX_SOUND*, int, unsigned int, VORLAMIX_TIMEUNIT)
{
    ++g_User.positionSets;
    return VORLAMIX_OK;
}

TEST(MixSound, UserSoundsTakeTheirSamplesFromTheCallbacksOnTheLoaderThread)
{
    for (VORLAMIX_MODE mode : {VORLAMIX_CREATESAMPLE, VORLAMIX_CREATESTREAM})
    {
        SCOPED_TRACE(mode);
        g_User.reads = 0;
        g_User.offMainThread = true;
        PullSystem system;
        VORLAMIX_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // Given in bytes: 48000 mono frames of two bytes each, one second.
        info.length = 48000 * 2;
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = VORLAMIX_SOUND_FORMAT_PCM16;
        info.pcmreadcallback = &ReadUser;
        info.pcmsetposcallback = &SetUserPosition;
        info.userdata = &g_User;
        VorlaMix::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(nullptr, VORLAMIX_OPENUSER | mode, &info, &sound), VORLAMIX_OK);
        VORLAMIX_SOUND_TYPE type = VORLAMIX_SOUND_TYPE_UNKNOWN;
        sound->getFormat(&type, nullptr, nullptr, nullptr);
        EXPECT_EQ(type, VORLAMIX_SOUND_TYPE_RAW);
        system.Play(sound);
        const std::vector<float> left = Left(system.Render(4096));
        // The level 8192 of a 16-bit range of 32768 is 0.25.
        EXPECT_NEAR(left[2000], 0.25f, 1e-4f);
        EXPECT_GT(g_User.reads.load(), 0);
        EXPECT_TRUE(g_User.offMainThread.load());
        sound->release();
    }
}

TEST(MixSound, DecodedSoundsAboveTheCapAnswerOutOfMemory)
{
    PullSystem system;
    VORLAMIX_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // Nearly 4 GiB of PCM, about 1.07 billion stereo frames. A decoded sample would have to hold
    // it whole and is refused with the memory error.
    info.length = 0xFFFFFFF0u;
    info.numchannels = 2;
    info.defaultfrequency = 48000;
    info.format = VORLAMIX_SOUND_FORMAT_PCM16;
    info.pcmreadcallback = &ReadUser;
    info.userdata = &g_User;
    VorlaMix::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, VORLAMIX_OPENUSER | VORLAMIX_CREATESAMPLE, &info, &sound),
              VORLAMIX_ERR_MEMORY);
    // The same length as a stream is fine: nothing is held whole.
    EXPECT_EQ(system->createSound(nullptr, VORLAMIX_OPENUSER | VORLAMIX_CREATESTREAM, &info, &sound), VORLAMIX_OK);
    sound->release();
}

// Plays the same tone twice in one render, once from a stream whose reads are delayed and once
// from a decoded sample, panned to opposite sides. Frames dropped, repeated or silenced by a retry
// would make the right side drift from the left.
TEST(MixSound, StreamRetriesNotReadyReadsWithoutEnding)
{
    const std::vector<float> ramp = Tone(300.0, 48000, 0.5);
    PullSystem system;
    MemoryFile reference;
    reference.bytes = WavBytes(ramp, 1, 48000);
    MemoryFile flaky;
    flaky.bytes = reference.bytes;
    VorlaMix::Sound* whole = nullptr;
    ASSERT_EQ(system.Create(reference, VORLAMIX_CREATESAMPLE, &whole), VORLAMIX_OK);
    // The first reads of the data (after the four of the header) answer "not ready" three times.
    flaky.notReadyFrom = 5;
    flaky.notReadyCount = 3;
    VorlaMix::Sound* stream = nullptr;
    ASSERT_EQ(system.Create(flaky, VORLAMIX_CREATESTREAM, &stream), VORLAMIX_OK);
    VorlaMix::Channel* streamed = system.Play(stream);
    streamed->setPan(1.0f);
    VorlaMix::Channel* decoded = system.Play(whole);
    decoded->setPan(-1.0f);
    const std::vector<float> out = system.Render(30 * 1024);
    // Shows that the delayed reads really happened; without this the comparison could pass on a
    // stream that never met one.
    EXPECT_EQ(flaky.notReadyAnswers.load(), 3);
    const std::vector<float> left = Left(out);
    const std::vector<float> right = Right(out);
    EXPECT_EQ(SoundingEnd(right, 1e-4f), SoundingEnd(left, 1e-4f));
    // A spot check at a step of 97. The tone has a period of 160 frames, which shares no factor
    // with 97, so the samples fall on many different phases.
    for (size_t i = 0; i < 24000; i += 97)
    {
        ASSERT_NEAR(right[i], left[i], 1e-6f) << "frame " << i;
    }
}

TEST(MixSound, NonBlockingOpensGoFromLoadingToReadyOrError)
{
    PullSystem system;
    MemoryFile good;
    good.bytes = WavBytes(Tone(440.0, 48000, 0.1), 1, 48000);
    MemoryFile truncated;
    // Thirty bytes end inside the WAV header, so this open can only fail.
    truncated.bytes.assign(good.bytes.begin(), good.bytes.begin() + 30);
    // Held "not ready" for a while, so the open is seen loading first.
    good.notReadyFrom = 1;
    good.notReadyCount = 2;

    struct Case
    {
        MemoryFile* file;
        VORLAMIX_OPENSTATE end;
    };

    for (const Case& c : {Case{&good, VORLAMIX_OPENSTATE_READY}, Case{&truncated, VORLAMIX_OPENSTATE_ERROR}})
    {
        VorlaMix::Sound* sound = nullptr;
        // A non-blocking open answers OK and hands out a sound even for the truncated file; the
        // failure appears later, in the open state.
        ASSERT_EQ(system.Create(*c.file, VORLAMIX_CREATESAMPLE | VORLAMIX_NONBLOCKING, &sound), VORLAMIX_OK);
        ASSERT_NE(sound, nullptr);
        VORLAMIX_OPENSTATE state = VORLAMIX_OPENSTATE_LOADING;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                system->update();
                sound->getOpenState(&state, nullptr, nullptr, nullptr);
                return state != VORLAMIX_OPENSTATE_LOADING;
            }));
        EXPECT_EQ(state, c.end);
        VorlaMix::Channel* channel = nullptr;
        // Playing a sound whose open failed returns the error of that open, not a complaint about
        // the handle. Such a sound must still be released.
        EXPECT_EQ(system->playSound(VORLAMIX_CHANNEL_FREE, sound, false, &channel),
                  c.end == VORLAMIX_OPENSTATE_READY ? VORLAMIX_OK : VORLAMIX_ERR_FORMAT);
        EXPECT_EQ(sound->release(), VORLAMIX_OK);
    }
}

TEST(MixSound, ModesAndUserDataAreKept)
{
    PullSystem system;
    MemoryFile file;
    file.bytes = WavBytes(Level(0.1f, 100), 1, 48000);
    VORLAMIX_CREATESOUNDEXINFO info = MemoryInfo();
    int marker = 0;
    info.userdata = &marker;
    VorlaMix::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(NameOf(file), 0x152 | 0x8000000, &info, &sound), VORLAMIX_OK);
    void* userData = nullptr;
    sound->getUserData(&userData);
    EXPECT_EQ(userData, &marker);
    VORLAMIX_MODE mode = 0;
    sound->getMode(&mode);
    // Only the low nine bits are compared, and they must come back as they were passed.
    EXPECT_EQ(mode & 0x1FF, 0x152u);
    EXPECT_EQ(sound->setMode(VORLAMIX_LOOP_OFF), VORLAMIX_OK);
    sound->getMode(&mode);
    // Setting a loop mode replaces the earlier one instead of adding to it, so just one of the two
    // lowest bits is left.
    EXPECT_EQ(mode & 0x3, VORLAMIX_LOOP_OFF);
    unsigned int bytes = 0;
    sound->getLength(&bytes, VORLAMIX_TIMEUNIT_RAWBYTES);
    // RAWBYTES counts the whole file including its header, not just the sample data.
    EXPECT_EQ(bytes, file.bytes.size());
    EXPECT_EQ(sound->release(), VORLAMIX_OK);
    VorlaMix::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(VORLAMIX_CHANNEL_FREE, nullptr, false, &channel), VORLAMIX_ERR_INVALID_HANDLE);
    VORLAMIX_CREATESOUNDEXINFO wrongSize = MemoryInfo();
    // The file opened well above, so the refusal comes from the structure size, which has to be
    // one the library recognises.
    wrongSize.cbsize = 200;
    EXPECT_EQ(system->createSound(NameOf(file), 0, &wrongSize, &sound), VORLAMIX_ERR_INVALID_PARAM);
}
} // namespace
