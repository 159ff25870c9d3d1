/*
 * Continues a path's hash by one name, feeding the separator and the name as separate CRC updates.
 */
#include "Runtime/Animation/kinovo/PathHash.h"

#include "Runtime/Core/Utilities/Hashes.h"

#include <cstring>

namespace kinovo
{
uint32_t AppendPathHash(uint32_t crc, const char* name)
{
    if (crc != CRC32Begin())
    {
        crc = CRC32Update(crc, "/", 1);
    }
    return CRC32Update(crc, name, std::strlen(name));
}
} // namespace kinovo
