/*
 * Checks how notification data is parsed, kept and looked up. Payloads built from small value
 * helpers go through the parser and are compared field by field with the expected record. The
 * store test then passes local, remote, token and error data through process-wide storage, which
 * it clears before and after. The calendar test compares the sizes and a few entries of the two
 * lookup maps for several system versions.
 */
#include "Runtime/Platform/NotificationStore.h"

#include <gtest/gtest.h>

namespace
{
// Adds the entries in the order listed. Calls nest, so a whole payload can be written as one
// expression in the case table.
PlatformValue Dict(std::initializer_list<std::pair<const char*, PlatformValue>> entries)
{
    PlatformValue value = PlatformValue::Dictionary();
    for (const auto& [key, entry] : entries)
    {
        value.Set(key, entry);
    }
    return value;
}

PlatformValue Text(const char* text)
{
    return PlatformValue::Text(text);
}

PlatformValue Number(int64_t number)
{
    return PlatformValue::Integer(number);
}
} // namespace

TEST(NotificationStore, RemotePayloadsBecomeFlatRecordsAndWrongKindsKeepTheirDefaults)
{
    struct Case
    {
        const char* what;
        PlatformValue payload;
        const char* body;
        // True unless an alert dictionary holds a "show-view" that is false or the number 0; a
        // payload without an alert keeps true.
        bool hasAction;
        // Numbers are converted into the int32_t range: 3.9 becomes 3 and 2^40 becomes INT32_MAX.
        // The text "3" is not parsed and leaves 0.
        int32_t badge;
        const char* sound;
        // The payload's keys other than "aps", or nullopt when none remain. An "aps" of the wrong
        // kind is left out too, and a payload that is not a dictionary gives nullopt.
        std::optional<PlatformValue> userInfo;
    };

    const Case cases[] = {
        {"the usual payload",
         Dict({{"aps", Dict({{"alert", Text("Hi")}, {"badge", Number(3)}, {"sound", Text("chime")}})},
               {"id", Number(7)}}),
         "Hi", true, 3, "chime", Dict({{"id", Number(7)}})},
        {"an alert dictionary",
         Dict({{"aps", Dict({{"alert", Dict({{"body", Text("B")}, {"show-view", PlatformValue::Bool(false)}})}})}}),
         "B", false, 0, "", std::nullopt},
        {"show-view as a number", Dict({{"aps", Dict({{"alert", Dict({{"show-view", Number(0)}})}})}}), "", false, 0,
         "", std::nullopt},
        {"no aps keeps every key in order", Dict({{"b", Text("x")}, {"a", Number(1)}}), "", true, 0, "",
         Dict({{"b", Text("x")}, {"a", Number(1)}})},
        {"wrong kinds", Dict({{"aps", Dict({{"alert", Number(5)}, {"badge", Text("3")}, {"sound", Number(1)}})}}), "",
         true, 0, "", std::nullopt},
        {"a real badge is truncated", Dict({{"aps", Dict({{"badge", PlatformValue::Real(3.9)}})}}), "", true, 3, "",
         std::nullopt},
        {"a huge badge saturates", Dict({{"aps", Dict({{"badge", Number(int64_t(1) << 40)}})}}), "", true, INT32_MAX,
         "", std::nullopt},
        {"aps that is not a dictionary", Dict({{"aps", Text("x")}}), "", true, 0, "", std::nullopt},
        {"a payload that is not a dictionary", Text("x"), "", true, 0, "", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RemoteNotificationRecord record = ParseRemoteNotification(c.payload);
        EXPECT_EQ(record.alertBody, c.body);
        EXPECT_EQ(record.hasAction, c.hasAction);
        EXPECT_EQ(record.badgeNumber, c.badge);
        EXPECT_EQ(record.soundName, c.sound);
        EXPECT_EQ(record.userInfo, c.userInfo);
    }
}

TEST(NotificationStore, TheStoreKeepsCopiesTheTokenAndTheErrorText)
{
    // The store outlives a single test, so the counts of one and the empty error text below need
    // it emptied first.
    ClearNotificationStore();
    PlatformLocalNotification local;
    local.alertBody = "wake";
    local.userInfo = Dict({{"k", Text("v")}});
    StoreLocalNotification(local);
    // Changing the source after storing it shows that the store holds its own copy: the text read
    // back has to stay "wake".
    local.alertBody = "changed";
    StoreRemoteNotification(Dict({{"aps", Dict({{"alert", Text("Hi")}})}}));
    uint8_t token[] = {1, 2, 3};
    StoreDeviceToken(token, sizeof(token));
    // The caller's buffer may be reused after the call; the stored token still begins with 1.
    token[0] = 9;
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedLocalNotifications()[0].alertBody, "wake");
    EXPECT_EQ(GetReceivedLocalNotifications()[0].userInfo, Dict({{"k", Text("v")}}));
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[0].alertBody, "Hi");
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{1, 2, 3}));

    // An empty text means that no error was stored. A null or empty error is therefore stored as
    // "unknown error", which keeps a failure without a description apart from no failure.
    EXPECT_EQ(GetRegistrationError(), "");
    StoreRegistrationError(nullptr);
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    StoreRegistrationError("no network");
    EXPECT_EQ(GetRegistrationError(), "no network");
    StoreRegistrationError("");
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    ClearNotificationStore();
}

// Versions from 4.0 on give 11 calendars and 3.2 gives 7. The "10.0" case needs the version
// compared as a number, since as text it would sort before "4.0".
TEST(NotificationStore, CalendarMapsGrowFromSystemVersionFour)
{
    struct Case
    {
        const char* version;
        size_t entries;
    };

    for (const Case c : {Case{"8.2", 11}, Case{"10.0", 11}, Case{"4.0", 11}, Case{"3.2", 7}})
    {
        SCOPED_TRACE(c.version);
        const CalendarMaps maps = BuildCalendarMaps(c.version);
        EXPECT_EQ(maps.calendarByNumber.size(), c.entries);
        // Equal sizes show that the two maps mirror each other; a name used for two numbers would
        // make this one smaller.
        EXPECT_EQ(maps.numberByCalendar.size(), c.entries);
        // Numbers 0 and 6 are checked for each version, so they have to be in the short map as
        // well as the long one.
        EXPECT_EQ(maps.calendarByNumber.at(0), "NSGregorianCalendar");
        EXPECT_EQ(maps.numberByCalendar.at("NSJapaneseCalendar"), 6);
    }
    EXPECT_EQ(BuildCalendarMaps("8.2").numberByCalendar.at("NSISO8601Calendar"), 10);
    // The accessor without a version is expected to give the long map.
    EXPECT_EQ(GetCalendarMaps().calendarByNumber.size(), 11u);
}
