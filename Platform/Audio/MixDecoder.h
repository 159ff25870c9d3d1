#pragma once

// Decoders turn a sound's bytes into interleaved 32-bit float frames.
#include "Platform/Audio/MixMemory.h"
#include "Platform/Audio/MixSource.h"
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <cstdint>
#include <memory>

namespace VorlaMix
{
constexpr int kMaxSoundChannels = 8;
constexpr int kMaxSoundRate = 192000;
// A length no decoder knows in advance (an endless user stream, an unseekable file).
constexpr uint64_t kUnknownLength = UINT64_MAX;

struct DecodedFormat
{
    VORLAMIX_SOUND_TYPE type = VORLAMIX_SOUND_TYPE_UNKNOWN;
    VORLAMIX_SOUND_FORMAT format = VORLAMIX_SOUND_FORMAT_NONE;
    int bits = 0;
    int channels = 0;
    int rate = 0;
    uint64_t frames = kUnknownLength;
};

class Decoder : public KitObject
{
public:
    virtual ~Decoder() = default;

    const DecodedFormat& Format() const { return m_Format; }

    // Decodes up to `frames` frames. VORLAMIX_OK fills them all; VORLAMIX_ERR_FILE_EOF is the end
    // (after `got` frames); VORLAMIX_ERR_NOTREADY asks to be called again later (after `got`
    // frames); anything else is a failure.
    virtual VORLAMIX_RESULT Read(float* out, uint32_t frames, uint32_t* got) = 0;
    virtual VORLAMIX_RESULT Seek(uint64_t frame) = 0;

protected:
    DecodedFormat m_Format;
};

// True when the two values make a format the kit plays.
bool IsPlayableLayout(int channels, int rate);
int BytesPerSample(VORLAMIX_SOUND_FORMAT format);
// Converts `samples` samples of PCM to floats.
void ConvertPcm(const uint8_t* in, VORLAMIX_SOUND_FORMAT format, size_t samples, float* out);

// Looks at the first bytes; VORLAMIX_SOUND_TYPE_UNKNOWN when nothing fits. The source is back at 0.
VORLAMIX_SOUND_TYPE ProbeSoundType(DataSource& source);

// A decoder of the given type over the source, which it owns from then on. Banks are opened by
// MixBank, user sounds by OpenUserDecoder. Malformed data answers VORLAMIX_ERR_FORMAT.
std::unique_ptr<Decoder> OpenDecoder(VORLAMIX_SOUND_TYPE type, std::unique_ptr<DataSource> source, bool accurateTime,
                                     VORLAMIX_RESULT* result);
// Raw PCM in a given layout.
std::unique_ptr<Decoder> OpenPcmDecoder(std::unique_ptr<DataSource> source, VORLAMIX_SOUND_FORMAT format, int channels,
                                        int rate, VORLAMIX_SOUND_TYPE reportedType, VORLAMIX_RESULT* result);
// Samples supplied by the creation record's read and set-position callbacks.
std::unique_ptr<Decoder> OpenUserDecoder(VORLAMIX_SOUND* sound, const VORLAMIX_CREATESOUNDEXINFO& info,
                                         VORLAMIX_RESULT* result);
} // namespace VorlaMix
