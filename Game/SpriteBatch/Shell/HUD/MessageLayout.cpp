#include "Game/SpriteBatch/Shell/HUD/MessageLayout.h"

#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"

namespace Game::MessageLayout
{
namespace
{
constexpr char16_t kSeparator = HudTexts::kWordSeparator;

// Whether a word of the text, measured in the ladder's smallest font, is wider than the box.
bool HasWordWiderThan(std::u16string_view text, float width, const Measurer& measure)
{
    size_t wordStart = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != kSeparator)
        {
            continue;
        }
        if (measure(text.substr(wordStart, i - wordStart), 0).width > width)
        {
            return true;
        }
        wordStart = i + 1;
    }
    return false;
}
} // namespace

std::u16string WrapLines(std::u16string_view working, float width, int32_t fontIndex, const Measurer& measure)
{
    std::u16string output;
    output.reserve(working.size() + 8);
    size_t lineStart = 0;
    // The last separator of the current line at which the line still fitted, when there is one.
    bool hasBreak = false;
    size_t lastBreak = 0;
    size_t i = lineStart;
    while (i < working.size())
    {
        if (working[i] != kSeparator)
        {
            ++i;
            continue;
        }
        const std::u16string_view line = working.substr(lineStart, i - lineStart + 1);
        if (measure(line, fontIndex).width <= width)
        {
            hasBreak = true;
            lastBreak = i;
            ++i;
            continue;
        }
        // The line overflows: end it at the last separator that fitted, or, when its first word
        // alone is too wide, right after that word, which then overflows its line.
        const size_t end = hasBreak ? lastBreak : i;
        output.append(working.substr(lineStart, end - lineStart));
        output.push_back(HudTexts::kLineBreak);
        lineStart = end + 1;
        hasBreak = false;
        i = lineStart;
    }
    output.append(working.substr(lineStart));
    return output;
}

WrapResult WrapIntoBox(std::u16string_view text, float width, float height, int32_t numInputs, int32_t fontIndex,
                       bool shrink, const Measurer& measure)
{
    WrapResult result;
    std::u16string working(text);
    if (HasWordWiderThan(text, width, measure))
    {
        working = HudTexts::kLongWordFallback;
        result.usedFallback = true;
    }
    working.push_back(kSeparator);
    const float limit = height - float(numInputs) * 56.0f + 16.0f;
    int32_t n = fontIndex < 0 ? 0 : fontIndex;
    for (;;)
    {
        result.text = WrapLines(working, width, n, measure);
        if (shrink && n >= 1 && measure(result.text, n).height > limit)
        {
            --n;
            continue;
        }
        break;
    }
    result.fontIndex = n;
    return result;
}

std::vector<int32_t> ReplaceTokens(std::u16string& text, std::span<const char16_t* const> tokens,
                                   const std::function<int32_t(int32_t token)>& blankFor)
{
    constexpr size_t kLength = HudTexts::kButtonTokenLength;
    std::vector<int32_t> found;
    std::vector<bool> skipped(tokens.size(), false);
    // The characters a token can start with: a start holding none of them is passed over without
    // comparing every token against it, which took most of the help box's making.
    std::u16string starts;
    for (const char16_t* token : tokens)
    {
        if (token[0] != u'\0' && starts.find(token[0]) == std::u16string::npos)
        {
            starts.push_back(token[0]);
        }
    }
    // Every start is tested, the last four characters included.
    for (size_t i = 0; i + kLength <= text.size();)
    {
        if (starts.find(text[i]) == std::u16string::npos)
        {
            ++i;
            continue;
        }
        const std::u16string_view window = std::u16string_view(text).substr(i, kLength);
        int32_t hit = -1;
        for (size_t t = 0; t < tokens.size(); ++t)
        {
            if (!skipped[t] && window == std::u16string_view(tokens[t]))
            {
                hit = int32_t(t);
                break;
            }
        }
        if (hit < 0)
        {
            ++i;
            continue;
        }
        const int32_t blank = blankFor(hit);
        if (blank < 0)
        {
            skipped[size_t(hit)] = true;
            continue;
        }
        const std::u16string replacement(size_t(blank), kSeparator);
        const std::u16string_view token(tokens[size_t(hit)]);
        for (size_t at = text.find(token); at != std::u16string::npos; at = text.find(token, at + replacement.size()))
        {
            text.replace(at, token.size(), replacement);
        }
        found.push_back(hit);
        // An empty blank pulls the next characters to this start and may join its neighbours into a
        // token, so the windows that reach over the gap are tested again.
        if (blank > 0)
        {
            ++i;
        }
        else
        {
            i = i >= kLength - 1 ? i - (kLength - 1) : 0;
        }
    }
    return found;
}
} // namespace Game::MessageLayout
