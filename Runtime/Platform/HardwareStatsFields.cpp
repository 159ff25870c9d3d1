#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Platform/HardwareStats.h"

#include <nettle/md5.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
constexpr const char* kReservedCharacters = "@&;:<>=?\"'/\\!#%+";
constexpr const char* kHexDigits = "0123456789abcdef";
constexpr std::string_view kHardwareStatsPath = "/HWStats.cgi";

void AppendHex(EngineString& out, uint8_t byte)
{
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

bool NeedsEscape(uint8_t byte)
{
    if (byte < 0x20 || byte > 0x7E)
    {
        return true;
    }
    for (const char* reserved = kReservedCharacters; *reserved != '\0'; ++reserved)
    {
        if (byte == uint8_t(*reserved))
        {
            return true;
        }
    }
    return false;
}

} // namespace

EngineString UrlEncodeFormValue(std::string_view text)
{
    EngineString out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const uint8_t byte = uint8_t(c);
        if (byte == ' ')
        {
            out += '+';
        }
        else if (NeedsEscape(byte))
        {
            out += '%';
            AppendHex(out, byte);
        }
        else
        {
            out += c;
        }
    }
    return out;
}

bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16])
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(bytes));
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    return true;
}

void HeaderMapInsert(std::map<EngineString, EngineString>& map, const EngineString& name, const EngineString& value)
{
    map.emplace(name, value);
}

EngineString AdjustGraphicsVersion(const EngineString& version, const EngineString& driver)
{
    const size_t found = version.find(driver);
    if (found == EngineString::npos || found < 2)
    {
        return version;
    }
    EngineString adjusted = version;
    adjusted.erase(found - 1, driver.size() + 1);
    return adjusted;
}

int32_t ComputeHardwareStatsFlags(bool hasBuildSettings, bool shadows, bool softShadows, bool localLightShadows,
                                  bool debugBuild, bool depthTextures, bool shadowCompare)
{
    uint32_t flags = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (hasBuildSettings)
    {
        flags |= (shadows ? 1u : 0u) | (softShadows ? 2u : 0u) | (localLightShadows ? 4u : 0u) | (debugBuild ? 8u : 0u);
    }
    flags |= (depthTextures ? 1u << 24 : 0u) | (shadowCompare ? 1u << 25 : 0u);
    return int32_t(flags);
}

EngineString ComputeHardwareStatsHash(const HardwareStatsValues& values, std::string_view sharedText)
{
    std::string input(sharedText);
    for (const EngineString* part :
         {&values.uuid, &values.os, &values.cpu, &values.gfxName, &values.gfxVendor, &values.gfxVersion})
    {
        input.append(part->data(), part->size());
    }
    uint8_t digest[16];
    ComputeMD5(input.data(), input.size(), digest);
    // The hash input holds the shared text; it is not kept.
    std::fill(input.begin(), input.end(), '\0');
    EngineString hex;
    for (const uint8_t byte : digest)
    {
        AppendHex(hex, byte);
    }
    return hex;
}

EngineString BuildHardwareStatsBody(const HardwareStatsValues& values, const EngineString& hash)
{
    EngineString body;
    const auto encoded = [&](const char* prefix, const EngineString& value)
    {
        body += prefix;
        body += UrlEncodeFormValue(value);
    };
    const auto plain = [&](const char* prefix, const EngineString& value)
    {
        body += prefix;
        body += value;
    };
    encoded("os=", values.os);
    encoded("&cpu=", values.cpu);
    encoded("&gfxname=", values.gfxName);
    encoded("&gfxvendor=", values.gfxVendor);
    encoded("&gfxversion=", values.gfxVersion);
    encoded("&gfxdriver=", values.gfxDriver);
    plain("&cpucount=", FormatString("%i", values.cpuCount));
    plain("&ram=", FormatString("%u", values.ram));
    plain("&vram=", FormatString("%i", values.vram));
    encoded("&screen=", values.screen);
    plain("&platform=", FormatString("%i", values.platform));
    plain("&flags=", FormatString("%i", values.flags));
    plain("&hash=", hash);
    encoded("&appId=", values.appId);
    plain("&uuid=", values.uuid);
    plain("&model=", values.model);
    plain("&vorla=", values.vorla);
    plain("&build=", values.build);
    return body;
}

bool IsHardwareStatsAddress(std::string_view address)
{
    constexpr std::string_view kScheme = "https://";
    if (address.substr(0, kScheme.size()) != kScheme)
    {
        return false;
    }
    const std::string_view rest = address.substr(kScheme.size());
    const size_t pathStart = rest.find('/');
    return pathStart != std::string_view::npos && pathStart > 0 && rest.substr(pathStart) == kHardwareStatsPath;
}
