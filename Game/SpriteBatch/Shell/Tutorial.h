#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
// The tutorial, as far as the play session reads it.
struct Tutorial : Managed::Object
{
    // Forbids the trajectory preview while set.
    static bool DisallowPreview;

    static void ResetStatics();
};
} // namespace Game
