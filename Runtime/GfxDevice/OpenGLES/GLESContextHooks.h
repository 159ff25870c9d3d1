#pragma once

// The OpenGL ES device's hooks into the platform: context set-up, ownership and present. They go
// through the installed GLESPlatform; without one they do nothing and report failure.

// Sets the render manager's window rectangle; installed by the render manager.
using GLESWindowRectSetter = void (*)(int x, int y, int width, int height);
void SetGLESWindowRectSetter(GLESWindowRectSetter setter);

// Device creation calls it first of all: takes the main context, makes the rendering context current
// and sets the window rectangle to (0, 0, width, height). The version is not used. True when a context
// is current.
bool InitializeGLESContexts(int version);
bool MakeGLESContextCurrent();
void ClearGLESContext();
void* GetMainGLESContext();
// Whether the device can render; always true here.
bool IsGLESDeviceUsable();
// Whether rendering can go on; the flag says whether the context was lost (never, here).
bool QueryGLESDeviceReset(bool& contextLost);
// Puts another answer in the reset query's place (a lost context, a device that cannot go on); none
// restores the platform's.
using GLESDeviceResetQuery = bool (*)(bool& contextLost);
void SetGLESDeviceResetQuery(GLESDeviceResetQuery query);
// The device's present: hands the frame to the installed present hook, else to the platform.
void NotifyPresentWithFrameStats();
// The shell's present route (which then shows the frame itself); none restores the platform's present.
using GLESPresentHook = void (*)();
void SetGLESPresentHook(GLESPresentHook hook);
