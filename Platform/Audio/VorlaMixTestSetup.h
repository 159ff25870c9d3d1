#pragma once

// The test set-up step of every test executable that runs audio: installs VorlaMix with the pull
// output as the engine's kit, so nothing reaches a device and every mix is rendered on demand.
namespace VorlaMix
{
class PullKitSetup
{
public:
    PullKitSetup();
    ~PullKitSetup();
    PullKitSetup(const PullKitSetup&) = delete;
    PullKitSetup& operator=(const PullKitSetup&) = delete;
};
} // namespace VorlaMix
