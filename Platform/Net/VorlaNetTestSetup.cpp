/*
 * Each object installs its kit on construction and clears the kit on destruction, so their
 * lifetimes must not overlap.
 */
#include "Platform/Net/VorlaNetTestSetup.h"

#include "Platform/Net/VorlaNetKit.h"

namespace VorlaNet
{
KitSetup::KitSetup()
{
    InstallVorlaNet();
}

KitSetup::~KitSetup()
{
    SetKit(nullptr);
}

CountingKitSetup::CountingKitSetup()
{
    SetKit(&CountingKitEntries());
}

CountingKitSetup::~CountingKitSetup()
{
    SetKit(nullptr);
}
} // namespace VorlaNet
