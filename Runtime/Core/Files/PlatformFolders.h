#pragma once

#include "Runtime/Core/Containers/EngineString.h"

// Where the platform keeps the application and the user's folders. The engine asks through this
// one interface; the Linux default answers from the executable's folder and the XDG folders under
// HOME, and tests install their own so every folder lands in a temporary folder.
class PlatformFolders
{
public:
    virtual ~PlatformFolders() = default;

    // The application bundle's folder; empty when the platform gives none.
    virtual FileString GetApplicationBundlePath() const = 0;
    // The user's documents folder (persistent data); empty when there is none.
    virtual FileString GetUserDocumentsPath() const = 0;
    // The user's caches folder; empty when there is none.
    virtual FileString GetUserCachesPath() const = 0;
    // The user's home folder ("HOME"); empty when unset.
    virtual FileString GetHomePath() const = 0;

    // The application's library folder (the download cache lives below it); empty when there is none.
    virtual FileString GetUserLibraryPath() const { return FileString(); }
};

// The installed folders: the Linux default unless something else was set.
const PlatformFolders& GetPlatformFolders();
// Installs `folders` (borrowed, must outlive its use); null brings the default back.
void SetPlatformFolders(const PlatformFolders* folders);

FileString GetApplicationBundlePath();
FileString GetUserDocumentsPath();
FileString GetUserCachesPath();
FileString GetUserLibraryPath();
