#pragma once

// The engine's list of wind zones: one record per active zone, in the order the zones joined. The
// wind-zone component fills it; the particle systems' external-forces module reads it. Main thread
// only; readers copy what they need before their jobs run.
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

inline std::vector<WindZoneRecord>& GetWindZoneList()
{
    static std::vector<WindZoneRecord> zones;
    return zones;
}
