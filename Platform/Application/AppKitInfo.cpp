/*
 * Answers property list lookups and device queries from two process-wide objects, and writes the
 * log to standard error. The typed lookups compare the key with the names they know and copy the
 * matching field out; on false the caller's value is left untouched. Configuration code changes
 * the answers by writing through the returned references.
 */
#include "Platform/Application/AppKitInfo.h"

#include "Runtime/Core/Utilities/VersionNumber.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VorlaKit
{
namespace
{
InfoDictionary g_InfoDictionary;
DeviceDescription g_Device;

bool InfoKeyIs(const char* key, const char* name)
{
    return key != nullptr && std::strcmp(key, name) == 0;
}
} // namespace

InfoDictionary& GetMainInfoDictionary()
{
    return g_InfoDictionary;
}

// Assigns in place, so references handed out earlier stay valid and see the defaults. The device
// description is not reset.
void ResetMainInfoDictionary()
{
    g_InfoDictionary = InfoDictionary();
}

bool InfoBool(const char* key, bool& value)
{
    // Presence is a flag of its own: setting the value without the flag still reports the key as
    // missing.
    if (InfoKeyIs(key, "UIStatusBarHidden") && g_InfoDictionary.hasStatusBarHidden)
    {
        value = g_InfoDictionary.statusBarHidden;
        return true;
    }
    return false;
}

bool InfoInteger(const char* key, int& value)
{
    if (InfoKeyIs(key, "Vorla_LoadingActivityIndicatorStyle") && g_InfoDictionary.hasActivityIndicatorStyle)
    {
        value = g_InfoDictionary.activityIndicatorStyle;
        return true;
    }
    return false;
}

bool InfoString(const char* key, std::string& value)
{
    const std::string* text = nullptr;
    if (InfoKeyIs(key, "UIStatusBarStyle"))
    {
        text = &g_InfoDictionary.statusBarStyle;
    }
    else if (InfoKeyIs(key, "UILaunchStoryboardName"))
    {
        text = &g_InfoDictionary.launchStoryboardName;
    }
    else if (InfoKeyIs(key, "VorlaPlatform.CameraSource"))
    {
        text = &g_InfoDictionary.cameraSource;
    }
    // Strings have no presence flag, so an empty one is reported as missing.
    if (text == nullptr || text->empty())
    {
        return false;
    }
    value = *text;
    return true;
}

bool InfoStringArray(const char* key, std::vector<std::string>& value)
{
    if (InfoKeyIs(key, "UISupportedInterfaceOrientations"))
    {
        value = g_InfoDictionary.supportedInterfaceOrientations;
        return true;
    }
    return false;
}

DeviceDescription& GetCurrentDevice()
{
    return g_Device;
}

bool SystemVersionAtLeast(const char* version, const char* minimum)
{
    return ::SystemVersionAtLeast(version, minimum);
}

void PlatformLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PlatformLogV(format, args);
    va_end(args);
}

void PlatformLogV(const char* format, va_list args)
{
    va_list measure;
    // The measuring pass consumes its argument list, so it works on a copy and leaves the original
    // for the real formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
    {
        return;
    }
    // One extra byte holds the terminator that vsnprintf writes: "ab" measures 2, needs 3, and is
    // cut back to 2 before the newline goes on.
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    if (text.empty() || text.back() != '\n')
    {
        text.push_back('\n');
    }
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}
} // namespace VorlaKit
