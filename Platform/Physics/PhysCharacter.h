#pragma once

// The character controllers' entry of the kit table.
#include "Runtime/Physics3D/Kit/VorlaPhysCharacter.h"

namespace VorlaPhys
{
namespace Detail
{
ControllerManager* CreateControllerManager(Scene& scene);
} // namespace Detail
} // namespace VorlaPhys
