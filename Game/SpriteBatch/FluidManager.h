#pragma once

namespace Game
{
// The fluid simulation, as far as the developer console reaches it; the fluids issue grows it.
struct FluidManager
{
    // Draws the simulation's debugging overlay.
    static bool Debugging;

    // Recomputes which fluid cells are open after a block opened or closed; nothing while the level
    // has no fluid grid.
    static void UpdatePermissibleFluidCells();
};
} // namespace Game
