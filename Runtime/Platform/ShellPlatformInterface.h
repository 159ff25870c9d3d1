#pragma once

#include "Runtime/Platform/PlatformEventSink.h"

#include <cstddef>
#include <cstdint>

// The shell-facing functions for the screen, orientation and input: plain values in and out, over
// the platform's screen manager and the platform event sink. Main thread.

// Logs "Requesting Resolution: %ux%u\n" and asks the screen manager for that full-screen size.
void VorlaRequestResolution(unsigned width, unsigned height);
// Per axis the requested size when above 0, else the current surface size.
void VorlaGetRequestedResolution(int* width, int* height);
// The view's surface size in pixels and its orientation; answers the orientation the screen now assumes.
int VorlaSurfaceSizeChanged(unsigned width, unsigned height, int orientation);
// Orientation 1 to 4: whether automatic rotation may turn to it.
bool VorlaIsOrientationEnabled(int orientation);
// The requested orientation, or the current one while automatic rotation is requested.
int VorlaRequestedOrientation();
bool VorlaIsAutorotating();

void VorlaTouchesChanged(PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count);
// Unless the player is paused: sensors into the engine and the touch phases advanced.
void VorlaUpdateInput();
// `w` is read for the attitude only.
void VorlaSetSensorValue(PlatformSensorKind kind, float x, float y, float z, float w = 0);
void VorlaQueueAcceleration(float x, float y, float z, double timestamp);
void VorlaStoreLocalNotification(const PlatformLocalNotification& notification);
void VorlaStoreRemoteNotification(const PlatformValue& payload);
void VorlaStoreDeviceToken(const uint8_t* token, size_t length);
void VorlaStoreRegistrationError(const char* error);
void VorlaAddListener(const void* listener);
void VorlaRemoveListener(const void* listener);
