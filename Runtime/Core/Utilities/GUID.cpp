/*
 * Creates random GUIDs and writes them as 32 hex digits in either of two nibble orders.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <sys/random.h>

#include <cstring>
#include <random>

void GenerateGUID(GUID& guid)
{
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof(bytes))
    {
        // getrandom may deliver fewer bytes than asked, so the loop continues after those it has.
        // Zero or an error ends it, and the fallback then refills all 16 bytes.
        ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n <= 0)
        {
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got < sizeof(bytes))
    {
        std::random_device device;
        for (unsigned char& b : bytes)
        {
            b = static_cast<unsigned char>(device());
        }
    }
    // These bits are set after either source has filled the bytes, or the random data would
    // overwrite them.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::memcpy(guid.data, bytes, sizeof(bytes));
}

EngineString GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString text;
    text.resize(32);
    for (int word = 0; word < 4; ++word)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            // The lowest nibble comes first: 0x12345678 becomes "87654321".
            text[word * 8 + nibble] = kDigits[(guid.data[word] >> (4 * nibble)) & 15];
        }
    }
    return text;
}

EngineString UUIDToHexString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString text;
    text.resize(32);
    for (int word = 0; word < 4; ++word)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            // The highest nibble comes first: 0x12345678 becomes "12345678".
            text[word * 8 + nibble] = kDigits[(guid.data[word] >> (4 * (7 - nibble))) & 15];
        }
    }
    return text;
}
