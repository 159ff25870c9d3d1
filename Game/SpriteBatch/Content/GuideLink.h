#pragma once

namespace Game
{
// The platform-guide emulation, as far as the audio manager and the menu widgets ask it: the game
// always drives its own music here.
struct GuideLink
{
    static bool get_GameControlsMusic() { return true; }

    // The platform guide never shows here.
    static bool get_GuideIsVisible() { return false; }
};
} // namespace Game
