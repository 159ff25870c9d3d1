// Arbitrary bytes as the device texts of the hardware-statistics report (split at 0xFF bytes into
// os, renderer, vendor, version, driver and model) through the version adjustment, the form encoding
// and the body builder: nothing may crash or read past a text, every encoded byte is unreserved or
// part of a well-formed escape, and decoding an encoded field gives its input back.
#include "Runtime/Platform/HardwareStats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

int HexValue(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Traps on anything but unreserved bytes, "+" and "%xx"; answers the decoded text.
std::string DecodeOrTrap(std::string_view encoded)
{
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        const char c = encoded[i];
        if (c == '+')
        {
            decoded += ' ';
        }
        else if (c == '%')
        {
            if (encoded.size() - i < 3)
            {
                __builtin_trap();
            }
            if (!IsLowerHex(encoded[i + 1]) || !IsLowerHex(encoded[i + 2]))
            {
                __builtin_trap();
            }
            decoded += char(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
            i += 2;
        }
        else if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E || c == ' ' ||
                 std::string_view("@&;:<>=?\"'/\\!#").find(c) != std::string_view::npos)
        {
            __builtin_trap();
        }
        else
        {
            decoded += c;
        }
    }
    return decoded;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string texts[6];
    size_t field = 0;
    for (const char c : input)
    {
        if (uint8_t(c) == 0xFF && field + 1 < std::size(texts))
        {
            ++field;
            continue;
        }
        texts[field] += c;
    }
    HardwareStatsValues values;
    values.os = EngineString(texts[0].data(), texts[0].size());
    values.gfxName = EngineString(texts[1].data(), texts[1].size());
    values.gfxVendor = EngineString(texts[2].data(), texts[2].size());
    values.gfxDriver = EngineString(texts[4].data(), texts[4].size());
    values.gfxVersion = AdjustGraphicsVersion(EngineString(texts[3].data(), texts[3].size()), values.gfxDriver);
    values.model = EngineString(texts[5].data(), texts[5].size());
    if (values.gfxVersion.size() > texts[3].size())
    {
        __builtin_trap();
    }
    for (const std::string& text : texts)
    {
        const EngineString encoded = UrlEncodeFormValue(text);
        if (DecodeOrTrap(std::string_view(encoded.data(), encoded.size())) != text)
        {
            __builtin_trap();
        }
    }
    const EngineString hash = ComputeHardwareStatsHash(values, "0123456789abcdefghijklmnopqr");
    const EngineString body = BuildHardwareStatsBody(values, hash);
    if (hash.size() != 32 || body.find("&hash=") == EngineString::npos)
    {
        __builtin_trap();
    }
    return 0;
}
