#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Platform/LocationService.h"

#include <cstdint>
#include <vector>

// The latest sensor readings as the motion, location and heading code hands them over. Nothing on
// the script side reads them; the readers are for the engine's checks. The accelerometer store is
// written from the motion queue's thread and cleared on the main thread, so it sits behind one
// recursive mutex; every other store is main thread only.

// One accelerometer reading of the current input frame: in g, and the seconds since the reading
// before it (0 for the first reading of the run).
struct AccelerationEvent
{
    Vector3f acceleration;
    float interval = 0.0f;
};

// A reading from a later input frame than the stored ones replaces them.
void PushAccelerationEvent(float x, float y, float z, double timestamp);
// Empties the list and zeroes the last acceleration; the previous reading's time stays.
void ClearAccelerationEvents();
// A reading without a time (the shell's sensor value of the accelerometer kind): the last
// acceleration only, no event.
void SetLastAcceleration(float x, float y, float z);
std::vector<AccelerationEvent> GetAccelerationEvents();
Vector3f GetLastAcceleration();
// -1 until the first reading.
double GetPreviousAccelerationTime();

// Device motion; the last value written wins. The attitude is the identity until a reading arrives.
struct MotionRecord
{
    Vector3f gyroRotationRate;
    Vector3f gravity;
    Vector3f rotationRateUnbiased;
    Vector3f userAcceleration;
    Quaternionf attitude;
};

void SetGyroRotationRate(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetRotationRateUnbiased(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);
const MotionRecord& GetMotionRecord();

// Stores the location service's last data; the service reports itself running from then on.
void SetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                     float verticalAccuracy);
const LocationRecord& GetLastLocation();
int32_t GetLocationStatus();

// Degrees, the raw magnetometer reading and seconds since 1970.
struct HeadingRecord
{
    float magneticHeading = 0.0f;
    float trueHeading = 0.0f;
    Vector3f raw;
    double timestamp = 0.0;
};

void SetLastHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp);
const HeadingRecord& GetLastHeading();

// Tests only: every store as at program load.
void ResetSensorStores();
