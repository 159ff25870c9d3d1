#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text work of the main menu's news line and its web links, on UTF-16 text as the managed
// strings hold it, apart from the behaviours so it can be checked and fuzzed on its own.
namespace Game::Scene::NewsFile
{
// The settings: the news file's address (empty: nothing is requested) and the host names, separated
// by spaces, a link may open (empty: no link opens).
inline constexpr const char* kAddressSetting = "VorlaGame.NewsFileAddress";
inline constexpr const char* kAllowedHostsSetting = "VorlaGame.LinkAllowedHosts";
// A longer answer counts as a failed request.
inline constexpr size_t kMaxBytes = size_t(64) << 10;
// The characters that make a line visible; a line without any of them is blank.
inline constexpr std::u16string_view kPermissible =
    u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;!?'\"()[]/\\-_+=&%#~@*$";
inline constexpr size_t kContentLines = 7;

// True when no character of `text` is in `permissible` (so also for the empty text).
bool OnlyWhiteSpace(std::u16string_view text, std::u16string_view permissible);

// The lines between the characters of `newline` that are not blank, in order.
std::vector<std::u16string> KeptLines(std::u16string_view text, std::u16string_view newline,
                                      std::u16string_view permissible);

// A calendar date of the Gregorian calendar that exists (years 1 to 9999).
bool IsValidDate(int32_t year, int32_t month, int32_t day);

// The date's default text form, "M/d/yyyy h:mm:ss AM" at midnight.
std::string DateText(int32_t year, int32_t month, int32_t day);

// A link with every character removed that is not a level-name character or one of ".:/?=&%#~+".
std::u16string FilterLink(std::u16string_view link);

// Whether the filtered link is an https address whose host (compared ignoring case, without port)
// is one of the space-separated names of `allowedHosts`.
bool IsAllowedLink(std::u16string_view link, std::string_view allowedHosts);

// An https address of printable ASCII with a host: what the news request may be sent to.
bool IsRequestAddress(std::string_view address);
} // namespace Game::Scene::NewsFile
