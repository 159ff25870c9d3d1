/*
 * Hashes the bytes of a type's text to the CRC-32 that serves as its tag.
 */
#include "Runtime/Audio/sound/SoundUserData.h"

#include "Runtime/Core/Utilities/Hashes.h"

uint32_t ComputeSoundUserDataTag(std::string_view text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text.data(), text.size()));
}
