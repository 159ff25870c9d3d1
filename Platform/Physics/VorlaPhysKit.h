#pragma once

// Our 3D physics kit, VorlaPhys, over Bullet: the installer Classes/ and the tests call.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

namespace VorlaPhys
{
// Installs the kit as the engine's.
void InstallVorlaPhys();
const KitEntries& PhysKitEntries();
} // namespace VorlaPhys
