#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
// The web player's progress string in the preferences store: the best result of each campaign level
// in order, two characters each, a value of 9 or less after the pad character.
struct WebProgress
{
    static constexpr char16_t kPad = u'0';

    static std::u16string Encode(const std::vector<int32_t>& bestResults);
    // A slice that does not parse (or a last slice of one character) ends the list: the values before
    // it are kept.
    static std::vector<int32_t> Decode(std::u16string_view stored);
};
} // namespace Game
