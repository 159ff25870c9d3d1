/*
 * Registers a test graphics device and selects it for start-up, then undoes both in reverse order
 * on destruction.
 */
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
RecordingGfxDevice::RecordingGfxDevice()
    : m_Caps(std::make_unique<ScopedGfxDeviceCaps>())
{
    RegisterTestGfxDevice(kGfxRendererOpenGLES30);
    SetGraphicsInterfaceChoice(3);
}

// m_Caps is destroyed after this body, so the previous capabilities return last.
RecordingGfxDevice::~RecordingGfxDevice()
{
    SetGraphicsInterfaceChoice(0);
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
}
} // namespace TestSetup
