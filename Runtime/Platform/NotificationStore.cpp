/*
 * Keeps received notifications, the device token and the last registration error in one
 * process-wide store, and flattens remote payloads before storing them. The getters hand out
 * references into that store rather than copies. The calendar maps are separate from it: a fixed
 * table, cut to a length that depends on the system version, read in both directions.
 */
#include "Runtime/Platform/NotificationStore.h"

#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Platform/DeviceInfo.h"

#include <limits>

namespace
{
struct NotificationStore
{
    std::vector<PlatformLocalNotification> local;
    std::vector<RemoteNotificationRecord> remote;
    std::vector<uint8_t> token;
    std::string error;
};

// Built on first use, so it does not depend on the initialization order of other files' globals.
NotificationStore& Store()
{
    static NotificationStore store;
    return store;
}

// The position in this table is the script-side number, so entries must not be reordered.
constexpr const char* kCalendars[] = {
    "NSGregorianCalendar", "NSBuddhistCalendar",     "NSChineseCalendar",  "NSHebrewCalendar",
    "NSIslamicCalendar",   "NSIslamicCivilCalendar", "NSJapaneseCalendar", "NSRepublicOfChinaCalendar",
    "NSPersianCalendar",   "NSIndianCalendar",       "NSISO8601Calendar",
};

// A number saturated to 32 bits, a real truncated; none for another kind.
std::optional<int32_t> BadgeValue(const PlatformValue& value)
{
    // A bool is refused here although AsInteger would convert it: a badge of true leaves the
    // default 0.
    if (value.GetKind() != PlatformValue::Kind::Integer && value.GetKind() != PlatformValue::Kind::Real)
    {
        return std::nullopt;
    }
    const int64_t number = value.AsInteger();
    // The 64-bit value is compared before narrowing, so 3000000000 becomes 2147483647 instead of
    // wrapping.
    if (number > std::numeric_limits<int32_t>::max())
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (number < std::numeric_limits<int32_t>::min())
    {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(number);
}

void ReadAps(const PlatformValue& aps, RemoteNotificationRecord& record)
{
    // The alert is either a dictionary with a body or the text itself; both forms end in the same
    // field.
    if (const PlatformValue* alert = aps.Find("alert"))
    {
        if (alert->GetKind() == PlatformValue::Kind::Dictionary)
        {
            const PlatformValue* body = alert->Find("body");
            if (body != nullptr && body->GetKind() == PlatformValue::Kind::Text)
            {
                record.alertBody = body->AsText();
            }
            const PlatformValue* showView = alert->Find("show-view");
            // Any number counts, bools included: 0 or false clears the action, while a text keeps
            // the default true.
            if (showView != nullptr && showView->IsNumber())
            {
                record.hasAction = showView->AsBool();
            }
        }
        else if (alert->GetKind() == PlatformValue::Kind::Text)
        {
            record.alertBody = alert->AsText();
        }
    }
    if (const PlatformValue* badge = aps.Find("badge"))
    {
        if (const std::optional<int32_t> number = BadgeValue(*badge))
        {
            record.badgeNumber = *number;
        }
    }
    if (const PlatformValue* sound = aps.Find("sound");
        sound != nullptr && sound->GetKind() == PlatformValue::Kind::Text)
    {
        record.soundName = sound->AsText();
    }
}
} // namespace

RemoteNotificationRecord ParseRemoteNotification(const PlatformValue& payload)
{
    RemoteNotificationRecord record;
    for (const PlatformValue::Entry& entry : payload.Entries())
    {
        if (entry.first == "aps")
        {
            ReadAps(entry.second, record);
            continue;
        }
        // Created at the first key other than "aps", so a payload with only "aps" leaves it
        // without a value.
        if (!record.userInfo.has_value())
        {
            record.userInfo = PlatformValue::Dictionary();
        }
        record.userInfo->Set(entry.first, entry.second);
    }
    return record;
}

void StoreLocalNotification(const PlatformLocalNotification& notification)
{
    Store().local.push_back(notification);
}

void StoreRemoteNotification(const PlatformValue& payload)
{
    Store().remote.push_back(ParseRemoteNotification(payload));
}

void StoreDeviceToken(const uint8_t* token, size_t length)
{
    // A null token makes an empty range whatever the length, which empties the stored token.
    Store().token.assign(token, token != nullptr ? token + length : token);
}

void StoreRegistrationError(const char* description)
{
    Store().error = description != nullptr && description[0] != '\0' ? description : "unknown error";
}

const std::vector<PlatformLocalNotification>& GetReceivedLocalNotifications()
{
    // Storing another notification can reallocate the vector, so callers should not keep
    // references to its elements.
    return Store().local;
}

const std::vector<RemoteNotificationRecord>& GetReceivedRemoteNotifications()
{
    return Store().remote;
}

const std::vector<uint8_t>& GetDeviceToken()
{
    return Store().token;
}

const std::string& GetRegistrationError()
{
    return Store().error;
}

void ClearNotificationStore()
{
    // Assigns into the same static object, so references the getters returned earlier stay valid
    // and show the emptied members.
    Store() = NotificationStore();
}

CalendarMaps BuildCalendarMaps(const char* systemVersion)
{
    CalendarMaps maps;
    // The count must not exceed the table's 11 entries; older systems get numbers 0 to 6.
    const int32_t count = SystemVersionAtLeast(systemVersion, "4.0") ? 11 : 7;
    for (int32_t number = 0; number < count; ++number)
    {
        maps.calendarByNumber[number] = kCalendars[number];
        maps.numberByCalendar[kCalendars[number]] = number;
    }
    return maps;
}

const CalendarMaps& GetCalendarMaps()
{
    static const CalendarMaps maps = BuildCalendarMaps(VorlaSystemVersion());
    return maps;
}
