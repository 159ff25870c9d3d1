/*
 * Turns a WAV or Ogg Vorbis source in memory into a one-sound bank and the clip fields that
 * describe it. The source is probed, decoded to its end to validate it and count its frames, and
 * then stored as 16-bit PCM or as the original Vorbis bytes. Every failing return comes before the
 * first write to the clip or the bank, so a refused source leaves both as they were.
 */
#include "tools/databuilder/AudioClipBuilder.h"

#include "Platform/Audio/MixDecoder.h"
#include "Platform/Audio/MixSource.h"
#include "Platform/Audio/SoundBank.h"
#include "Runtime/Audio/AudioClip.h"

#include <memory>

namespace
{
// Gives failing paths one statement to return with; a null `error` drops the text.
bool Fail(std::string* error, const char* text)
{
    if (error != nullptr)
    {
        *error = text;
    }
    return false;
}
} // namespace

bool BuildAudioClip(std::span<const uint8_t> source, const char* bankPath, AudioClip& clip, std::vector<uint8_t>& bank,
                    std::string* error)
{
    auto bytes = std::make_shared<VorlaMix::KitBytes>(source.begin(), source.end());
    // The probe reads through a source of its own, so the decoder below gets a fresh one over the
    // same shared bytes.
    VorlaMix::MemorySource probe(bytes, 0, bytes->size());
    const VORLAMIX_SOUND_TYPE type = VorlaMix::ProbeSoundType(probe);
    if (type != VORLAMIX_SOUND_TYPE_WAV && type != VORLAMIX_SOUND_TYPE_OGGVORBIS)
    {
        return Fail(error, "the source is neither a WAV nor an Ogg Vorbis file");
    }
    VORLAMIX_RESULT result = VORLAMIX_OK;
    std::unique_ptr<VorlaMix::Decoder> decoder =
        VorlaMix::OpenDecoder(type, std::make_unique<VorlaMix::MemorySource>(bytes, 0, bytes->size()), true, &result);
    if (decoder == nullptr || result != VORLAMIX_OK)
    {
        return Fail(error, "the source cannot be decoded");
    }
    const VorlaMix::DecodedFormat format = decoder->Format();
    // Checked before the channel count sizes the block and before the count and the rate serve as
    // divisors.
    if (!VorlaMix::IsPlayableLayout(format.channels, format.rate))
    {
        return Fail(error, "the source's channel count or rate cannot be played");
    }
    // Decoding the whole source checks it and counts its frames when the header does not.
    std::vector<float> samples;
    std::vector<float> block(size_t(4096) * size_t(format.channels));
    for (;;)
    {
        uint32_t got = 0;
        result = decoder->Read(block.data(), 4096, &got);
        // Appended before the result is looked at, so that frames delivered along with an
        // end-of-file result are kept. `got` counts frames and the vector holds one float a
        // channel: 10000 stereo frames arrive as 4096, 4096 and 1808, making 20000 floats.
        samples.insert(samples.end(), block.begin(), block.begin() + ptrdiff_t(got) * format.channels);
        // A short block ends the loop as end-of-file does. A source of exactly 8192 frames needs a
        // third read to find its end.
        if (result == VORLAMIX_ERR_FILE_EOF || (result == VORLAMIX_OK && got < 4096))
        {
            break;
        }
        if (result != VORLAMIX_OK)
        {
            return Fail(error, "the source cannot be decoded");
        }
    }
    const uint32_t frames = uint32_t(samples.size() / size_t(format.channels));
    VorlaMix::BankSubSound subSound;
    if (type == VORLAMIX_SOUND_TYPE_WAV)
    {
        subSound = VorlaMix::MakePcm16SubSound(samples, uint32_t(format.channels), uint32_t(format.rate));
        clip.m_CompressionFormat = 0;
    }
    else
    {
        subSound.codec = VorlaMix::BankCodec::Vorbis;
        subSound.channels = uint32_t(format.channels);
        subSound.rate = uint32_t(format.rate);
        subSound.frames = frames;
        // Vorbis data goes in undecoded; the samples served to check it and count its frames.
        subSound.payload.assign(source.begin(), source.end());
        clip.m_CompressionFormat = 1;
    }
    const VorlaMix::BankSubSound subSounds[] = {std::move(subSound)};
    bank = VorlaMix::WriteSoundBank(subSounds);
    clip.m_LoadType = 0;
    clip.m_Channels = format.channels;
    clip.m_Frequency = format.rate;
    clip.m_BitsPerSample = 16;
    // Seconds, divided as doubles before narrowing: 120000 frames at 48000 Hz give 2.5.
    clip.m_Length = float(double(frames) / double(format.rate));
    clip.m_IsTrackerFormat = false;
    clip.m_SubsoundIndex = 0;
    clip.m_PreloadAudioData = true;
    clip.m_Resource.m_Source = bankPath;
    clip.m_Resource.m_Offset = 0;
    // The clip's resource covers the whole bank from offset 0, so the caller has to store the bank
    // alone at `bankPath`.
    clip.m_Resource.m_Size = bank.size();
    return true;
}
