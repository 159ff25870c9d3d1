// Audio clips built from WAV and Ogg Vorbis sources: the stored record read back from the built
// file, and the bank the record names.
#include "Platform/Audio/MixSource.h"
#include "Platform/Audio/SoundBank.h"
#include "Platform/Audio/VorlaMixEncoder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tools/databuilder/AudioClipBuilder.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Interleaved samples of a quiet sine. The integer division turns a sample index into its frame,
// so all channels of a frame carry the same value: in stereo, samples 6 and 7 both belong to frame
// 3 and use the angle 0.15.
std::vector<float> Tone(int frames, int channels)
{
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        samples[i] = 0.5f * std::sin(float(i / size_t(channels)) * 0.05f);
    }
    return samples;
}

// Makes a minimal WAV file in memory: a 44-byte header followed by the samples as 16-bit PCM.
std::vector<uint8_t> Wav(const std::vector<float>& samples, uint16_t channels, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    // Appends the lowest `size` bytes of the value, least significant first, as RIFF requires.
    // 44100 is 0xAC44, so in four bytes it becomes 44 AC 00 00.
    auto put = [&](uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            bytes.push_back(uint8_t(value >> (8 * i)));
        }
    };
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file, so the 44-byte header counts as 36.
    // The 4410 mono samples take 8820 bytes, which gives 8856 here.
    put(36 + dataSize, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2u, 2);
    put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(dataSize, 4);
    for (float sample : samples)
    {
        // The value goes through a signed 16-bit integer first, because converting a negative
        // float straight to an unsigned type is undefined. A sample of -0.5 becomes -16383, stored
        // as 0xC001.
        put(uint16_t(int16_t(sample * 32767.0f)), 2);
    }
    return bytes;
}

TEST(AudioClipBuilder, WavAndOggSourcesBecomeARecordAndABankOfOneSound)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> source;
        int channels;
        int rate;
        int frames;
        int compression;
        VorlaMix::BankCodec codec;
    };

    const std::vector<float> mono = Tone(4410, 1);
    const std::vector<float> stereo = Tone(22050, 2);
    // The source decides the codec: WAV samples are kept as 16-bit PCM with compression format 0,
    // and Ogg Vorbis stays Vorbis with format 1. The tones last 0.1 seconds and 1 second.
    const Case cases[] = {
        {"WAV", Wav(mono, 1, 44100), 1, 44100, 4410, 0, VorlaMix::BankCodec::Pcm16},
        {"Ogg Vorbis", VorlaMix::EncodeOggVorbis(stereo, 2, 22050), 2, 22050, 22050, 1, VorlaMix::BankCodec::Vorbis},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuiltObject clip(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        ASSERT_NE(clip, nullptr);
        auto& audio = static_cast<AudioClip&>(*clip);
        audio.SetName("tone");
        std::vector<uint8_t> bank;
        std::string error;
        ASSERT_TRUE(BuildAudioClip(c.source, "sounds/tone.bank", audio, bank, &error)) << error;

        FirstScene scene;
        // The scene takes a raw pointer, so the clip has to outlive the build of the file. It is
        // stored under id 2, the id used to find it again below.
        scene.sharedAssets.push_back(StoredObject{2, clip.get(), 0});
        std::vector<uint8_t> file;
        ASSERT_TRUE(BuildFirstSharedAssets(file, scene));
        SerializedFilePtr opened = OpenBytes(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetClassID(2), AudioClip::kClassID);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(opened->ReadObjectBytes(2, stored));
        // Each kind of read fills a new object, so no value can be left over from the clip that
        // was built or from the other read.
        for (ReadKind kind : {ReadKind::kBinary, ReadKind::kTypeTreeChecked})
        {
            BuiltObject fresh(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
            ReadStored(*fresh, stored, opened->GetTypeTreeOfObject(2), kind);
            const auto& read = static_cast<const AudioClip&>(*fresh);
            EXPECT_STREQ(read.GetName(), "tone");
            EXPECT_EQ(read.m_Channels, c.channels);
            EXPECT_EQ(read.m_Frequency, c.rate);
            EXPECT_EQ(read.m_CompressionFormat, c.compression);
            EXPECT_EQ(read.m_LoadType, 0);
            EXPECT_TRUE(read.m_PreloadAudioData);
            EXPECT_NEAR(read.m_Length, float(c.frames) / float(c.rate), 0.01f);
            EXPECT_STREQ(read.m_Resource.m_Source.c_str(), "sounds/tone.bank") << "relative to the data folder";
            EXPECT_EQ(read.m_Resource.m_Offset, 0u);
            // The record covers the whole bank, from offset 0 to its full size.
            EXPECT_EQ(read.m_Resource.m_Size, bank.size());
        }

        // The bank is opened by itself, apart from the record, to show that its table lists one
        // sound with the source's channels, rate and length.
        auto bankBytes = std::make_shared<VorlaMix::KitBytes>(bank.begin(), bank.end());
        VorlaMix::MemorySource source(bankBytes, 0, bankBytes->size());
        std::vector<VorlaMix::BankEntry> entries;
        ASSERT_EQ(VorlaMix::ReadSoundBankTable(source, entries), VORLAMIX_OK);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].codec, c.codec);
        EXPECT_EQ(entries[0].channels, uint32_t(c.channels));
        EXPECT_EQ(entries[0].rate, uint32_t(c.rate));
        EXPECT_NEAR(double(entries[0].frames), double(c.frames), 2.0);
    }

    BuiltObject clip(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    std::vector<uint8_t> bank;
    std::string error;
    // These bytes start with neither the RIFF nor the OggS signature. The refusal must give a
    // reason and leave the bank empty.
    const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 0, 1, 2, 3};
    EXPECT_FALSE(BuildAudioClip(junk, "x.bank", static_cast<AudioClip&>(*clip), bank, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(bank.empty());
}
} // namespace
