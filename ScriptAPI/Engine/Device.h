#pragma once

#include <cstdint>

// VorlaEngine.iOS.Device and VorlaEngine.iOS.DeviceGeneration: the device's model generation as the
// device information works it out from the hardware model.
namespace VorlaEngine::iOS
{
enum class DeviceGeneration : int32_t
{
    Unknown = 0,
    iPhone = 1,
    iPhone3G = 2,
    iPhone3GS = 3,
    iPodTouch1Gen = 4,
    iPodTouch2Gen = 5,
    iPodTouch3Gen = 6,
    iPad1Gen = 7,
    iPhone4 = 8,
    iPodTouch4Gen = 9,
    iPad2Gen = 10,
    iPhone4S = 11,
    iPad3Gen = 12,
    iPhone5 = 13,
    iPodTouch5Gen = 14,
    iPadMini1Gen = 15,
    iPad4Gen = 16,
    iPhone5C = 17,
    iPhone5S = 18,
    iPadAir1 = 19,
    // The same code as iPadAir1.
    iPad5Gen = 19,
    iPadMini2Gen = 20,
    iPhone6 = 21,
    iPhone6Plus = 22,
    iPadMini3Gen = 23,
    iPadAir2 = 24,
    iPhoneUnknown = 10001,
    iPadUnknown = 10002,
    iPodTouchUnknown = 10003,
};

struct Device
{
    static DeviceGeneration get_generation();
};
} // namespace VorlaEngine::iOS
