/*
 * Answers where the application and the user's folders are, through one replaceable
 * PlatformFolders object. The free functions ask GetPlatformFolders on each call, which returns
 * the installed object or else a Linux default built on first use. That default works out its
 * stored paths together on the first request for one of them, so later changes to the XDG
 * variables have no effect on it.
 */
#include "Runtime/Core/Files/PlatformFolders.h"

#include "Runtime/Core/Files/FilesPathDetail.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace
{
FileString EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return FileString(value != nullptr ? value : "");
}

// An XDG folder variable counts only when it holds an absolute path; otherwise the fallback under
// HOME is used.
FileString XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    // A relative value is ignored just like an unset one. With HOME as "/home/u" and no usable
    // variable, ".cache" gives "/home/u/.cache" plus the application's folder name. Without HOME
    // either, the result is empty.
    FileString value = EnvironmentText(variable);
    if (value.empty() || value[0] != '/')
    {
        FileString home = EnvironmentText("HOME");
        if (home.empty())
        {
            return FileString();
        }
        value = FileString(JoinPaths(home, fallbackUnderHome));
    }
    return FileString(JoinPaths(value, "vorla3d"));
}

// The Linux answers, each asked once and kept for the life of the process.
class LinuxPlatformFolders final : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override
    {
        std::call_once(m_Once, [this] { Fill(); });
        return m_Bundle;
    }

    FileString GetUserDocumentsPath() const override
    {
        std::call_once(m_Once, [this] { Fill(); });
        return m_Documents;
    }

    FileString GetUserCachesPath() const override
    {
        std::call_once(m_Once, [this] { Fill(); });
        return m_Caches;
    }

    // Read from the environment on each call, unlike the paths kept by Fill.
    FileString GetHomePath() const override { return EnvironmentText("HOME"); }

    FileString GetUserLibraryPath() const override
    {
        std::call_once(m_Once, [this] { Fill(); });
        return m_Library;
    }

private:
    // Runs under m_Once, which the getters share, so concurrent first calls wait for one complete
    // fill. The members are mutable because the getters are const.
    void Fill() const
    {
        char executable[PATH_MAX];
        // readlink adds no terminator, so one byte is held back for it. On failure the bundle path
        // stays empty.
        ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
        if (length > 0)
        {
            executable[length] = '\0';
            m_Bundle = FileString(DeleteLastPathNameComponent(executable));
        }
        m_Documents = XdgFolder("XDG_DATA_HOME", ".local/share");
        m_Caches = XdgFolder("XDG_CACHE_HOME", ".cache");
        // Without a documents folder the library stays empty too, instead of becoming a path with
        // no base.
        if (!m_Documents.empty())
        {
            m_Library = FileString(JoinPaths(m_Documents, "Library"));
        }
    }

    mutable std::once_flag m_Once;
    mutable FileString m_Bundle;
    mutable FileString m_Documents;
    mutable FileString m_Caches;
    mutable FileString m_Library;
};

std::atomic<const PlatformFolders*> g_Installed{nullptr};

const PlatformFolders& DefaultFolders()
{
    static LinuxPlatformFolders folders;
    return folders;
}
} // namespace

const PlatformFolders& GetPlatformFolders()
{
    // Pairs with the release store in SetPlatformFolders, so a thread that sees the pointer also
    // sees the object it points to fully built.
    const PlatformFolders* installed = g_Installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : DefaultFolders();
}

void SetPlatformFolders(const PlatformFolders* folders)
{
    g_Installed.store(folders, std::memory_order_release);
}

FileString GetApplicationBundlePath()
{
    return GetPlatformFolders().GetApplicationBundlePath();
}

FileString GetUserDocumentsPath()
{
    return GetPlatformFolders().GetUserDocumentsPath();
}

FileString GetUserCachesPath()
{
    return GetPlatformFolders().GetUserCachesPath();
}

FileString GetUserLibraryPath()
{
    return GetPlatformFolders().GetUserLibraryPath();
}
