#include "Game/SpriteBatch/Records/LevelNameRule.h"

#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Files/ApplicationFolders.h"

#include <algorithm>
#include <bitset>

namespace Game
{
namespace
{
// The illegal characters come from a stored file and may be many: past a few, they are looked up in
// a table of every UTF-16 unit rather than searched for once per character of the name.
bool HasAnyOf(std::u16string_view name, std::u16string_view units)
{
    if (units.size() <= 32)
    {
        return name.find_first_of(units) != std::u16string_view::npos;
    }
    std::bitset<0x10000> table;
    for (char16_t c : units)
    {
        table.set(c);
    }
    return std::any_of(name.begin(), name.end(), [&table](char16_t c) { return table.test(c); });
}
} // namespace

bool LevelNameRule::Accepts(std::u16string_view name, std::u16string_view illegalChars)
{
    if (name.empty() || name.size() > kMaxLength || name == u"." || name == u"..")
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
    return !HasAnyOf(name, illegalChars);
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
    path.assign(joined.c_str(), joined.size());
    return true;
}
} // namespace Game
