/*
 * Holds the latest accelerometer, motion, location and heading readings as the platform code hands
 * them over. Accelerometer readings gather in a list for one input frame, whose number comes from
 * the touch pool, and the first push of another frame empties the list. That store is shared
 * between threads, so its functions take its mutex and its readers answer copies. Motion and
 * heading are plain globals without a lock, and location data is passed on to LocationService.
 */
#include "Runtime/Platform/SensorStores.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Platform/TouchPool.h"

namespace
{
constexpr double kNoPreviousReading = -1.0;

struct AccelerometerStore
{
    Mutex mutex;
    std::vector<AccelerationEvent> events;
    Vector3f lastAcceleration;
    double previousTime = kNoPreviousReading;
    uint32_t frame = 0;
};

// Built on first use: the motion queue may push before this file's static initialisers have run.
AccelerometerStore& Accelerometer()
{
    static AccelerometerStore store;
    return store;
}

MotionRecord g_Motion;
HeadingRecord g_Heading;

// The caller must hold the store's mutex. The previous time is kept, so the next event's interval
// still spans the gap since the last one.
void ClearLocked(AccelerometerStore& store)
{
    store.events.clear();
    store.lastAcceleration = Vector3f();
}
} // namespace

void PushAccelerationEvent(float x, float y, float z, double timestamp)
{
    AccelerometerStore& store = Accelerometer();
    ScopedMutexLock lock(store.mutex);
    const uint32_t frame = GetInputFrame();
    // Any other frame number empties the list, not just a higher one, so readings from before
    // ResetInput set the number back go too.
    if (store.frame != frame)
    {
        ClearLocked(store);
    }
    AccelerationEvent event;
    event.acceleration = Vector3f(x, y, z);
    // Pushes at 10.00 and 10.02 as the first two of a run give intervals of 0 and 0.02. The
    // subtraction is done in double, since large times narrowed to float first would lose such
    // small steps.
    event.interval = store.previousTime > 0.0 ? float(timestamp - store.previousTime) : 0.0f;
    store.events.push_back(event);
    store.lastAcceleration = event.acceleration;
    store.previousTime = timestamp;
    store.frame = frame;
}

void ClearAccelerationEvents()
{
    AccelerometerStore& store = Accelerometer();
    ScopedMutexLock lock(store.mutex);
    ClearLocked(store);
}

void SetLastAcceleration(float x, float y, float z)
{
    AccelerometerStore& store = Accelerometer();
    ScopedMutexLock lock(store.mutex);
    // Time and frame stay untouched, so the next pushed event still measures its interval from the
    // last pushed one.
    store.lastAcceleration = Vector3f(x, y, z);
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    AccelerometerStore& store = Accelerometer();
    ScopedMutexLock lock(store.mutex);
    // The copy is made before the lock is released; a reference would let the motion queue change
    // the list under the reader.
    return store.events;
}

Vector3f GetLastAcceleration()
{
    AccelerometerStore& store = Accelerometer();
    ScopedMutexLock lock(store.mutex);
    return store.lastAcceleration;
}

double GetPreviousAccelerationTime()
{
    AccelerometerStore& store = Accelerometer();
    ScopedMutexLock lock(store.mutex);
    return store.previousTime;
}

void SetGyroRotationRate(float x, float y, float z)
{
    g_Motion.gyroRotationRate = Vector3f(x, y, z);
}

void SetGravity(float x, float y, float z)
{
    g_Motion.gravity = Vector3f(x, y, z);
}

void SetRotationRateUnbiased(float x, float y, float z)
{
    g_Motion.rotationRateUnbiased = Vector3f(x, y, z);
}

void SetUserAcceleration(float x, float y, float z)
{
    g_Motion.userAcceleration = Vector3f(x, y, z);
}

void SetAttitude(float x, float y, float z, float w)
{
    g_Motion.attitude = Quaternionf(x, y, z, w);
}

const MotionRecord& GetMotionRecord()
{
    return g_Motion;
}

void SetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                     float verticalAccuracy)
{
    LocationService::StoreLastData(
        LocationRecord{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy});
}

const LocationRecord& GetLastLocation()
{
    return LocationService::GetLastData();
}

int32_t GetLocationStatus()
{
    return LocationService::GetStatus();
}

void SetLastHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    g_Heading.magneticHeading = magneticHeading;
    g_Heading.trueHeading = trueHeading;
    g_Heading.raw = Vector3f(x, y, z);
    g_Heading.timestamp = timestamp;
}

const HeadingRecord& GetLastHeading()
{
    return g_Heading;
}

void ResetSensorStores()
{
    {
        AccelerometerStore& store = Accelerometer();
        ScopedMutexLock lock(store.mutex);
        ClearLocked(store);
        // ClearLocked keeps the time, so it is reset here to make the next reading the first of a
        // run again.
        store.previousTime = kNoPreviousReading;
        store.frame = 0;
    }
    g_Motion = MotionRecord();
    g_Heading = HeadingRecord();
    LocationService::ResetLastData();
}
