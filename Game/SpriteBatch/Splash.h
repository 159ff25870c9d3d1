#pragma once

#include "Platform/Managed/ManagedTypes.h"

// The mark a water balloon leaves: it waits out its life on scaled time, then fades on unscaled time;
// the explosion manager ages and retires it.
namespace Game
{
struct Splash : Managed::Object
{
    // Seconds of scaled time before the fade.
    float LifeSpan;
    // 0 ... 255; removed below 0.
    float Alpha;
};
} // namespace Game
