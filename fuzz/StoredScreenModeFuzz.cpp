// The screen mode the player reads from a stored options file before the game starts, over arbitrary
// text: an accepted file gives one of the options page's sizes, a refused one gives a reason and leaves
// the mode as it was.
#include "Game/SpriteBatch/Records/ScreenMode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::ScreenMode mode;
    mode.width = -7;
    mode.height = -9;
    std::string error;
    const bool read =
        Game::ScreenMode::ReadStored(std::string_view(reinterpret_cast<const char*>(data), size), mode, error);
    if (!read)
    {
        if (error.empty() || mode.width != -7 || mode.height != -9 || mode.fullScreen)
        {
            std::abort();
        }
        return 0;
    }
    bool listed = false;
    for (const auto& sizes : Game::ScreenMode::kSizes)
    {
        for (const auto& listedSize : sizes)
        {
            listed = listed || (listedSize[0] == mode.width && listedSize[1] == mode.height);
        }
    }
    if (!listed)
    {
        std::abort();
    }
    return 0;
}
