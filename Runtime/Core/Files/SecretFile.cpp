/*
 * Reads a short secret from a file only after checking the opened descriptor's type, owner,
 * permissions and size. Each refusal logs the setting's name and the reason, and leaves the
 * caller's string unchanged.
 */
#include "Runtime/Core/Files/SecretFile.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
constexpr off_t kMaxSecretFileSize = 4096;

bool Refuse(const char* settingName, const char* reason)
{
    WarningString(FormatString("The file of the setting \"%s\" is not read: %s.", settingName, reason).c_str());
    return false;
}
} // namespace

bool ReadSecretFile(const char* path, const char* settingName, std::string& secret)
{
    // The checks are made on the opened file itself, so it cannot be swapped between check and read.
    const int file = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
    // O_NONBLOCK keeps open from waiting on a pipe, which the regular file check then refuses.
    if (file < 0)
    {
        return Refuse(settingName, errno == ELOOP ? "it is a link" : "it cannot be opened");
    }

    struct stat status
    {
    };

    const char* refusal = nullptr;
    if (fstat(file, &status) != 0)
    {
        refusal = "it cannot be examined";
    }
    else if (!S_ISREG(status.st_mode))
    {
        refusal = "it is not a regular file";
    }
    else if (status.st_uid != geteuid())
    {
        refusal = "it belongs to another user";
    }
    else if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        // Mode 0600 passes; 0640 is refused.
        refusal = "its group or other users may use it";
    }
    else if (status.st_size > kMaxSecretFileSize)
    {
        refusal = "it is longer than 4 KiB";
    }
    if (refusal != nullptr)
    {
        close(file);
        return Refuse(settingName, refusal);
    }
    std::string text(size_t(status.st_size), '\0');
    size_t got = 0;
    // read may return fewer bytes than asked, so it repeats until the size is reached; end of file
    // or an error leaves got short, which is refused below.
    while (got < text.size())
    {
        const ssize_t read = ::read(file, text.data() + got, text.size() - got);
        if (read <= 0)
        {
            break;
        }
        got += size_t(read);
    }
    close(file);
    if (got != text.size())
    {
        return Refuse(settingName, "it could not be read whole");
    }
    // Removes one line ending only: "abc\r\n" becomes "abc", and "abc\n\n" keeps one newline. An
    // empty file succeeds with an empty secret.
    if (!text.empty() && text.back() == '\n')
    {
        text.pop_back();
        if (!text.empty() && text.back() == '\r')
        {
            text.pop_back();
        }
    }
    secret = std::move(text);
    return true;
}
