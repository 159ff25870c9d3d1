#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
std::unique_ptr<GfxDevice> MakeNullDevice()
{
    return std::make_unique<NullGfxDevice>();
}

GfxDeviceFactory g_Factory = &MakeNullDevice;
std::unique_ptr<GfxDevice> g_Device;
NullGfxDevice g_Fallback;
} // namespace

void SetGfxDeviceFactory(GfxDeviceFactory factory)
{
    g_Factory = factory != nullptr ? factory : &MakeNullDevice;
}

bool CreateGfxDevice()
{
    g_Device = g_Factory();
    return g_Device != nullptr;
}

void DestroyGfxDevice()
{
    g_Device.reset();
}

bool IsGfxDeviceCreated()
{
    return g_Device != nullptr;
}

GfxDevice& GetGfxDevice()
{
    if (g_Device != nullptr)
    {
        return *g_Device;
    }
    return g_Fallback;
}
