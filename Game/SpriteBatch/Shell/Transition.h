#pragma once

namespace Game
{
// The cover behaviour that the switches between menus, levels and test play run behind; the
// transitions issue grows it.
struct Transition
{
    // A cover transition is running.
    static bool IsTransitioning;
};
} // namespace Game
