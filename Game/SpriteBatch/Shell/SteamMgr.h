#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The desktop game service's wrapper. The service never runs on this platform: every call does
// nothing and every query answers as for a service that does not run.
namespace Game
{
class SteamMgr
{
public:
    // Always there, never running.
    static SteamMgr* Instance;

    // The despair pair and the six kill-type flags packed as bits.
    int32_t iConvertToBoolsDM = 0;
    int32_t iConvertToBoolsKT = 0;
    // How many levels a player may share to the workshop at once.
    int32_t MaxSharedLevels = 0;

    bool get_IsRunning() const { return false; }

    void SetStat(Managed::String* /*name*/, int32_t /*value*/, bool /*mustBeQuiet*/) {}

    // 0 while the service does not run.
    void GetStat(Managed::String*, int32_t& value) const { value = 0; }

    void IndicateStat(Managed::String*, int32_t, int32_t) {}

    void SetAchievement(Managed::String*) {}

    bool GetAchievement(Managed::String*) const { return false; }
};
} // namespace Game
