#pragma once

#include <cstdint>

// Transform paths are hashed as one CRC-32 register continued name by name ("a/b/c" hashes like
// its whole text); the register is the core's raw CRC-32 state, finished with CRC32Finish.
namespace kinovo
{
// Continues `crc` with "/" and the name; the separator is left out while the register still holds
// the initial state, so the first name starts the path.
uint32_t AppendPathHash(uint32_t crc, const char* name);
} // namespace kinovo
