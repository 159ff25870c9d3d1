#pragma once

#include "Runtime/Platform/PlatformValue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the application delegate receives about notifications, kept for the engine's script side:
// the local and remote notifications received (also those of the launch options), the last device
// token of a push registration and the last registration error. Main thread; nothing is stored on disk.

// A local notification as the platform schedules and delivers it.
struct PlatformLocalNotification
{
    // Seconds since 1970; 0 when unset.
    double fireDate = 0.0;
    std::string timeZone;
    // The calendar unit it repeats by (0 none) and the calendar's script-side number (-1 none).
    int32_t repeatInterval = 0;
    int32_t repeatCalendar = -1;
    std::string alertBody;
    std::string alertAction;
    bool hasAction = true;
    std::string alertLaunchImage;
    std::string soundName;
    int32_t applicationIconBadgeNumber = 0;
    PlatformValue userInfo;

    bool operator==(const PlatformLocalNotification& other) const = default;
};

// A remote notification's payload made flat.
struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badgeNumber = 0;
    std::string soundName;
    // Every top-level key of the payload but "aps", in the payload's order; none when it has no other.
    std::optional<PlatformValue> userInfo;
};

void StoreLocalNotification(const PlatformLocalNotification& notification);
// A payload that is not a dictionary gives a record of defaults.
void StoreRemoteNotification(const PlatformValue& payload);
void StoreDeviceToken(const uint8_t* token, size_t length);
// A null or empty description stores "unknown error".
void StoreRegistrationError(const char* description);

// The payload's record: "aps" gives the alert body, has action, badge and sound; each value of
// another kind than the one it must be keeps its default.
RemoteNotificationRecord ParseRemoteNotification(const PlatformValue& payload);

const std::vector<PlatformLocalNotification>& GetReceivedLocalNotifications();
const std::vector<RemoteNotificationRecord>& GetReceivedRemoteNotifications();
// Empty before the first registration.
const std::vector<uint8_t>& GetDeviceToken();
const std::string& GetRegistrationError();
// Tests only: everything received forgotten.
void ClearNotificationStore();

// The script side's calendar numbers and the system's calendar identifiers, both ways.
struct CalendarMaps
{
    std::map<int32_t, std::string> calendarByNumber;
    std::map<std::string, int32_t> numberByCalendar;
};

// Numbers 0 to 6 always, 7 to 10 from system version 4.0.
CalendarMaps BuildCalendarMaps(const char* systemVersion);
// Built once, from the system's version.
const CalendarMaps& GetCalendarMaps();
