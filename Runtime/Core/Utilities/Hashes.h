#pragma once

#include <cstddef>
#include <cstdint>

// Standard reflected CRC-32 (polynomial 0x04C11DB7, as zlib and PNG): Begin, any number of
// Updates, then Finish.
uint32_t CRC32Begin();
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
uint32_t CRC32Finish(uint32_t crc);
uint32_t ComputeCRC32(const void* bytes, size_t length);

// The incremental variant of MurmurHash2 (the length mixed in at the end).
constexpr uint32_t kMurmurHash2ASeed = 0x9747b28c;
uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);

// The 64-bit MurmurHash2 variant.
constexpr uint64_t kMurmurHash64ASeed = 0xdeadbeef186726feULL;
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);

// SpookyHash V2, 128 bits; the seeds are read and replaced by the result, so one call's result is
// the next call's seed. Inputs below 192 bytes take the short form.
void SpookyHash(const void* data, size_t length, uint64_t& seed1, uint64_t& seed2);
