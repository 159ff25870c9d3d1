/*
 * Registers the player settings class, corrects its values and publishes the colour space in
 * force. That colour space results from two inputs, the stored setting and the device's sRGB
 * support. Loading, destruction and the device setter each run UpdateActiveColorSpace, which reads
 * the manager from its slot and passes both inputs on. A settings object outside the slot
 * therefore does not affect the result.
 */
#include "Runtime/Managers/PlayerSettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <atomic>

namespace
{
// False until the graphics start-up reports support, so the effective colour space is gamma up to
// then.
std::atomic<bool> g_DeviceSupportsSRGB{false};

// The initialiser runs with the static objects, so the class is registered without a call from
// start-up code.
const bool g_PlayerSettingsProvided = []
{
    RegisterClassImplementation(PlayerSettings::kClassID,
                                ClassImplementation{&ProduceObject<PlayerSettings>, int32_t(sizeof(PlayerSettings)),
                                                    &PlayerSettings::InitializeClass, nullptr, nullptr});
    return true;
}();
} // namespace

PlayerSettings::PlayerSettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

PlayerSettings::~PlayerSettings()
{
    // The slot is cleared before destruction; the query then answers "no player settings".
    UpdateActiveColorSpace();
}

void PlayerSettings::InitializeClass()
{
    // The old name comes first, then the name Transfer uses: a stored iPhoneBundleVersion is read
    // into bundleVersion.
    RegisterRenamedField("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedField("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    // Publishes whichever settings are in the slot. A manager made from code enters its slot only
    // after this call, so the table functions publish again.
    UpdateActiveColorSpace();
}

void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // A value of 7 becomes 3, and -1 becomes 0.
    renderingPath = std::clamp(renderingPath, 0, 3);
    activeColorSpace = std::clamp(activeColorSpace, 0, 1);
}

bool PlayerSettings::GetAutorotationAllowed(int32_t index) const
{
    switch (index)
    {
        case 0:
            return allowedAutorotateToPortrait;
        case 1:
            return allowedAutorotateToPortraitUpsideDown;
        case 2:
            return allowedAutorotateToLandscapeRight;
        case 3:
            return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

int32_t PlayerSettings::GetEffectiveColorSpace() const
{
    // With activeColorSpace 1 and no sRGB support the answer is still gamma.
    return g_DeviceSupportsSRGB.load(std::memory_order_acquire) ? activeColorSpace : kGammaColorSpace;
}

PlayerSettings* GetPlayerSettings()
{
    return dynamic_cast<PlayerSettings*>(GetManagerBySlot(kPlayerSettingsSlot));
}

void SetGraphicsDeviceSupportsSRGB(bool supported)
{
    g_DeviceSupportsSRGB.store(supported, std::memory_order_release);
    // Must follow the store, because UpdateActiveColorSpace reads the flag back.
    UpdateActiveColorSpace();
}

void UpdateActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
    {
        ClearActiveColorSpaceSettings();
        return;
    }
    SetActiveColorSpaceSettings(static_cast<ColorSpace>(settings->activeColorSpace),
                                g_DeviceSupportsSRGB.load(std::memory_order_acquire));
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(PlayerSettings, "PlayerSettings")
