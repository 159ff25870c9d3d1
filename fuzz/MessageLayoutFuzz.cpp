// HUD message layout over arbitrary text, box sizes (zero, negative, huge and non-finite included),
// button-row counts and fonts of a six-step ladder, measured by a stand-in font whose characters
// differ in width. Wrapping ends and keeps every character in order (each line break stands for one
// separator), or gives the whole fallback text. Token scanning ends, leaves no token but those whose
// icon is missing, and keeps every other character in order.
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MessageLayout.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace
{
using namespace Game::MessageLayout;

// Characters biased towards separators, line breaks and the tokens' letters.
constexpr char16_t kAlphabet[] = u" \n[]BAXYSTKLRDUPMEF5QZCabc<>#é";

Size Measure(std::u16string_view text, int32_t font)
{
    float widest = 0.0f;
    float width = 0.0f;
    float lines = 1.0f;
    for (char16_t c : text)
    {
        if (c == u'\n')
        {
            lines += 1.0f;
            width = 0.0f;
            continue;
        }
        width += float(c % 7 + 1) * float(font + 3);
        widest = std::max(widest, width);
    }
    return {widest, lines * float(18 + 6 * font)};
}

float ReadSize(FuzzInput& in)
{
    const uint32_t bits = in.Read(4);
    switch (bits & 3u)
    {
        case 0:
            return float(int32_t(bits) >> 2) / 64.0f;
        case 1:
            return float(bits >> 2);
        default:
        {
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
    }
}

void Fail()
{
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const float width = ReadSize(in);
    const float height = ReadSize(in);
    const int32_t numInputs = int32_t(in.Read(1) % 6) - 1;
    const int32_t font = int32_t(in.Read(1) % 6);
    const bool shrink = (in.Read(1) & 1u) != 0;
    const uint32_t blanks = in.Read(4);
    size_t count = 0;
    const uint8_t* rest = in.Rest(count);
    std::u16string text;
    for (size_t i = 0; i < count; ++i)
    {
        text.push_back(rest[i] < 128 ? kAlphabet[rest[i] % (std::size(kAlphabet) - 1)] : char16_t(rest[i] * 61));
    }

    const WrapResult wrapped = WrapIntoBox(text, width, height, numInputs, font, shrink, Measure);
    if (wrapped.fontIndex < 0 || wrapped.fontIndex > font)
    {
        Fail();
    }
    std::u16string joined = wrapped.text;
    std::u16string expected = wrapped.usedFallback ? std::u16string(Game::HudTexts::kLongWordFallback) : text;
    expected.push_back(Game::HudTexts::kWordSeparator);
    std::replace(joined.begin(), joined.end(), Game::HudTexts::kLineBreak, Game::HudTexts::kWordSeparator);
    std::replace(expected.begin(), expected.end(), Game::HudTexts::kLineBreak, Game::HudTexts::kWordSeparator);
    if (joined != expected)
    {
        Fail();
    }

    // Each token's blank: 0 to 7 separators, or missing (-1) for the tokens whose bit pair says so.
    const auto blankFor = [&](int32_t token) -> int32_t
    {
        const uint32_t pick = (blanks >> (token % 16 * 2)) & 3u;
        return pick == 3u ? -1 : int32_t(pick * 3u + uint32_t(token) % 2u);
    };
    std::u16string scanned = text;
    const std::span<const char16_t* const> tokens(Game::HudTexts::kButtonTokens);
    ReplaceTokens(scanned, tokens, blankFor);
    for (size_t t = 0; t < tokens.size(); ++t)
    {
        if (blankFor(int32_t(t)) >= 0 && scanned.find(tokens[t]) != std::u16string::npos)
        {
            Fail();
        }
    }
    size_t from = 0;
    for (char16_t c : scanned)
    {
        if (c == Game::HudTexts::kWordSeparator)
        {
            continue;
        }
        from = text.find(c, from);
        if (from == std::u16string::npos)
        {
            Fail();
        }
        ++from;
    }
    return 0;
}
