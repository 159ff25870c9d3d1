// The location service and the internal calls of VorlaEngine.LocationService.
#include "Runtime/Platform/LocationService.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace LocationService
{
namespace
{
struct LocationState
{
    LocationRecord lastData{};
    int32_t status = kStopped;
    int32_t headingStatus = kStopped;
    float desiredAccuracy = 0.0f;
    float updateDistance = 0.0f;
    Source* source = nullptr;
    bool refusalPending = false;
};

LocationState& State()
{
    static LocationState state;
    return state;
}
} // namespace

void SetSource(Source* source)
{
    State().source = source;
}

Source* GetSource()
{
    return State().source;
}

bool IsEnabledByUser()
{
    return State().source != nullptr && State().source->IsEnabled();
}

int32_t GetStatus()
{
    return State().status;
}

int32_t GetHeadingStatus()
{
    return State().headingStatus;
}

void ReportHeadingUpdate()
{
    State().headingStatus = kRunning;
}

void ReportFailure()
{
    State().status = kFailed;
    State().headingStatus = kFailed;
}

void Update()
{
    LocationState& state = State();
    if (state.refusalPending)
    {
        state.refusalPending = false;
        ReportFailure();
    }
    if (state.source != nullptr)
    {
        state.source->DrainReports();
    }
}

const LocationRecord& GetLastData()
{
    return State().lastData;
}

void StoreLastData(const LocationRecord& record)
{
    State().lastData = record;
    State().status = kRunning;
}

void ResetLastData()
{
    State().lastData = LocationRecord{};
    State().status = kStopped;
    State().headingStatus = kStopped;
    State().refusalPending = false;
}

void Start(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    LocationState& state = State();
    state.desiredAccuracy = desiredAccuracyInMeters;
    state.updateDistance = updateDistanceInMeters;
    if (state.status == kRunning)
    {
        return;
    }
    if (IsEnabledByUser())
    {
        state.source->StartUpdates(desiredAccuracyInMeters, updateDistanceInMeters);
    }
    else
    {
        state.refusalPending = true;
    }
    state.status = kInitializing;
}

float GetDesiredAccuracy()
{
    return State().desiredAccuracy;
}

float GetUpdateDistance()
{
    return State().updateDistance;
}
} // namespace LocationService

namespace
{
bool LocationService_get_isEnabledByUser()
{
    return LocationService::IsEnabledByUser();
}

int32_t LocationService_get_status()
{
    return LocationService::GetStatus();
}

LocationRecord LocationService_get_lastData()
{
    if (LocationService::GetStatus() != LocationService::kRunning)
    {
        // clang-format off
        LogString("Location service updates are not enabled. Check LocationService.status before querying last location.");
        // clang-format on
    }
    return LocationService::GetLastData();
}

void LocationService_Start(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    LocationService::Start(desiredAccuracyInMeters, updateDistanceInMeters);
}

InternalCallRegistration s_LocationEnabled("VorlaEngine.LocationService::get_isEnabledByUser",
                                           &LocationService_get_isEnabledByUser);
InternalCallRegistration s_LocationStatus("VorlaEngine.LocationService::get_status", &LocationService_get_status);
InternalCallRegistration s_LocationLastData("VorlaEngine.LocationService::get_lastData", &LocationService_get_lastData);
InternalCallRegistration s_LocationStart("VorlaEngine.LocationService::Start", &LocationService_Start);
} // namespace
