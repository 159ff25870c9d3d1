#pragma once

// File callbacks over bytes in memory: a creation record that reads a MemoryFile, whose address is
// the name handed to createSound. Reads never go past the bytes; a range of reads can be made to
// answer "not ready", as a download that has not arrived yet does.
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace VorlaMix
{
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    // Read calls `notReadyFrom` to `notReadyFrom` + `notReadyCount` - 1 (counted from 1) answer
    // "not ready".
    int notReadyFrom = 0;
    int notReadyCount = 0;
    std::atomic<int> notReadyAnswers{0};
    std::atomic<int> reads{0};
};

// The record with the four file callbacks set (and the suggested type); all else zero.
VORLAMIX_CREATESOUNDEXINFO MemoryFileInfo(VORLAMIX_SOUND_TYPE suggested = VORLAMIX_SOUND_TYPE_UNKNOWN);

inline const char* MemoryFileName(const MemoryFile& file)
{
    return reinterpret_cast<const char*>(&file);
}
} // namespace VorlaMix
