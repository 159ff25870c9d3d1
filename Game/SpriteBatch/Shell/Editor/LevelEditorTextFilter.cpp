// The filter of typed texts on its own, free of the shell, so the name rules can be exercised
// with any character sets.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/Editor/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"

namespace Game
{
std::u16string MKLevelEditor::FilterText(std::u16string_view str, bool b, std::u16string_view allowed,
                                         std::u16string_view illegal, const std::function<bool(char16_t)>& hasGlyph)
{
    std::u16string text(str);
    // Each pass replaces, never drops, so one rejected character stays one character.
    for (char16_t& c : text)
    {
        if (allowed.find(c) == std::u16string_view::npos)
        {
            c = LevelEditorTexts::kReplacement;
        }
    }
    for (char16_t& c : text)
    {
        if (!hasGlyph(c))
        {
            c = LevelEditorTexts::kReplacement;
        }
    }
    if (!b)
    {
        return text;
    }
    for (char16_t& c : text)
    {
        if (illegal.find(c) != std::u16string_view::npos)
        {
            c = LevelEditorTexts::kReplacement;
        }
    }
    if (text.size() > size_t(kMaxLevelNameLength))
    {
        text.resize(size_t(kMaxLevelNameLength));
    }
    // Whatever the allowed set and the illegal characters hold, a name that could not name a file
    // in its folder (".", "..", a separator, a control character) never leaves the filter; nor does
    // a name holding "..", which a path could mistake for the parent folder.
    if (!text.empty() && (!LevelNameRule::Accepts(text, illegal) || text.find(u"..") != std::u16string::npos))
    {
        const std::string_view fallback = Level::kDefaultName;
        text.assign(fallback.begin(), fallback.end());
    }
    return text;
}
} // namespace Game
