/*
 * Carries a camera record between its managed and native forms and registers the managed class
 * with two private fields and their getters. A conversion to native allocates the name, so it
 * needs the clean-up afterwards; a conversion from native leaves the native record and its memory
 * untouched.
 */
#include "ScriptAPI/Engine/WebCamDevice.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstdlib>

namespace VorlaEngine
{
void WebCamDeviceToNative(const WebCamDevice& managed, WebCamDeviceNative& native)
{
    // The old pointer is overwritten without being freed, so a reused record needs its clean-up
    // first.
    native.name = Detail::NewNativeUtf8(managed.m_Name);
    native.flags = managed.m_Flags;
}

void WebCamDeviceFromNative(const WebCamDeviceNative& native, WebCamDevice& managed)
{
    managed.m_Name = native.name != nullptr ? Managed::NewString(native.name) : nullptr;
    managed.m_Flags = native.flags;
}

void CleanUpWebCamDeviceNative(WebCamDeviceNative& native)
{
    std::free(native.name);
    native.name = nullptr;
}

namespace
{
using W = WebCamDevice;

Managed::Class* const s_WebCamDevice = Managed::ClassBuilder<W>(kEngineImage, "VorlaEngine", "WebCamDevice")
                                           .Field<&W::m_Name>("m_Name", Managed::kFieldPrivate)
                                           .Field<&W::m_Flags>("m_Flags", Managed::kFieldPrivate)
                                           .Method<&W::get_name>("get_name")
                                           .Method<&W::get_isFrontFacing>("get_isFrontFacing")
                                           .Register();
} // namespace
} // namespace VorlaEngine
