#pragma once

#include <cstdint>

class GfxDevice;

// Makes the real device of one renderer type (8, 11 or 16); the device issues register theirs.
using RealGfxDeviceCreator = GfxDevice* (*)();
// Other renderer types have no real device and are refused; none removes the creator.
void RegisterRealGfxDeviceCreator(int32_t rendererType, RealGfxDeviceCreator creator);
// None for a type without a creator.
GfxDevice* CreateRealGfxDevice(int32_t rendererType);
// With the direct flag (4) the real device itself; otherwise the wrapped creation through the
// registered client creator (none without one). A client only (8), or threaded (1) without a render thread (16), is
// refused with an error.
GfxDevice* CreateGraphicsDevice(int32_t rendererType, uint32_t flags);
// The threaded device registers its client creation here; the device layer cannot link it.
using GfxDeviceClientCreator = GfxDevice* (*)(int32_t rendererType, uint32_t flags);
void SetGfxDeviceClientCreator(GfxDeviceClientCreator creator);

// The shell's choice of rendering interface: 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal, any other
// value none. 0 until the shell sets it.
int32_t GetGraphicsInterfaceChoice();
void SetGraphicsInterfaceChoice(int32_t choice);
// 2 -> 8, 3 -> 11, 4 -> 16, anything else -> 4.
int32_t GetRendererTypeForInterfaceChoice(int32_t choice);
// The creation flags graphics start-up uses for a renderer type.
uint32_t GetGfxDeviceCreationFlags(int32_t rendererType);

// Graphics start-up: makes sure the player settings exist, creates the device, makes it current
// and derives the deferred capability flags. False, with no device current, when none was made.
bool InitializeGfxDevice();
// Work that needs the device (its capabilities and uploads) hangs here: InitializeGfxDevice runs
// these, in registration order, once it has made a device current. Registered from static
// initialisers; at most 8.
using GfxDeviceCreatedCallback = void (*)();
void AddGfxDeviceCreatedCallback(GfxDeviceCreatedCallback callback);
// What InitializeGfxDevice runs after making its device current.
void RunGfxDeviceCreatedCallbacks();
