/*
 * Packs sub-sounds into one little-endian byte image and reads the table of such an image back as
 * checked entries. The writer reserves header and table first, then fills each entry once its
 * payload's position is known. The reader loads no payloads, and replaces the caller's entries
 * only after the whole table has passed.
 */
#include "Platform/Audio/SoundBank.h"

#include "Platform/Audio/MixDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VorlaMix
{
namespace
{
// Overwrites four bytes in place, low byte first, without growing the vector, so at + 4 must
// already lie within it.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out[at + i] = uint8_t(value >> (8 * i));
    }
}

void Put64(std::vector<uint8_t>& out, size_t at, uint64_t value)
{
    Put32(out, at, uint32_t(value));
    Put32(out, at + 4, uint32_t(value >> 32));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Get64(const uint8_t* p)
{
    return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32;
}
} // namespace

std::vector<uint8_t> WriteSoundBank(std::span<const BankSubSound> subSounds)
{
    const size_t tableEnd = kBankHeaderSize + kBankEntrySize * subSounds.size();
    std::vector<uint8_t> out(tableEnd, 0);
    std::memcpy(out.data(), "VMXB", 4);
    Put32(out, 4, 1);
    Put32(out, 8, uint32_t(subSounds.size()));
    Put32(out, 12, kBankHeaderSize);
    for (size_t i = 0; i < subSounds.size(); ++i)
    {
        const BankSubSound& sub = subSounds[i];
        // Payloads start on 16-byte boundaries.
        out.resize((out.size() + 15) & ~size_t(15), 0);
        const size_t entry = kBankHeaderSize + kBankEntrySize * i;
        Put32(out, entry, uint32_t(sub.codec));
        Put32(out, entry + 4, sub.channels);
        Put32(out, entry + 8, sub.rate);
        Put32(out, entry + 12, sub.frames);
        // The current size is the payload's start only between the padding above and the insert
        // below. With two sub-sounds the table ends at 16 + 64 = 80; a 10-byte first payload ends
        // at 90, so the second starts at 96.
        Put64(out, entry + 16, out.size());
        Put64(out, entry + 24, sub.payload.size());
        out.insert(out.end(), sub.payload.begin(), sub.payload.end());
    }
    return out;
}

BankSubSound MakePcm16SubSound(std::span<const float> interleaved, uint32_t channels, uint32_t rate)
{
    BankSubSound sub;
    sub.codec = BankCodec::Pcm16;
    sub.channels = channels;
    sub.rate = rate;
    // Rounds down to whole frames, so 5 stereo samples give 2 frames and the last sample is
    // dropped. Zero channels gives an empty payload instead of a division by zero.
    sub.frames = channels == 0 ? 0 : uint32_t(interleaved.size() / channels);
    sub.payload.resize(size_t(sub.frames) * channels * 2);
    for (size_t i = 0; i < size_t(sub.frames) * channels; ++i)
    {
        const float clipped = std::clamp(interleaved[i], -1.0f, 1.0f);
        const int16_t value = int16_t(std::lrint(clipped * 32767.0f));
        sub.payload[2 * i] = uint8_t(value);
        sub.payload[2 * i + 1] = uint8_t(uint16_t(value) >> 8);
    }
    return sub;
}

VORLAMIX_RESULT ReadSoundBankTable(DataSource& source, std::vector<BankEntry>& entries)
{
    uint8_t header[kBankHeaderSize];
    if (source.Seek(0) != VORLAMIX_OK || !source.ReadExact(header, sizeof(header)) ||
        std::memcmp(header, "VMXB", 4) != 0 || Get32(header + 4) != 1)
    {
        return VORLAMIX_ERR_FORMAT;
    }
    const uint32_t count = Get32(header + 8);
    const uint64_t tableOffset = Get32(header + 12);
    // The order of the checks below matters: tableOffset must be within size before the
    // subtraction, or it would wrap. With size 200 and offset 16, 184 / 32 allows 5 entries.
    const uint64_t size = source.Size();
    // Divide rather than multiply so a huge count cannot overflow.
    if (count > kMaxBankSubSounds || tableOffset < kBankHeaderSize || tableOffset > size ||
        count > (size - tableOffset) / kBankEntrySize || source.Seek(tableOffset) != VORLAMIX_OK)
    {
        return VORLAMIX_ERR_FORMAT;
    }
    std::vector<BankEntry> parsed;
    parsed.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t raw[kBankEntrySize];
        if (!source.ReadExact(raw, sizeof(raw)))
        {
            return VORLAMIX_ERR_FORMAT;
        }
        BankEntry entry;
        entry.codec = BankCodec(Get32(raw));
        entry.channels = Get32(raw + 4);
        entry.rate = Get32(raw + 8);
        entry.frames = Get32(raw + 12);
        entry.offset = Get64(raw + 16);
        entry.size = Get64(raw + 24);
        // The caps keep a stored value above INT_MAX from turning negative in the cast. Comparing
        // the size with what remains after the offset avoids a sum that could wrap.
        if (!IsPlayableLayout(int(std::min<uint32_t>(entry.channels, 99)),
                              int(std::min<uint32_t>(entry.rate, 1u << 30))) ||
            entry.offset > size || entry.size > size - entry.offset)
        {
            return VORLAMIX_ERR_FORMAT;
        }
        const uint64_t bytesPerFrame = entry.channels * (entry.codec == BankCodec::Pcm16 ? 2u : 4u);
        if (entry.codec == BankCodec::Pcm16 || entry.codec == BankCodec::PcmFloat)
        {
            // Uncompressed payloads must match exactly: 100 stereo Pcm16 frames need 400 bytes.
            // Vorbis has no fixed size per frame.
            if (entry.size != uint64_t(entry.frames) * bytesPerFrame)
            {
                return VORLAMIX_ERR_FORMAT;
            }
        }
        else if (entry.codec != BankCodec::Vorbis)
        {
            return VORLAMIX_ERR_FORMAT;
        }
        parsed.push_back(entry);
    }
    entries = std::move(parsed);
    return VORLAMIX_OK;
}
} // namespace VorlaMix
