#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text work of HUD messages without the engine: box wrapping over a font ladder and the
// replacement of button tokens by blanks. Fonts are ladder indices; sizes come from the caller.
namespace Game::MessageLayout
{
struct Size
{
    float width = 0.0f;
    float height = 0.0f;
};

// The size of a text in the ladder's font at an index.
using Measurer = std::function<Size(std::u16string_view text, int32_t fontIndex)>;

struct WrapResult
{
    std::u16string text;
    int32_t fontIndex = 0;
    bool usedFallback = false;
};

// Wraps `text` into a box `width` x `height` that keeps `numInputs` button rows free, in the font at
// `fontIndex`, stepping down towards index 0 while the result is too tall when `shrink` is set. A word wider
// than the box in font 0 replaces the whole text by the fallback. The result ends with one word
// separator; every separator at which a line ends becomes a line break, and a word wider than a line
// of the current font stands alone on its line.
WrapResult WrapIntoBox(std::u16string_view text, float width, float height, int32_t numInputs, int32_t fontIndex,
                       bool shrink, const Measurer& measure);

// One line-breaking pass of `working` (which ends with a separator) in one font.
std::u16string WrapLines(std::u16string_view working, float width, int32_t fontIndex, const Measurer& measure);

// Scans `text` for the tokens in their order of precedence; each token found has every occurrence
// replaced by `blankFor(token)` separators, and its index is appended to the result. A window is
// tested at every start up to the last four characters; a negative blank count leaves the token in
// the text and unrecorded (its icon is missing).
std::vector<int32_t> ReplaceTokens(std::u16string& text, std::span<const char16_t* const> tokens,
                                   const std::function<int32_t(int32_t token)>& blankFor);
} // namespace Game::MessageLayout
