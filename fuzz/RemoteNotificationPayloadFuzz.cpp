// Arbitrary bytes as a JSON payload (kept in its order, at most 64 levels deep; text that does not
// parse is skipped) made a platform value, then through the remote notification store: nothing may
// crash, a value of the wrong kind keeps its default, texts stay valid UTF-8, and the user info holds
// exactly the payload's top-level keys but "aps".
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Platform/NotificationStore.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// The store's calendar maps read the system version; the platform layer is not linked here.
const char* VorlaSystemVersion()
{
    return "8.2";
}

namespace
{
constexpr int kMaxDepth = 64;

PlatformValue ToValue(const nlohmann::ordered_json& json)
{
    switch (json.type())
    {
        case nlohmann::ordered_json::value_t::boolean:
            return PlatformValue::Bool(json.get<bool>());
        case nlohmann::ordered_json::value_t::number_integer:
            return PlatformValue::Integer(json.get<int64_t>());
        case nlohmann::ordered_json::value_t::number_unsigned:
            return PlatformValue::Real(double(json.get<uint64_t>()));
        case nlohmann::ordered_json::value_t::number_float:
            return PlatformValue::Real(json.get<double>());
        case nlohmann::ordered_json::value_t::string:
            return PlatformValue::Text(json.get_ref<const std::string&>());
        case nlohmann::ordered_json::value_t::array:
        {
            PlatformValue array = PlatformValue::Array();
            for (const auto& item : json)
            {
                array.Append(ToValue(item));
            }
            return array;
        }
        case nlohmann::ordered_json::value_t::object:
        {
            PlatformValue dictionary = PlatformValue::Dictionary();
            for (const auto& [key, item] : json.items())
            {
                dictionary.Set(key, ToValue(item));
            }
            return dictionary;
        }
        default:
            return PlatformValue();
    }
}

bool ValidUtf8(const std::string& text)
{
    try
    {
        (void)nlohmann::json(text).dump();
        return true;
    }
    catch (const nlohmann::json::exception&)
    {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int depth = 0;
    bool tooDeep = false;
    const auto limit = [&](int level, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&)
    {
        if (event == nlohmann::ordered_json::parse_event_t::object_start ||
            event == nlohmann::ordered_json::parse_event_t::array_start)
        {
            depth = level + 1;
            tooDeep = tooDeep || depth > kMaxDepth;
        }
        return !tooDeep;
    };
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(data, data + size, limit, /*allow_exceptions=*/false);
    if (json.is_discarded() || tooDeep)
    {
        return 0;
    }
    const PlatformValue payload = ToValue(json);
    ClearNotificationStore();
    StoreRemoteNotification(payload);
    if (GetReceivedRemoteNotifications().size() != 1)
    {
        __builtin_trap();
    }
    const RemoteNotificationRecord& record = GetReceivedRemoteNotifications()[0];
    if (!ValidUtf8(record.alertBody) || !ValidUtf8(record.soundName))
    {
        __builtin_trap();
    }
    size_t others = 0;
    for (const PlatformValue::Entry& entry : payload.Entries())
    {
        if (entry.first == "aps")
        {
            continue;
        }
        ++others;
        const PlatformValue* kept = record.userInfo.has_value() ? record.userInfo->Find(entry.first) : nullptr;
        // A repeated key keeps its last value, as the dictionary the payload became does.
        if (kept == nullptr || !(*kept == *payload.Find(entry.first)))
        {
            __builtin_trap();
        }
    }
    if (record.userInfo.has_value() != (others > 0) ||
        (record.userInfo.has_value() && record.userInfo->Entries().size() != others))
    {
        __builtin_trap();
    }
    const PlatformValue* aps = payload.Find("aps");
    const PlatformValue* badge = aps != nullptr ? aps->Find("badge") : nullptr;
    if (record.badgeNumber != 0 && (badge == nullptr || badge->GetKind() == PlatformValue::Kind::Text))
    {
        __builtin_trap();
    }
    return 0;
}
