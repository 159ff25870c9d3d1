#include "Game/Scene/Camera/ScreenshotFiles.h"

#include "Game/Scene/Camera/CameraNames.h"
#include "Runtime/Core/Files/ApplicationFolders.h"

namespace Game::Scene
{
bool ConfineScreenshotPath(const std::string& root, const std::string& path, std::string& confined)
{
    if (root.empty() || path.find('\0') != std::string::npos)
    {
        return false;
    }
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
    {
        base.pop_back();
    }
    std::string name = path;
    if (!path.empty() && path.front() == '/')
    {
        // An absolute path is taken only under the root itself.
        if (path.compare(0, base.size(), base) != 0 || path.size() <= base.size() || path[base.size()] != '/')
        {
            return false;
        }
        name = path.substr(base.size() + 1);
    }
    FileString joined;
    if (!JoinConfinedPath(base.c_str(), name.c_str(), joined))
    {
        return false;
    }
    confined = joined.c_str();
    return true;
}

std::string ScreenshotTemporaryPath(const std::string& confined)
{
    return confined + CameraNames::kScreenshotTemporarySuffix;
}
} // namespace Game::Scene
