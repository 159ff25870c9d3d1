#pragma once

#include <cstddef>
#include <cstdint>

struct PlatformLocalNotification;
class PlatformValue;

// Where the shell's input and platform events reach the engine's platform services: the touch pool,
// the motion sensors, the notification store and the notification listeners. Those services install
// their sink; until then the default sink keeps nothing. Main thread.

// One touch as the shell hands it over, phases 0 began, 1 moved, 2 stationary, 3 ended,
// 4 cancelled. `x` to `previousY` are points in the rendering view, whose bounds are
// `renderingWidth` by `renderingHeight`; `view` is the view the touch landed on (an opaque handle),
// in whose points `viewX` to `viewPreviousY` and its bounds `viewWidth` by `viewHeight` are given.
struct PlatformTouch
{
    int64_t id = 0;
    float x = 0;
    float y = 0;
    float previousX = 0;
    float previousY = 0;
    int32_t phase = 0;
    int32_t tapCount = 1;
    double timestamp = 0;
    float renderingWidth = 0;
    float renderingHeight = 0;
    const void* view = nullptr;
    float viewX = 0;
    float viewY = 0;
    float viewPreviousX = 0;
    float viewPreviousY = 0;
    float viewWidth = 0;
    float viewHeight = 0;
};

// Which touch call of the view delivered the set.
enum PlatformTouchEventKind : int32_t
{
    kPlatformTouchesBegan = 0,
    kPlatformTouchesEnded = 1,
    kPlatformTouchesCancelled = 2,
    kPlatformTouchesMoved = 3,
};

// The motion readings: accelerometer, the gyroscope's rotation rate, user acceleration, gravity,
// attitude (four values) and the device motion's unbiased rotation rate.
enum PlatformSensorKind : int32_t
{
    kSensorAcceleration = 0,
    kSensorRotationRate = 1,
    kSensorUserAcceleration = 2,
    kSensorGravity = 3,
    kSensorAttitude = 4,
    kSensorRotationRateUnbiased = 5,
};

class PlatformEventSink
{
public:
    virtual ~PlatformEventSink() = default;

    // The event's complete touch set, not only the changed touches.
    virtual void TouchesChanged(PlatformTouchEventKind, const PlatformTouch*, size_t) {}

    // Reads the sensors into the engine and advances the touch phases once a frame.
    virtual void UpdateInput() {}

    virtual void SetSensorValue(PlatformSensorKind, float, float, float, float) {}

    virtual void QueueAcceleration(float, float, float, double) {}

    // Notifications and registration results; a null error is one without a description.
    virtual void StoreLocalNotification(const PlatformLocalNotification&) {}

    virtual void StoreRemoteNotification(const PlatformValue&) {}

    virtual void StoreDeviceToken(const uint8_t*, size_t) {}

    virtual void StoreRegistrationError(const char*) {}

    virtual void AddListener(const void*) {}

    virtual void RemoveListener(const void*) {}
};

// Null restores the default sink. The sink must outlive its installation.
void SetPlatformEventSink(PlatformEventSink* sink);
PlatformEventSink& GetPlatformEventSink();
