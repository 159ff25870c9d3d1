#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Logging/LogAssert.h"

GfxThreadableDevice::GfxThreadableDevice()
{
    m_IsThreadable = true;
}

void GfxThreadableDevice::SetShadersMainThread(const ShaderStageBinding*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::NotifyThreadChange(bool) {}

bool GfxThreadableDevice::IsCombineModeSupported(uint32_t)
{
    return true;
}
