#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class WWW;

// The hardware-statistics report: once per installation, one form-encoded POST of what the engine
// runs on to the address of the setting "VorlaPlatform.HardwareStatsAddress" (an https address whose
// path is "/HWStats.cgi"), with an MD5 digest over the shared text of the owner-only file the setting
// "VorlaPlatform.HardwareStatsKeyFile" names. Nothing is sent while either is missing or refused.
inline constexpr const char* kHardwareStatsAddressSetting = "VorlaPlatform.HardwareStatsAddress";
inline constexpr const char* kHardwareStatsKeyFileSetting = "VorlaPlatform.HardwareStatsKeyFile";
inline constexpr size_t kHardwareStatsSharedTextLength = 28;

// The report's values, raw (not form-encoded).
struct HardwareStatsValues
{
    EngineString os;
    EngineString cpu;
    EngineString gfxName;
    EngineString gfxVendor;
    EngineString gfxVersion;
    EngineString gfxDriver;
    EngineString appId;
    int32_t cpuCount = 0;
    uint32_t ram = 0;
    int32_t vram = 0;
    EngineString vorla;
    EngineString build;
    EngineString screen;
    EngineString uuid;
    EngineString model;
    int32_t platform = 8;
    int32_t flags = 0;
};

// Holds the started transfer until engine shutdown.
struct HardwareStatsHolder
{
    WWW* request = nullptr;
};

HardwareStatsHolder& GetHardwareStatsHolder();

// The whole report, from the gates to the started transfer stored in the holder.
void SendHardwareStatsReport(HardwareStatsHolder& holder);
void ReleaseHardwareStatsRequest(HardwareStatsHolder& holder);
// Makes the player's graphics start-up send the report and its shutdown release it.
void InstallHardwareStatsReport();

// Space as "+"; bytes below 0x20 or above 0x7E and the sixteen reserved characters as "%xx" in
// lowercase hexadecimal; every other byte as it is.
EngineString UrlEncodeFormValue(std::string_view text);
// "%s %s" of the system's name and version.
EngineString GetOperatingSystemText();
// The machine field of uname; "UNKNOWN" when it gives nothing.
EngineString GetProcessorArchitectureName();
bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16]);
// Inserts the pair unless the name is already present.
void HeaderMapInsert(std::map<EngineString, EngineString>& map, const EngineString& name, const EngineString& value);

// The version text without the driver text and the one character before it, when the driver text
// occurs in it at a position of 2 or more.
EngineString AdjustGraphicsVersion(const EngineString& version, const EngineString& driver);
// Bits 0 to 3 from the build settings' switches, 6, 11, 30 and 31 always, 24 and 25 from the device.
int32_t ComputeHardwareStatsFlags(bool hasBuildSettings, bool shadows, bool softShadows, bool localLightShadows,
                                  bool debugBuild, bool depthTextures, bool shadowCompare);
// The digest over the shared text, uuid, os, cpu and the three graphics texts, as lowercase hexadecimal.
EngineString ComputeHardwareStatsHash(const HardwareStatsValues& values, std::string_view sharedText);
// The eighteen fields in order, the marked ones form-encoded; `values.gfxVersion` as given.
EngineString BuildHardwareStatsBody(const HardwareStatsValues& values, const EngineString& hash);
// True for an https address whose path is "/HWStats.cgi".
bool IsHardwareStatsAddress(std::string_view address);
// The values of this run, gfxversion adjusted and flags computed.
HardwareStatsValues GatherHardwareStatsValues();
