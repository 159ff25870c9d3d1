#pragma once

namespace Game
{
// The fluid simulation, as far as the developer console reaches it; the fluids issue grows it.
struct FluidManager
{
    // Draws the simulation's debugging overlay.
    static bool Debugging;
};
} // namespace Game
