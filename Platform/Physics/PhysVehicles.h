#pragma once

// The vehicle calls of the kit table.
#include "Runtime/Physics3D/Kit/VorlaPhysVehicles.h"

namespace VorlaPhys
{
namespace Detail
{
extern const VehicleEntries kVehicleEntries;
} // namespace Detail
} // namespace VorlaPhys
