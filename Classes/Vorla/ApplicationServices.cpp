/*
 * Serves folder paths from function-local statics: the first call makes the copy and later calls
 * return the same pointer.
 */
#include "Classes/Vorla/ApplicationServices.h"

#include "Platform/Application/AppKitInfo.h"
#include "Runtime/Core/Files/PlatformFolders.h"

#include <cstring>
#include <string>

bool gyroscopeEnabled = false;

namespace
{
// The heap copy outlives the path object it came from. Nothing frees it, so call this only to fill
// a static.
const char* ServicesKeep(const FileString& path)
{
    return strdup(path.c_str());
}
} // namespace

const char* VorlaGetBundlePath()
{
    static const char* path = ServicesKeep(GetApplicationBundlePath());
    return path;
}

const char* VorlaGetDocumentsPath()
{
    static const char* path = ServicesKeep(GetUserDocumentsPath());
    return path;
}

const char* VorlaGetLibraryPath()
{
    static const char* path = ServicesKeep(GetUserLibraryPath());
    return path;
}

const char* VorlaGetCachesPath()
{
    static const char* path = ServicesKeep(GetUserCachesPath());
    return path;
}

const char* const* VorlaSystemFontFolders()
{
    static const char* const folders[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                                          "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra", nullptr};
    return folders;
}

void VorlaDisableGyroscope()
{
    gyroscopeEnabled = false;
}

const char* VorlaLaunchStoryboardName()
{
    // Backs the returned pointer. Each call reads the property again into this same string, so a
    // caller that keeps the text should copy it.
    static std::string name;
    return VorlaKit::InfoString("UILaunchStoryboardName", name) ? name.c_str() : nullptr;
}
