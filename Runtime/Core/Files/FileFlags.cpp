/*
 * Stores the backup-exclusion flag as a one-byte extended attribute and maps flag masks onto it.
 */
#include "Runtime/Core/Files/FileFlags.h"

#include <sys/xattr.h>

#include <cerrno>

namespace
{
// Unprivileged processes may only write the "user." namespace on Linux.
constexpr const char* kNoBackupAttribute = "user.com.apple.MobileBackup";
} // namespace

bool VorlaSetNoBackupFlag(const char* path, bool set)
{
    int result = 0;
    if (set)
    {
        const unsigned char value = 1;
        // Flags of 0 let setxattr create the attribute or replace an existing one, so setting it
        // twice succeeds.
        result = setxattr(path, kNoBackupAttribute, &value, 1, 0);
    }
    else
    {
        result = removexattr(path, kNoBackupAttribute);
        // Removing an absent attribute already gives the wanted state, so ENODATA is success.
        if (result != 0 && errno == ENODATA)
        {
            return true;
        }
    }
    // Covers both branches: errno still belongs to the failed call.
    if (result != 0 && errno == ENOTSUP)
    {
        return true;
    }
    return result == 0;
}

bool SetFileFlagsOnPath(const char* path, uint32_t mask, uint32_t value)
{
    const uint32_t noBackupBits = kFileFlagNoBackup | kFileFlagNoBackupAlt;
    if ((mask & noBackupBits) == 0)
    {
        return true;
    }
    return VorlaSetNoBackupFlag(path, (value & noBackupBits) != 0);
}
