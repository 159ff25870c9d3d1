#pragma once

// The test set-up step of every test executable that runs 3D physics: installs VorlaPhys as the
// engine's kit and uninstalls it when the step goes.
namespace VorlaPhys
{
class KitSetup
{
public:
    KitSetup();
    ~KitSetup();
    KitSetup(const KitSetup&) = delete;
    KitSetup& operator=(const KitSetup&) = delete;
};
} // namespace VorlaPhys
