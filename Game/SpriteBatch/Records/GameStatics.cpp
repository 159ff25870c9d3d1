/*
 * Collects reset functions in a list built on first use, so statics may register whatever order
 * files initialise in.
 */
#include "Game/SpriteBatch/Records/GameStatics.h"

#include <vector>

namespace Game
{
namespace
{
std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

GameStaticsReset::GameStaticsReset(void (*reset)())
{
    Resets().push_back(reset);
}

void ResetGameStatics()
{
    for (void (*reset)() : Resets())
    {
        reset();
    }
}
} // namespace Game
