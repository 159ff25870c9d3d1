/*
 * Passes the shell's plain calls on to the engine and keeps no state of its own. Screen and
 * orientation calls go to the screen manager or to its process-wide state, while touches, sensors,
 * notifications and listeners go to the installed platform event sink.
 */
#include "Runtime/Platform/ShellPlatformInterface.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"

void VorlaRequestResolution(unsigned width, unsigned height)
{
    LogToConsole("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // Full screen, refresh rate unspecified.
        screen->RequestResolution(int32_t(width), int32_t(height), 1, 0);
    }
}

void VorlaGetRequestedResolution(int* width, int* height)
{
    // Read from the shared state, so this also answers while no screen manager exists.
    const ScreenStateIPhone& state = GetScreenStateIPhone();
    if (width != nullptr)
    {
        *width = state.requestedWidth > 0 ? state.requestedWidth : state.systemWidth;
    }
    if (height != nullptr)
    {
        *height = state.requestedHeight > 0 ? state.requestedHeight : state.systemHeight;
    }
}

int VorlaSurfaceSizeChanged(unsigned width, unsigned height, int orientation)
{
    return UpdateScreenSizeAndOrientation(int32_t(width), int32_t(height), orientation);
}

bool VorlaIsOrientationEnabled(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || orientation < 1 || orientation > 4)
    {
        // The range check also guards the shift below: orientation 0 would shift by -1, which C++
        // leaves undefined.
        return false;
    }
    // Bit 0 stands for orientation 1, so a mask of 5 (binary 101) allows 1 and 3 and refuses 2 and
    // 4.
    return ((screen->GetAutorotationMask() >> (orientation - 1)) & 1) != 0;
}

int VorlaRequestedOrientation()
{
    return GetOrientationToApply();
}

bool VorlaIsAutorotating()
{
    return IsAutoRotationRequested();
}

void VorlaTouchesChanged(PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count)
{
    // A null array is passed with a count of 0, so the sink gets no length without data.
    GetPlatformEventSink().TouchesChanged(kind, touches, touches != nullptr ? count : 0);
}

void VorlaUpdateInput()
{
    // With the touch pool as the sink, the input frame number stands still during a pause, and
    // touches reported meanwhile gather in that one frame.
    if (GetPlayerPause() != kPlayerPaused)
    {
        GetPlatformEventSink().UpdateInput();
    }
}

void VorlaSetSensorValue(PlatformSensorKind kind, float x, float y, float z, float w)
{
    GetPlatformEventSink().SetSensorValue(kind, x, y, z, w);
}

void VorlaQueueAcceleration(float x, float y, float z, double timestamp)
{
    GetPlatformEventSink().QueueAcceleration(x, y, z, timestamp);
}

void VorlaStoreLocalNotification(const PlatformLocalNotification& notification)
{
    GetPlatformEventSink().StoreLocalNotification(notification);
}

void VorlaStoreRemoteNotification(const PlatformValue& payload)
{
    GetPlatformEventSink().StoreRemoteNotification(payload);
}

void VorlaStoreDeviceToken(const uint8_t* token, size_t length)
{
    GetPlatformEventSink().StoreDeviceToken(token, length);
}

void VorlaStoreRegistrationError(const char* error)
{
    GetPlatformEventSink().StoreRegistrationError(error);
}

void VorlaAddListener(const void* listener)
{
    GetPlatformEventSink().AddListener(listener);
}

void VorlaRemoveListener(const void* listener)
{
    GetPlatformEventSink().RemoveListener(listener);
}
