#pragma once

#include <string>
#include <vector>

namespace Game
{
struct PlayerOptionsInfo;

// The pause box's Controls page on the desktop: what each key and the mouse do in play, with the
// keys the player's options bind.
struct ControlsPage
{
    struct Row
    {
        std::string input;
        std::string action;
    };

    // The rows top to bottom; without options the default bindings are named.
    static std::vector<Row> Rows(const PlayerOptionsInfo* options);
    // The engine's name of a bound key, as the options' key page shows it.
    static std::string KeyCaption(int32_t key);
    // Draws the rows over the page's panel, centred on the screen area, in the shared batch begun by
    // the HUD.
    static void Draw();
};
} // namespace Game
