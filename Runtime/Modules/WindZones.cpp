/*
 * Holds one process-wide wind zone list that is refilled from the installed source each time it is
 * fetched.
 */
#include "Runtime/Modules/WindZones.h"

namespace
{
WindZoneSource g_WindZoneSource = nullptr;
} // namespace

void SetWindZoneSource(WindZoneSource source)
{
    g_WindZoneSource = source;
}

WindZoneSource GetWindZoneSource()
{
    return g_WindZoneSource;
}

std::vector<WindZoneRecord>& GetWindZoneList()
{
    static std::vector<WindZoneRecord> zones;
    if (g_WindZoneSource != nullptr)
    {
        // Emptied first, so a source that appends leaves no records from the last call.
        zones.clear();
        g_WindZoneSource(zones);
    }
    return zones;
}
