/*
 * Writes a guid's bytes as hex text, high digit first, through a byte copy so that the digits
 * follow memory order.
 */
#include "Platform/GIKit/GIGuid.h"

#include <cstring>

namespace VorlaGI
{
std::string GuidToString(const Guid& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    uint8_t bytes[16];
    std::memcpy(bytes, guid.words, sizeof(bytes));
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return text;
}
} // namespace VorlaGI
