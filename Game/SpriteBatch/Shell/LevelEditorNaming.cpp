// The editor's filter of typed texts: level names and info-point messages.
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/SpriteFont.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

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
    // in its folder (".", "..", a separator, a control character) never leaves the filter.
    if (!text.empty() && !LevelNameRule::Accepts(text, illegal))
    {
        const std::string_view fallback = Level::kDefaultName;
        text.assign(fallback.begin(), fallback.end());
    }
    return text;
}

Managed::String* MKLevelEditor::Evaluatestring(Managed::String* str, bool b)
{
    if (str == nullptr)
    {
        return nullptr;
    }
    const std::u16string_view text = Managed::StringView(str);
    if (text.empty())
    {
        return str;
    }
    SpriteFont* font = MKMain::Font24;
    const std::u16string filtered =
        FilterText(text, b, Managed::StringView(strAllowed), IllegalChars,
                   [font](char16_t c) { return font != nullptr && font->Font != nullptr && font->HasChar(c); });
    Managed::String* result = Managed::NewString(std::u16string_view(filtered));
    if (b)
    {
        retval = result;
    }
    return result;
}
} // namespace Game
