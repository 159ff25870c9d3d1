/*
 * Ties the kit's installation and removal to one KitSetup object's lifetime.
 */
#include "Platform/Physics/VorlaPhysTestSetup.h"

#include "Platform/Physics/VorlaPhysKit.h"

namespace VorlaPhys
{
KitSetup::KitSetup()
{
    InstallVorlaPhys();
}

KitSetup::~KitSetup()
{
    SetKit(nullptr);
}
} // namespace VorlaPhys
