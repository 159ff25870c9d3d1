#pragma once

// Our tree wind kit, VorlaWind: the wind object's simulation behind the engine's tree wind calls.
#include "Runtime/Terrain/Wind/TreeWindKit.h"

namespace VorlaWind
{
// Installs the kit as the engine's.
void InstallVorlaWind();
const TreeWindKit& WindKitEntries();

// The accumulated animation clocks of an object (kWindClockCount), for tests and tools.
const float* AccumulatedClocks(const SpeedTreeWindObject& wind);
} // namespace VorlaWind
