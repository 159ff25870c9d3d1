#pragma once

// The test set-up step of every test executable that simulates tree wind: installs VorlaWind as
// the engine's kit, and uninstalls it when the step goes.
namespace VorlaWind
{
class KitSetup
{
public:
    KitSetup();
    ~KitSetup();
    KitSetup(const KitSetup&) = delete;
    KitSetup& operator=(const KitSetup&) = delete;
};
} // namespace VorlaWind
