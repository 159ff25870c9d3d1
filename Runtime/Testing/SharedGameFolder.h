#pragma once

// The game folder a whole test run shares. CTest's fixture entry builds it once with the data
// builder's `--game` and names it in VORLA_TEST_GAME_FOLDER (a bundle: its data in Data/); tests that
// only read the game's data take it from there instead of building a folder of their own. A test
// program run by hand, without the variable, builds its own as before.

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace TestGameFolder
{
// The shared bundle, or empty when the run names none or it was not built.
inline std::filesystem::path SharedBundle()
{
    const char* named = std::getenv("VORLA_TEST_GAME_FOLDER");
    if (named == nullptr || named[0] == '\0')
    {
        return {};
    }
    const std::filesystem::path bundle(named);
    std::error_code error;
    return std::filesystem::is_directory(bundle / "Data", error) ? bundle : std::filesystem::path();
}

// Makes `data`, a bundle's Data folder, a link to the shared bundle's data; false when there is
// none or the link cannot be made, and the caller builds the folder itself.
inline bool LinkSharedData(const std::filesystem::path& data)
{
    const std::filesystem::path shared = SharedBundle();
    if (shared.empty())
    {
        return false;
    }
    std::error_code error;
    std::filesystem::remove_all(data, error);
    std::filesystem::create_directories(data.parent_path(), error);
    std::filesystem::create_directory_symlink(std::filesystem::absolute(shared / "Data"), data, error);
    return !error;
}
} // namespace TestGameFolder
