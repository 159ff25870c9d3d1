#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
// The desktop game service, as far as the menus ask it. This platform has none: it never runs, so
// every feature it guards stays off; the shell issue grows it.
struct SteamMgr : Managed::Object
{
    // The service's name as the captions that mention it show it.
    static constexpr const char* kDisplayName = "Steam";

    bool isRunning;

    // Made on first use; never null.
    static SteamMgr* get_Instance();
    static bool get_IsRunning();
    // Writes the progress to the log; the service would show it as a notice.
    static void ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max);
};
} // namespace Game
