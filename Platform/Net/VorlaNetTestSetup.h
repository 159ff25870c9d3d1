#pragma once

// The test set-up steps of executables that run networking: each installs a form of VorlaNet as
// the engine's kit and uninstalls it when the step goes.
namespace VorlaNet
{
// The kit over ENet.
class KitSetup
{
public:
    KitSetup();
    ~KitSetup();
    KitSetup(const KitSetup&) = delete;
    KitSetup& operator=(const KitSetup&) = delete;
};

// The kit whose peers are socketless CountingPeers.
class CountingKitSetup
{
public:
    CountingKitSetup();
    ~CountingKitSetup();
    CountingKitSetup(const CountingKitSetup&) = delete;
    CountingKitSetup& operator=(const CountingKitSetup&) = delete;
};
} // namespace VorlaNet
