#pragma once

namespace Game
{
// The platform facts the game asks of its host.
struct XNAGame
{
    // The user-defaults key of the mobile switch; absent means mobile, as the player stands in for
    // the phone.
    static constexpr const char* kIsMobileKey = "VorlaGame.IsMobile";

    static bool get_IsMobile();
};
} // namespace Game
