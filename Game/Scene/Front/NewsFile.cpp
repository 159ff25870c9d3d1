/*
 * Works on news and link text through free functions that share no state. KeptLines uses
 * OnlyWhiteSpace to drop blank lines, and the date pair checks and prints a day. A link goes
 * through FilterLink first and IsAllowedLink second, as the host check counts on the filtered
 * character set.
 */
#include "Game/Scene/Front/NewsFile.h"

namespace Game::Scene::NewsFile
{
namespace
{
// The campaign's level-name characters and what a web address needs besides.
constexpr std::u16string_view kLinkCharacters =
    u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-'!.:/?=&%#~+";
constexpr std::u16string_view kSecureScheme = u"https://";

// Folds A to Z only; other characters, accented letters included, pass unchanged.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool SameIgnoringCase(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would
        // widen to 0xFFE9.
        if (Lower(a[i]) != Lower(char16_t(static_cast<unsigned char>(b[i]))))
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool OnlyWhiteSpace(std::u16string_view text, std::u16string_view permissible)
{
    // Blank depends on the list alone: with kPermissible, a line holding just "é" counts as blank.
    for (char16_t c : text)
    {
        if (permissible.find(c) != std::u16string_view::npos)
        {
            return false;
        }
    }
    return true;
}

std::vector<std::u16string> KeptLines(std::u16string_view text, std::u16string_view newline,
                                      std::u16string_view permissible)
{
    std::vector<std::u16string> kept;
    size_t start = 0;
    // The <= lets the piece after a final separator be looked at too; start then passes the size
    // and the loop ends.
    while (start <= text.size())
    {
        // Each separator character cuts by itself. With "\r\n" as the set, "a\r\n\r\nb" gives "a",
        // three empty pieces and "b", and the empty ones are dropped as blank. With no separators
        // the whole text is one line.
        size_t end = newline.empty() ? std::u16string_view::npos : text.find_first_of(newline, start);
        if (end == std::u16string_view::npos)
        {
            end = text.size();
        }
        const std::u16string_view line = text.substr(start, end - start);
        if (!OnlyWhiteSpace(line, permissible))
        {
            kept.emplace_back(line);
        }
        start = end + 1;
    }
    return kept;
}

bool IsValidDate(int32_t year, int32_t month, int32_t day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
    {
        return false;
    }
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not, so day 29 of month 2 passes for the first two
    // only.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string DateText(int32_t year, int32_t month, int32_t day)
{
    std::string years = std::to_string(year);
    // Only the year is padded: 987, 5, 3 gives "5/3/0987 12:00:00 AM". The date is not checked
    // here.
    while (years.size() < 4)
    {
        years.insert(years.begin(), '0');
    }
    return std::to_string(month) + "/" + std::to_string(day) + "/" + years + " 12:00:00 AM";
}

std::u16string FilterLink(std::u16string_view link)
{
    std::u16string kept;
    kept.reserve(link.size());
    for (char16_t c : link)
    {
        if (kLinkCharacters.find(c) != std::u16string_view::npos)
        {
            kept.push_back(c);
        }
    }
    return kept;
}

bool IsAllowedLink(std::u16string_view link, std::string_view allowedHosts)
{
    // The scheme takes 8 characters, so a link must be longer than that to have a host.
    if (link.size() <= kSecureScheme.size() || !SameIgnoringCase(link.substr(0, kSecureScheme.size()), "https://"))
    {
        return false;
    }
    for (char16_t c : link)
    {
        // The filter keeps the space; an address holds none.
        if (c <= u' ' || c > u'~')
        {
            return false;
        }
    }
    const std::u16string_view rest = link.substr(kSecureScheme.size());
    // The host ends at the first of these characters, which relies on FilterLink having dropped
    // every '@'. From "Site:443/a" the host is "Site"; it matches the entry "site" but not
    // "my.site".
    const std::u16string_view host = rest.substr(0, rest.find_first_of(u"/?#:"));
    if (host.empty())
    {
        return false;
    }
    size_t start = 0;
    while (start < allowedHosts.size())
    {
        size_t end = allowedHosts.find(' ', start);
        if (end == std::string_view::npos)
        {
            end = allowedHosts.size();
        }
        const std::string_view name = allowedHosts.substr(start, end - start);
        // Doubled spaces in the list give empty names, which are passed over.
        if (!name.empty() && SameIgnoringCase(host, name))
        {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool IsRequestAddress(std::string_view address)
{
    constexpr std::string_view kScheme = "https://";
    // Unlike in IsAllowedLink, the scheme must be in lower case. The size test comes before the
    // index, so the character after the scheme exists when it is read.
    if (address.substr(0, kScheme.size()) != kScheme || address.size() == kScheme.size() ||
        address[kScheme.size()] == '/')
    {
        return false;
    }
    for (char c : address)
    {
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
        {
            return false;
        }
    }
    return true;
}
} // namespace Game::Scene::NewsFile
