#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
// The desktop game service. It never starts on this platform, so every feature it guards stays
// off; the shell issue grows it.
struct SteamMgr
{
    static bool get_IsRunning() { return false; }

    // The names of the levels the player has shared; none while the service is not running.
    static Managed::ArrayOf<Managed::String*>* GetSharedLevels() { return nullptr; }

    // Merges the subscribed workshop levels into the custom-level lists; nothing to merge here.
    static void IncorporateSteamWorkshopLevels() {}
};
} // namespace Game
