#pragma once

namespace Game
{
// The platform-guide emulation, as far as the audio manager asks it: the game always drives its own
// music here.
struct GuideLink
{
    static bool get_GameControlsMusic() { return true; }
};
} // namespace Game
