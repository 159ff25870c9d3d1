// The editor's filter of typed texts: level names and info-point messages.
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

namespace Game
{
// Turns typed text into text the editor accepts, by handing FilterText the editor's character sets
// and a glyph test. Null and empty input come back unchanged.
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
    // Without a usable font the glyph test fails for each character, turning it into an
    // underscore.
    SpriteFont* font = MKMain::Font24;
    const std::u16string filtered =
        FilterText(text, b, Managed::StringView(strAllowed), IllegalChars,
                   [font](char16_t c) { return font != nullptr && font->Font != nullptr && font->HasChar(c); });
    Managed::String* result = Managed::NewString(std::u16string_view(filtered));
    // Level names are also kept in retval; message texts leave it alone.
    if (b)
    {
        retval = result;
    }
    return result;
}
} // namespace Game
