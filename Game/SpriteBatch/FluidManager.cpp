/*
 * Defines the debug flag, off at start, and an empty recompute.
 */
#include "Game/SpriteBatch/FluidManager.h"

namespace Game
{
bool FluidManager::Debugging = false;

void FluidManager::UpdatePermissibleFluidCells() {}
} // namespace Game
