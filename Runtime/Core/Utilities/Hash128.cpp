/*
 * Converts between bytes and hex text, high nibble first, and fills a Hash128 through SpookyHash.
 */
#include "Runtime/Core/Utilities/Hash128.h"

#include "Runtime/Core/Utilities/Hashes.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";

// Expects a hex digit in either case: '7' is 55 - 48 = 7, 'A' is 65 - 55 = 10 and 'a' is 97 - 87 =
// 10.
uint8_t HexValue(char c)
{
    if (c < ':')
    {
        return static_cast<uint8_t>(c - 48);
    }
    if (c <= 'Z')
    {
        return static_cast<uint8_t>(c - 55);
    }
    return static_cast<uint8_t>(c - 87);
}
} // namespace

EngineString BytesToHexString(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    EngineString text;
    text.resize(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        text[2 * i] = kHexDigits[p[i] >> 4];
        text[2 * i + 1] = kHexDigits[p[i] & 15];
    }
    return text;
}

size_t HexStringToBytes(const char* text, size_t count, void* bytes)
{
    uint8_t* out = static_cast<uint8_t*>(bytes);
    size_t i = 0;
    // Stops at the first incomplete pair without reading past the terminator: "abc" stores 0xab
    // and returns 1. Later output bytes stay untouched.
    for (; i < count && text[2 * i] != '\0' && text[2 * i + 1] != '\0'; ++i)
    {
        out[i] = static_cast<uint8_t>((HexValue(text[2 * i]) << 4) + HexValue(text[2 * i + 1]));
    }
    return i;
}

EngineString Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.hashData.bytes, sizeof(hash.hashData.bytes));
}

void SpookyHashInto(const void* data, size_t length, Hash128& hash)
{
    SpookyHash(data, length, hash.hashData.u64[0], hash.hashData.u64[1]);
}
