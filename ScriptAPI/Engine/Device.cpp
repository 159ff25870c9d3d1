/*
 * Tells scripts the device's model generation by taking an integer from an internal call and
 * casting it to the enumeration. The registrations below expose the enumeration, through a table
 * of names and values, and the static class with its getter.
 */
#include "ScriptAPI/Engine/Device.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine::iOS
{
namespace
{
constinit Managed::InternalCallSite s_Generation("VorlaEngine.iOS.Device::get_generation()");
} // namespace

DeviceGeneration Device::get_generation()
{
    // The cast checks no range: a code without an enumerator comes through as that number.
    return static_cast<DeviceGeneration>(s_Generation.Get<int32_t()>()());
}

namespace
{
using G = DeviceGeneration;

// Not const and of static storage, because RegisterEnum hands the builder the address of each
// value. iPadAir1 and iPad5Gen both hold 19, so two names share one value.
Detail::EnumMember<G> s_GenerationMembers[] = {
    {"Unknown", G::Unknown},
    {"iPhone", G::iPhone},
    {"iPhone3G", G::iPhone3G},
    {"iPhone3GS", G::iPhone3GS},
    {"iPodTouch1Gen", G::iPodTouch1Gen},
    {"iPodTouch2Gen", G::iPodTouch2Gen},
    {"iPodTouch3Gen", G::iPodTouch3Gen},
    {"iPad1Gen", G::iPad1Gen},
    {"iPhone4", G::iPhone4},
    {"iPodTouch4Gen", G::iPodTouch4Gen},
    {"iPad2Gen", G::iPad2Gen},
    {"iPhone4S", G::iPhone4S},
    {"iPad3Gen", G::iPad3Gen},
    {"iPhone5", G::iPhone5},
    {"iPodTouch5Gen", G::iPodTouch5Gen},
    {"iPadMini1Gen", G::iPadMini1Gen},
    {"iPad4Gen", G::iPad4Gen},
    {"iPhone5C", G::iPhone5C},
    {"iPhone5S", G::iPhone5S},
    {"iPadAir1", G::iPadAir1},
    {"iPad5Gen", G::iPad5Gen},
    {"iPadMini2Gen", G::iPadMini2Gen},
    {"iPhone6", G::iPhone6},
    {"iPhone6Plus", G::iPhone6Plus},
    {"iPadMini3Gen", G::iPadMini3Gen},
    {"iPadAir2", G::iPadAir2},
    {"iPhoneUnknown", G::iPhoneUnknown},
    {"iPadUnknown", G::iPadUnknown},
    {"iPodTouchUnknown", G::iPodTouchUnknown},
};

// The table's length is deduced from the array, so a new row needs no count.
Managed::Class* const s_DeviceGeneration =
    Detail::RegisterEnum("VorlaEngine.iOS", "DeviceGeneration", s_GenerationMembers);

Managed::Class* const s_Device = Managed::ClassBuilder<Device>(kEngineImage, "VorlaEngine.iOS", "Device")
                                     .StaticClass()
                                     .Method<&Device::get_generation>("get_generation")
                                     .Register();
} // namespace
} // namespace VorlaEngine::iOS
