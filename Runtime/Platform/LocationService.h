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

// The location service over an installed source. Without one the user has location services
// disabled: a start turns the status to initializing and the next update to failed, as a platform
// that refuses. A source's reports arrive on the main thread through the update. Main thread only.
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

// What the service starts and drains. The source turns its readings into the Report calls below.
class Source
{
public:
    virtual ~Source() = default;
    virtual bool IsEnabled() const = 0;
    // Starts (or restarts, after a failure) updates with the given accuracy and distance.
    virtual void StartUpdates(float desiredAccuracyInMeters, float updateDistanceInMeters) = 0;
    // Hands the queued reports over; called by the update on the main thread.
    virtual void DrainReports() = 0;
};

// The installed source (null: none); not owned.
void SetSource(Source* source);
Source* GetSource();

bool IsEnabledByUser();
int32_t GetStatus();
int32_t GetHeadingStatus();
const LocationRecord& GetLastData();
// A location update from the source: the last data, and the service running.
void StoreLastData(const LocationRecord& record);
// A heading update: the heading status running.
void ReportHeadingUpdate();
// The source failed: both statuses failed, the last data kept.
void ReportFailure();
// Every input update: drains the source, or fails a start that no source serves.
void Update();
// Tests only: stopped, with zero last data.
void ResetLastData();
// Keeps the desired accuracy and update distance; unless running, starts the source's updates and
// turns the status to initializing.
void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
float GetDesiredAccuracy();
float GetUpdateDistance();
} // namespace LocationService
