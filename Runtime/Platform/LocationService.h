#pragma once

#include <cstdint>

// The device location as the script side's LocationInfo record lays it out.
struct LocationRecord
{
    double timestamp;
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

// The location service. This platform has no location source of its own: the user has location
// services disabled and the service stays stopped until a source stores a location, after which it
// is running and the last data is that record (zero until then). Main thread only.
namespace LocationService
{
// Status codes as scripts see them.
enum Status : int32_t
{
    kStopped = 0,
    kInitializing = 1,
    kRunning = 2,
    kFailed = 3,
};

bool IsEnabledByUser();
int32_t GetStatus();
const LocationRecord& GetLastData();
// A location update from the source: the last data, and the service running.
void StoreLastData(const LocationRecord& record);
// Tests only: stopped, with zero last data.
void ResetLastData();
// Keeps the desired accuracy and update distance for a source that can honour them.
void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
float GetDesiredAccuracy();
float GetUpdateDistance();
} // namespace LocationService
