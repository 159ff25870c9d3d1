#include "Game/SpriteBatch/FluidManager.h"

namespace Game
{
bool FluidManager::Debugging = false;
} // namespace Game
