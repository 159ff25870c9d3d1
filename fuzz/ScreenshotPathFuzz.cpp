// The screenshot's path check and temporary-file naming over arbitrary path strings (separators,
// "..", absolute roots, NUL and other control characters, very long names): a path the check takes
// is written to (its temporary file, then renamed into place) inside a scratch persistent-data folder
// under a scratch parent, and nothing may appear outside that folder. The first byte picks whether
// the input is taken as given or under the folder's own absolute path.
#include "Game/Scene/Camera/ScreenshotFiles.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct Scratch
{
    fs::path parent;
    fs::path root;

    Scratch()
    {
        parent = fs::temp_directory_path() / ("vorla-screenshot-fuzz-" + std::to_string(getpid()));
        root = parent / "persistent";
        fs::create_directories(root);
    }
};

const Scratch& TheScratch()
{
    static const Scratch scratch;
    return scratch;
}

// Everything under the parent but the persistent folder itself and what lies inside it.
bool AnythingOutside(const Scratch& scratch)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.parent, error))
    {
        if (entry.path() != scratch.root)
        {
            return true;
        }
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Scratch& scratch = TheScratch();
    if (size == 0)
    {
        return 0;
    }
    std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
    {
        path = scratch.root.string() + "/" + path;
    }
    std::string confined;
    if (!Game::Scene::ConfineScreenshotPath(scratch.root.string(), path, confined))
    {
        return 0;
    }
    // A taken path lies under the folder, whatever the file system makes of it.
    const std::string prefix = scratch.root.string() + "/";
    if (confined.compare(0, prefix.size(), prefix) != 0 || confined.find('\0') != std::string::npos)
    {
        abort();
    }
    const std::string temporary = Game::Scene::ScreenshotTemporaryPath(confined);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "png";
    }
    std::error_code error;
    fs::rename(temporary, confined, error);
    fs::remove(temporary, error);
    if (AnythingOutside(scratch))
    {
        abort();
    }
    // The folder is emptied for the next input.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.root, error))
    {
        fs::remove_all(entry.path(), error);
    }
    return 0;
}
