#pragma once

// Our sound bank: a 16-byte header ("VMXB", version 1, sub-sound count, table offset), a table of
// 32-byte entries (codec, channels, rate, frames, payload offset and size from the bank's start)
// and the payloads. The data builder writes banks; the kit plays their sub-sounds.
#include "Platform/Audio/MixSource.h"

#include <cstdint>
#include <span>
#include <vector>

namespace VorlaMix
{
enum class BankCodec : uint32_t
{
    Pcm16 = 1,
    PcmFloat = 2,
    Vorbis = 3,
};

struct BankEntry
{
    BankCodec codec = BankCodec::Pcm16;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t frames = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The sub-sound as the writer takes it: its payload bytes in the codec's form.
struct BankSubSound
{
    BankCodec codec = BankCodec::Pcm16;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> payload;
};

constexpr uint32_t kBankHeaderSize = 16;
constexpr uint32_t kBankEntrySize = 32;
constexpr uint32_t kMaxBankSubSounds = 4096;

std::vector<uint8_t> WriteSoundBank(std::span<const BankSubSound> subSounds);
// A 16-bit PCM sub-sound from interleaved floats (clipped to -1..1).
BankSubSound MakePcm16SubSound(std::span<const float> interleaved, uint32_t channels, uint32_t rate);

// Reads and checks the table; VORLAMIX_ERR_FORMAT when anything lies outside the bank.
VORLAMIX_RESULT ReadSoundBankTable(DataSource& source, std::vector<BankEntry>& entries);
} // namespace VorlaMix
