#include "Runtime/Platform/DeviceInfo.h"

#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Managers/PlayerSettings.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* g_VendorIdentifier = nullptr;
const char* g_SystemName = nullptr;
const char* g_HardwareModel = nullptr;
int32_t g_ProcessorCount = 0;
int32_t g_DeviceGeneration = 0;
float g_DeviceDPI = -1.0f;

// Kept for the run, as the callers hold on to the text.
const char* DeviceInfoCopy(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

// The integer after `prefix` when `model` starts with it; -1 when it does not.
int DeviceModelNumber(const char* model, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (std::strncmp(model, prefix, length) != 0)
    {
        return -1;
    }
    return std::atoi(model + length);
}

bool DeviceModelStarts(const char* model, const char* prefix)
{
    return std::strncmp(model, prefix, std::strlen(prefix)) == 0;
}

bool IsVendorIdentifierText(const std::string& text)
{
    if (text.size() != 36)
    {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
        {
            return false;
        }
    }
    return true;
}
} // namespace

int32_t DeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
    {
        return 0;
    }
    int n;
    if (std::strcmp(model, "iPhone2,1") == 0)
    {
        return 3;
    }
    if (DeviceModelStarts(model, "iPhone3,"))
    {
        return 8;
    }
    if (DeviceModelStarts(model, "iPhone4,"))
    {
        return 11;
    }
    if ((n = DeviceModelNumber(model, "iPhone5,")) >= 0)
    {
        return n < 3 ? 13 : 17;
    }
    if (DeviceModelStarts(model, "iPhone6,"))
    {
        return 18;
    }
    if (DeviceModelStarts(model, "iPhone7,2"))
    {
        return 21;
    }
    if (DeviceModelStarts(model, "iPhone7,1"))
    {
        return 22;
    }
    if (std::strcmp(model, "iPod4,1") == 0)
    {
        return 9;
    }
    if (DeviceModelStarts(model, "iPod5,"))
    {
        return 14;
    }
    if ((n = DeviceModelNumber(model, "iPad2,")) >= 0)
    {
        return n < 5 ? 10 : 15;
    }
    if ((n = DeviceModelNumber(model, "iPad3,")) >= 0)
    {
        return n < 4 ? 12 : 16;
    }
    if ((n = DeviceModelNumber(model, "iPad4,")) >= 0)
    {
        return n < 4 ? 19 : n < 7 ? 20 : 23;
    }
    if ((n = DeviceModelNumber(model, "iPad5,")) >= 3)
    {
        return 24;
    }
    if (DeviceModelStarts(model, "iPhone"))
    {
        return 10001;
    }
    if (DeviceModelStarts(model, "iPad"))
    {
        return 10002;
    }
    if (DeviceModelStarts(model, "iPod"))
    {
        return 10003;
    }
    return 0;
}

float DeviceDPIForGeneration(int32_t generation, float stored)
{
    switch (generation)
    {
        case 3:
        case 15:
            return 163.0f;
        case 10:
            return 132.0f;
        case 12:
        case 16:
        case 19:
        case 24:
        case 10002:
            return 264.0f;
        case 22:
            return 401.0f;
        case 8:
        case 9:
        case 11:
        case 13:
        case 14:
        case 17:
        case 18:
        case 20:
        case 21:
        case 23:
        case 10001:
        case 10003:
            return 326.0f;
        default:
            return stored;
    }
}

const char* VorlaVendorIdentifier()
{
    if (g_VendorIdentifier != nullptr)
    {
        return g_VendorIdentifier;
    }
    const FileString library = GetUserLibraryPath();
    if (library.empty())
    {
        return nullptr;
    }
    const std::string path = std::string(library.c_str()) + "/VendorIdentifier";
    // A local file read directly: this runs before and outside the engine's file systems.
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char stored[37] = {};
        const size_t count = std::fread(stored, 1, 36, file);
        std::fclose(file);
        if (count == 36 && IsVendorIdentifierText(stored))
        {
            g_VendorIdentifier = DeviceInfoCopy(stored);
            return g_VendorIdentifier;
        }
    }
    GUID guid;
    GenerateGUID(guid);
    uint8_t bytes[16];
    std::memcpy(bytes, guid.data, sizeof(bytes));
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    // An unwritable library folder still gives an identifier, kept for this run only.
    if (std::FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(text, 1, 36, file);
        std::fclose(file);
    }
    g_VendorIdentifier = DeviceInfoCopy(text);
    return g_VendorIdentifier;
}

const char* VorlaSystemName()
{
    if (g_SystemName == nullptr)
    {
        utsname names;
        if (uname(&names) == 0)
        {
            g_SystemName = DeviceInfoCopy(names.sysname);
        }
    }
    return g_SystemName;
}

namespace
{
const char* g_SystemVersionOverride = nullptr;
} // namespace

const char* VorlaSystemVersion()
{
    return g_SystemVersionOverride != nullptr ? g_SystemVersionOverride : "8.2";
}

void SetVorlaSystemVersionForTests(const char* version)
{
    g_SystemVersionOverride = version;
}

namespace
{
const char* g_HardwareModelOverride = nullptr;
} // namespace

void SetVorlaHardwareModelForTests(const char* model)
{
    g_HardwareModelOverride = model;
    g_DeviceGeneration = 0;
}

const char* VorlaHardwareModel()
{
    if (g_HardwareModelOverride != nullptr)
    {
        return g_HardwareModelOverride;
    }
    if (g_HardwareModel == nullptr)
    {
        utsname names;
        if (uname(&names) == 0)
        {
            g_HardwareModel = DeviceInfoCopy(names.machine);
        }
    }
    return g_HardwareModel;
}

int32_t VorlaProcessorCount()
{
    if (g_ProcessorCount <= 0)
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        g_ProcessorCount = count > 0 ? static_cast<int32_t>(count) : 0;
    }
    return g_ProcessorCount;
}

int32_t VorlaDeviceGeneration()
{
    if (g_DeviceGeneration == 0)
    {
        g_DeviceGeneration = DeviceGenerationForModel(VorlaHardwareModel());
    }
    return g_DeviceGeneration;
}

float VorlaDeviceDPI()
{
    g_DeviceDPI = DeviceDPIForGeneration(VorlaDeviceGeneration(), g_DeviceDPI);
    return g_DeviceDPI;
}

const char* VorlaDeviceIdentifier()
{
    return VorlaVendorIdentifier();
}

void VorlaTargetResolutionFor(int32_t setting, int32_t generation, int32_t screenWidth, int32_t screenHeight,
                              int32_t* width, int32_t* height)
{
    float factor = 1.0f;
    switch (setting)
    {
        case 3:
            factor = generation == 8 ? 0.6f : 0.75f;
            break;
        case 4:
            factor = generation == 8 ? 0.8f : 1.0f;
            break;
        case 5:
            *width = 320;
            *height = 480;
            return;
        case 6:
            *width = 640;
            *height = 960;
            return;
        case 7:
            *width = 768;
            *height = 1024;
            return;
        default:
            break;
    }
    *width = static_cast<int32_t>(static_cast<float>(screenWidth) * factor);
    *height = static_cast<int32_t>(static_cast<float>(screenHeight) * factor);
}

void VorlaTargetResolution(int32_t screenWidth, int32_t screenHeight, int32_t* width, int32_t* height)
{
    const PlayerSettings* settings = GetPlayerSettings();
    VorlaTargetResolutionFor(settings != nullptr ? settings->targetResolution : 0, VorlaDeviceGeneration(), screenWidth,
                             screenHeight, width, height);
}
