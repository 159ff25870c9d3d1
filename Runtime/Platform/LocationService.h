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

// The location service. This platform has no location source: the user has location services
// disabled, the service stays stopped and the last data is the stored record (zero until a source
// stores one). Main thread only.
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
// Keeps the desired accuracy and update distance for a source that can honour them.
void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
float GetDesiredAccuracy();
float GetUpdateDistance();
} // namespace LocationService
