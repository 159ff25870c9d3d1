#include "Runtime/Platform/HardwareStats.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Files/SecretFile.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Web/WWW.h"

#include <sys/utsname.h>

#include <algorithm>
#include <string_view>

namespace
{
void SendReportService()
{
    SendHardwareStatsReport(GetHardwareStatsHolder());
}

void ReleaseReportService()
{
    ReleaseHardwareStatsRequest(GetHardwareStatsHolder());
}
} // namespace

HardwareStatsHolder& GetHardwareStatsHolder()
{
    static HardwareStatsHolder holder;
    return holder;
}

EngineString GetOperatingSystemText()
{
    return FormatString("%s %s", VorlaSystemName(), VorlaSystemVersion());
}

EngineString GetProcessorArchitectureName()
{
    utsname name{};
    if (uname(&name) != 0 || name.machine[0] == '\0')
    {
        return EngineString("UNKNOWN");
    }
    return EngineString(name.machine);
}

HardwareStatsValues GatherHardwareStatsValues()
{
    HardwareStatsValues values;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    values.os = GetOperatingSystemText();
    values.cpu = GetProcessorArchitectureName();
    values.gfxName = EngineString(caps.rendererString.c_str());
    values.gfxVendor = EngineString(caps.vendorString.c_str());
    values.gfxDriver = EngineString(caps.driverVersionString.c_str());
    values.gfxVersion = AdjustGraphicsVersion(EngineString(caps.versionString.c_str()), values.gfxDriver);
    if (const PlayerSettings* settings = GetPlayerSettings())
    {
        values.appId = settings->bundleIdentifier;
    }
    values.cpuCount = GetProcessorCount();
    values.ram = uint32_t(GetPhysicalMemoryMB());
    values.vram = int32_t(caps.videoMemoryMB);
    values.vorla = EngineString(kEngineVersion);
    const BuildSettings* build = GetBuildSettingsPtr();
    values.build = build != nullptr ? build->version : EngineString("0.0.0");
    const ScreenManager* screen = GetScreenManagerPtr();
    values.screen = FormatString("%u x %u", screen != nullptr ? uint32_t(screen->GetWidth()) : 0u,
                                 screen != nullptr ? uint32_t(screen->GetHeight()) : 0u);
    values.uuid = EngineString(VorlaDeviceIdentifier() != nullptr ? VorlaDeviceIdentifier() : "");
    values.model = EngineString(VorlaHardwareModel());
    values.flags = ComputeHardwareStatsFlags(
        build != nullptr, build != nullptr && build->GetHasShadows(), build != nullptr && build->GetHasSoftShadows(),
        build != nullptr && build->GetHasLocalLightShadows(), build != nullptr && build->GetIsDebugBuild(),
        caps.hasDepthTexture != 0, caps.hasNativeShadowMaps != 0);
    return values;
}

void SendHardwareStatsReport(HardwareStatsHolder& holder)
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (!IsInteractiveSession() || settings == nullptr || !settings->GetSubmitAnalytics() ||
        GetBoolSetting(kStatsDoneSettingKey, false))
    {
        return;
    }
    // Nothing goes anywhere until the owner configured where to and the shared text; the flag waits.
    const EngineString address = GetStringSetting(kHardwareStatsAddressSetting);
    const EngineString keyFile = GetStringSetting(kHardwareStatsKeyFileSetting);
    if (address.empty() || keyFile.empty() || !IsHardwareStatsAddress(std::string_view(address)))
    {
        return;
    }
    std::string sharedText;
    if (!ReadSecretFile(keyFile.c_str(), kHardwareStatsKeyFileSetting, sharedText))
    {
        return;
    }
    if (sharedText.size() != kHardwareStatsSharedTextLength)
    {
        std::fill(sharedText.begin(), sharedText.end(), '\0');
        WarningString(FormatString("The file of the setting \"%s\" does not hold a shared text of %zu characters.",
                                   kHardwareStatsKeyFileSetting, kHardwareStatsSharedTextLength)
                          .c_str());
        return;
    }
    SetBoolSetting(kStatsDoneSettingKey, true);
    const HardwareStatsValues values = GatherHardwareStatsValues();
    const EngineString hash = ComputeHardwareStatsHash(values, sharedText);
    std::fill(sharedText.begin(), sharedText.end(), '\0');
    const EngineString body = BuildHardwareStatsBody(values, hash);
    WWWHeaders headers;
    HeaderMapInsert(headers, EngineString("Content-Type"), EngineString("application/x-www-form-urlencoded"));
    holder.request = CreateWWW(address.c_str(), reinterpret_cast<const uint8_t*>(body.data()), int(body.size()),
                               headers, false, Hash128(), 0);
}

void ReleaseHardwareStatsRequest(HardwareStatsHolder& holder)
{
    if (holder.request != nullptr)
    {
        holder.request->Release();
        holder.request = nullptr;
    }
}

void InstallHardwareStatsReport()
{
    PlayerEngineServices& engine = GetPlayerEngineServices();
    engine.sendHardwareStatsReport = &SendReportService;
    engine.releaseHardwareStatsRequest = &ReleaseReportService;
}
