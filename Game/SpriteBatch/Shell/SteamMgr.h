#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The desktop game service's wrapper. The service never runs on this platform: every call does
// nothing and every query answers as for a service that does not run. Tests may switch isRunning on
// to reach what the service guards.
namespace Game
{
class SteamMgr
{
public:
    // The service's name as the captions that mention it show it.
    static constexpr const char* kDisplayName = "Steam";

    // Always there, never running.
    static SteamMgr* Instance;

    // The despair pair and the six kill-type flags packed as bits.
    int32_t iConvertToBoolsDM = 0;
    int32_t iConvertToBoolsKT = 0;
    bool isRunning = false;

    bool get_IsRunning() const { return isRunning; }

    void SetStat(Managed::String* /*name*/, int32_t /*value*/, bool /*mustBeQuiet*/) {}

    // 0 while the service does not run.
    void GetStat(Managed::String*, int32_t& value) const { value = 0; }

    void IndicateStat(Managed::String*, int32_t, int32_t) {}

    void SetAchievement(Managed::String*) {}

    bool GetAchievement(Managed::String*) const { return false; }

    // Writes the progress to the log; the service would show it as a notice.
    void ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max);
};
} // namespace Game
