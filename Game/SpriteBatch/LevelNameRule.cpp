/*
 * Turns a level name into a file path. Accepts screens the name alone, and LevelFilePath joins
 * folder, name and extension only after that screening and a confined join both succeed.
 */
#include "Game/SpriteBatch/LevelNameRule.h"

#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Files/ApplicationFolders.h"

namespace Game
{
bool LevelNameRule::Accepts(std::u16string_view name, std::u16string_view illegalChars)
{
    if (name.empty() || name.size() > kMaxLength || name == u"." || name == u"..")
    {
        return false;
    }
    for (char16_t c : name)
    {
        // Refusing both slashes keeps an accepted name a single path component.
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || illegalChars.find(c) != std::u16string_view::npos)
        {
            return false;
        }
    }
    return true;
}

bool LevelNameRule::LevelFilePath(const std::string& folder, std::u16string_view name, std::u16string_view illegalChars,
                                  const std::string& extension, std::string& path)
{
    if (!Accepts(name, illegalChars) || extension.find('/') != std::string::npos)
    {
        return false;
    }
    FileString joined;
    if (!JoinConfinedPath(folder.c_str(), (Managed::ToUtf8(Managed::NewString(name)) + extension).c_str(), joined))
    {
        return false;
    }
    // Written only on success, so a false return leaves the caller's path as it was.
    path.assign(joined.c_str(), joined.size());
    return true;
}
} // namespace Game
