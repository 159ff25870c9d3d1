#pragma once

// The engine's list of wind zones: one record per active zone, in the order the zones joined. The
// terrain module's wind zones are its source; the particle systems' external-forces module reads
// it. Main thread only; readers copy what they need before their jobs run.
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <vector>

enum WindZoneMode : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

struct WindZoneRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f direction{0.0f, 0.0f, 1.0f}; // the third column of the zone's local-to-world matrix
    int32_t mode = kWindZoneDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;            // "m_WindMain"
    float windPulseMagnitude = 0.5f;  // "m_WindPulseMagnitude"
    float windPulseFrequency = 0.01f; // "m_WindPulseFrequency"
};

// Refills the records from the zones that exist, in their order.
using WindZoneSource = void (*)(std::vector<WindZoneRecord>& records);

// Null removes the source.
void SetWindZoneSource(WindZoneSource source);
WindZoneSource GetWindZoneSource();

// With a source installed each call refills the list from it; without one the list keeps what the
// caller put there.
std::vector<WindZoneRecord>& GetWindZoneList();
