#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.WebCamDevice: a camera device as scripts see it. A value type; its native form holds
// the name as newly allocated UTF-8, freed after the call that carried it.
namespace VorlaEngine
{
struct WebCamDevice
{
    Managed::String* m_Name;
    // Bit 0: the camera faces the user.
    int32_t m_Flags;

    Managed::String* get_name() const { return m_Name; }

    bool get_isFrontFacing() const { return (m_Flags & 1) != 0; }
};

struct WebCamDeviceNative
{
    char* name;
    int32_t flags;
};

// The name becomes a new UTF-8 text (null for null) that CleanUpWebCamDeviceNative frees.
void WebCamDeviceToNative(const WebCamDevice& managed, WebCamDeviceNative& native);
void WebCamDeviceFromNative(const WebCamDeviceNative& native, WebCamDevice& managed);
// Frees the native name and clears the pointer; a second call does nothing.
void CleanUpWebCamDeviceNative(WebCamDeviceNative& native);
} // namespace VorlaEngine
