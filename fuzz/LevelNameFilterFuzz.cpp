// The level editor's text filter and the level-name rule over arbitrary text, arbitrary illegal
// characters, an arbitrary or the game's allowed set and an arbitrary glyph test. The filter never
// drops a character of a message; a level name that comes out is at most 36 characters, passes the
// rule against the same illegal characters (or is the default name) and holds no separator, no "..",
// no control character and no NUL.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/Editor/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
std::u16string ReadUnits(FuzzInput& in, size_t count)
{
    std::u16string units;
    for (size_t i = 0; i < count; ++i)
    {
        units.push_back(char16_t(in.Read(2)));
    }
    return units;
}

bool IsSafeName(std::u16string_view name)
{
    if (name.size() > size_t(Game::MKLevelEditor::kMaxLevelNameLength) || name == u"." ||
        name.find(u"..") != std::u16string_view::npos)
    {
        return false;
    }
    for (char16_t c : name)
    {
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\')
        {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint32_t flags = in.Read(1);
    const bool name = (flags & 1) != 0;
    const uint32_t glyphMask = in.Read(1);
    std::u16string illegal = ReadUnits(in, in.Read(1));
    if ((flags & 4) != 0)
    {
        // The class set-up's 128 zero characters.
        illegal.assign(128, u'\0');
    }
    std::u16string allowed;
    if ((flags & 2) != 0)
    {
        allowed = ReadUnits(in, in.Read(1));
    }
    else
    {
        allowed = std::u16string(Game::LevelEditorTexts::kAllowedBase) + Game::LevelEditorTexts::kAllowedExtra;
    }
    size_t rest = 0;
    in.Rest(rest);
    const std::u16string text = ReadUnits(in, rest / 2);

    const auto hasGlyph = [glyphMask](char16_t c)
    {
        return glyphMask == 0 || ((c * 31u + glyphMask) & 7u) != 0;
    };
    const std::u16string out = Game::MKLevelEditor::FilterText(text, name, allowed, illegal, hasGlyph);
    if (!name)
    {
        if (out.size() != text.size())
        {
            __builtin_trap();
        }
        return 0;
    }
    if (text.empty() != out.empty())
    {
        __builtin_trap();
    }
    if (!out.empty())
    {
        const std::string_view defaultName = Game::Level::kDefaultName;
        const std::u16string fallback(defaultName.begin(), defaultName.end());
        if (!IsSafeName(out) || (out != fallback && !Game::LevelNameRule::Accepts(out, illegal)))
        {
            __builtin_trap();
        }
    }
    return 0;
}
