#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
// The screen transitions, as far as the menu widgets ask them: whether one runs.
struct Transition : Managed::Object
{
    // A level transition is running.
    static bool IsTransitioning;
};
} // namespace Game
