#pragma once

#include <string>
#include <string_view>

namespace Game
{
// The one rule a level name passes before it names a file: not empty, at most 64 characters, no
// path separator, not "." or "..", no control character and none of the level editor's illegal
// characters. Names come from the editor, from downloaded level files and from the custom-level
// list, so the rule runs before any of them reaches the file system.
struct LevelNameRule
{
    static constexpr size_t kMaxLength = 64;

    static bool Accepts(std::u16string_view name, std::u16string_view illegalChars);

    // The level file of an accepted name: the folder (below the custom folder) joined with the name
    // and the extension, confined to the folder. False for a refused name or a path that would leave
    // the folder; `path` is then untouched.
    static bool LevelFilePath(const std::string& folder, std::u16string_view name, std::u16string_view illegalChars,
                              const std::string& extension, std::string& path);
};
} // namespace Game
